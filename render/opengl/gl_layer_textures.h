#pragma once
// The textures of the layer pictures. A layer's picture goes up once and is drawn from its
// texture frame after frame; it goes up again only when its pixels, alpha plane or size
// differ from what the texture holds. OpenGL 1.1 textures have power-of-two sides, so a
// width x height picture fills the top-left corner of a size x size texture.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "render/renderer.h"

namespace gl_layers {

// The smallest power of two not below value.
int PowerOfTwoAtLeast(int value);

// Uploads width x height frame pixels into the bound texture, padded to size x size with
// zeros: with an alpha plane as 8-bit red, green, blue and alpha, without one as the 5-6-5
// pixels themselves; nearest filtering. buffer holds the padded picture on its way up.
void UploadPicture(const Pixel16* pixels, const uint8_t* alpha, int width, int height, int size,
                   std::vector<uint8_t>& buffer);

struct PictureTexture {
  unsigned texture = 0;
  float extentX = 0, extentY = 0;  // the fraction of the texture the picture fills
};

class LayerTextures {
 public:
  // The texture showing frame `frame` of image (whose pixels exist), uploaded first when
  // the frame has no texture yet or the texture holds other pixels than the frame has now.
  // The pixels are compared, not their addresses: a freed picture's memory may come back as
  // another picture at the same address. The context must be current.
  PictureTexture Texture(const Image& image, int frame);
  // A frame was presented: textures that no draw asked for lately are deleted.
  void FramePresented();
  // Deletes every texture; the context must be current.
  void Clear();

 private:
  struct Entry {
    PictureTexture shown;
    int width = 0, height = 0;
    std::vector<Pixel16> pixels;  // the frame as it was uploaded
    std::vector<uint8_t> alpha;   // its alpha plane; empty for a frame without one
    uint64_t lastDrawn = 0;       // the presented-frame count when it was last asked for
  };
  static bool Holds(const Entry& entry, const Image& image, const ImageFrame& frame);
  void Upload(Entry& entry, const Image& image, const ImageFrame& frame);

  std::map<std::pair<const Image*, int>, Entry> entries_;  // by image and frame number
  std::vector<uint8_t> buffer_;
  uint64_t framesPresented_ = 0;
};

}  // namespace gl_layers
