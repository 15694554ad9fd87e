/*
 * Keeps a texture for each layer picture drawn lately and sends pixels to OpenGL again only when
 * they have changed. Texture finds the entry for an image and frame number, Holds compares the
 * entry's copy with the frame's present content, and Upload refreshes both copy and texture on a
 * mismatch. Each request stamps the entry with the presented-frame count, which FramePresented
 * advances and uses to drop entries left undrawn.
 */
#include "render/opengl/gl_layer_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

namespace gl_layers {
namespace {

// A texture no draw asked for in this many presented frames (five seconds at 60 frames a
// second) is deleted: its picture was freed, or the sprite is off for now and uploads again
// when it comes back.
constexpr uint64_t UnusedFramesKept = 300;

void SetPictureParameters() {
  // The default minifying filter expects mipmaps; only level 0 is uploaded, so without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

size_t PixelCount(const Image& image) {
  return static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

// Doubles from 1, so 640 gives 1024, 256 stays 256, and zero or less gives 1.
int PowerOfTwoAtLeast(int value) {
  int size = 1;
  while (size < value) size *= 2;
  return size;
}

void UploadPicture(const Pixel16* pixels, const uint8_t* alpha, int width, int height, int size,
                   std::vector<uint8_t>& buffer) {
  const size_t side = static_cast<size_t>(size);
  if (alpha != nullptr) {
    buffer.assign(side * side * 4, 0);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const size_t from =
            static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
        const Pixel16 p = pixels[from];
        uint8_t* out = &buffer[(static_cast<size_t>(row) * side + static_cast<size_t>(column)) * 4];
        // The shifts leave the low bits zero: 0xFFFF becomes 248, 252, 248.
        out[0] = static_cast<uint8_t>((p >> 8) & 0xF8);
        out[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
        out[2] = static_cast<uint8_t>((p << 3) & 0xFF);
        out[3] = alpha[from];
      }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 buffer.data());
  } else {
    buffer.assign(side * side * 2, 0);
    // Copied row by row because source rows are width pixels apart and texture rows are side
    // pixels apart.
    for (int row = 0; row < height; ++row)
      std::memcpy(&buffer[static_cast<size_t>(row) * side * 2],
                  pixels + static_cast<ptrdiff_t>(row) * width, static_cast<size_t>(width) * 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 buffer.data());
  }
  SetPictureParameters();
}

PictureTexture LayerTextures::Texture(const Image& image, int frame) {
  const ImageFrame& picture = image.frames[static_cast<size_t>(frame)];
  // A first request creates an entry with texture 0, which Holds rejects, so Upload fills it.
  Entry& entry = entries_[{&image, frame}];
  if (!Holds(entry, image, picture)) Upload(entry, image, picture);
  entry.lastDrawn = framesPresented_;
  return entry.shown;
}

// The same size means the same number of pixels and alpha bytes to compare.
bool LayerTextures::Holds(const Entry& entry, const Image& image, const ImageFrame& frame) {
  // These checks come first: equal sizes keep the comparisons below inside the frame's arrays.
  if (entry.shown.texture == 0 || entry.width != image.width || entry.height != image.height ||
      entry.alpha.empty() != (frame.alpha == nullptr))
    return false;
  return std::equal(entry.pixels.begin(), entry.pixels.end(), frame.pixels.get()) &&
         (frame.alpha == nullptr ||
          std::equal(entry.alpha.begin(), entry.alpha.end(), frame.alpha.get()));
}

void LayerTextures::Upload(Entry& entry, const Image& image, const ImageFrame& frame) {
  const size_t count = PixelCount(image);
  entry.width = image.width;
  entry.height = image.height;
  entry.pixels.assign(frame.pixels.get(), frame.pixels.get() + count);
  if (frame.alpha != nullptr) {
    entry.alpha.assign(frame.alpha.get(), frame.alpha.get() + count);
  } else {
    entry.alpha.clear();
  }
  const int size = PowerOfTwoAtLeast(std::max(image.width, image.height));
  // A changed picture keeps its texture name; glTexImage2D replaces the storage, so the size may
  // differ.
  if (entry.shown.texture == 0) glGenTextures(1, &entry.shown.texture);
  glBindTexture(GL_TEXTURE_2D, entry.shown.texture);
  UploadPicture(frame.pixels.get(), frame.alpha.get(), image.width, image.height, size, buffer_);
  // A 640 x 480 picture in a 1024 texture gives 0.625 and 0.46875.
  entry.shown.extentX = static_cast<float>(image.width) / static_cast<float>(size);
  entry.shown.extentY = static_cast<float>(image.height) / static_cast<float>(size);
}

// Needs the current context, since it may delete textures. An entry stamped at count 10 survives
// count 310 and goes at 311.
void LayerTextures::FramePresented() {
  ++framesPresented_;
  std::erase_if(entries_, [this](const auto& item) {
    const Entry& entry = item.second;
    if (framesPresented_ - entry.lastDrawn <= UnusedFramesKept) return false;
    glDeleteTextures(1, &entry.shown.texture);
    return true;
  });
}

void LayerTextures::Clear() {
  for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.shown.texture);
  // Dropping the entries with their textures makes the next request upload afresh instead of
  // binding a deleted name.
  entries_.clear();
}

}  // namespace gl_layers
