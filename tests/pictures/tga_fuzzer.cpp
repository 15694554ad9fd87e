// TGA pictures from any bytes: loaded as a first frame, then again as a later frame of the
// same picture, and the result drawn, which must all stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/stream.h"
#include "render/image_frames.h"
#include "render/software/draw_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto stream = createMemoryStream(data, static_cast<uint32_t>(size));
  const int bits = size > 0 && (data[size - 1] & 1) ? 15 : 16;
  Image image;
  if (!frames::LoadImageFrame(&image, 0, stream.get(), bits)) return 0;
  frames::LoadImageFrame(&image, 2, stream.get(), bits);
  std::vector<Pixel16> frame(64 * 48);
  Layer layer;
  layer.image = &image;
  for (int mode = 0; mode < 3; ++mode) {
    layer.blendMode = mode;
    layer.currentFrame = static_cast<float>(mode);
    software::DrawLayer(layer, -3, -5, {frame.data(), 64, 48, 64});
  }
  frames::FreeImage(&image);
  return 0;
}
