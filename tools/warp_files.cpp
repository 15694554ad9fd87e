#include "tools/warp_files.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "render/pixel_convert.h"

namespace panotool {

// The renderer's conversion for 5-6-5; the same rule here for 5-5-5, which it does not take.
imageio::RgbImage ExpandPixels(const std::vector<uint16_t>& pixels, int width, int height,
                               int bits) {
  imageio::RgbImage image = imageio::makeImage(width, height, 3);
  if (bits != 15) {
    Pixel16ToRgb24(pixels.data(), image.pixels.data(), width, height, width * 3);
    for (size_t i = 0; i < image.pixels.size(); i += 3)
      std::swap(image.pixels[i], image.pixels[i + 2]);  // blue, green, red to R, G, B
    return image;
  }
  const auto widen = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
  for (size_t i = 0; i < pixels.size(); ++i) {
    const unsigned p = pixels[i];
    uint8_t* out = image.pixels.data() + i * 3;
    out[0] = widen(p >> 10 & 31);
    out[1] = widen(p >> 5 & 31);
    out[2] = widen(p & 31);
  }
  return image;
}

}  // namespace panotool
