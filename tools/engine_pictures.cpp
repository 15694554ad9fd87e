/*
 * Saves 16-bit frames through the engine's picture writer, either as the words stand or first
 * spread out to three bytes a pixel. The failure text of the writer is joined to the path to make
 * the returned message.
 */
#include "tools/engine_pictures.h"

#include <vector>

#include "media/picture_writer.h"
#include "render/pixel_convert.h"
#include "tools/imageio/image_io.h"

namespace panotool {

bool isEnginePicture(const std::string& path) {
  return imageio::hasExtension(path, ".bmp") || imageio::hasExtension(path, ".tga");
}

void Rgb555ToRgb(uint16_t pixel, uint8_t* rgb) {
  // Full intensity 31 becomes 248 | 7 = 255, where the shift alone would stop at 248.
  const auto widen = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
  rgb[0] = widen(pixel >> 10 & 31);
  rgb[1] = widen(pixel >> 5 & 31);
  rgb[2] = widen(pixel & 31);
}

std::string writeEnginePicture(const std::string& path, const uint16_t* pixels, int width,
                               int height, int bits, int depth) {
  // Stands as the reason if the writer fails without setting one.
  const char* failure = "cannot be written";
  bool written;
  if (depth == 24) {
    // Blue, green, red: the writer's 24-bit layout, as the engine's screen captures give it.
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    if (bits == 15) {
      for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        uint8_t rgb[3];
        Rgb555ToRgb(pixels[i], rgb);
        bgr[i * 3] = rgb[2];
        bgr[i * 3 + 1] = rgb[1];
        bgr[i * 3 + 2] = rgb[0];
      }
    } else {
      Pixel16ToRgb24(pixels, bgr.data(), width, height, width * 3);
    }
    written =
        media::SavePictureFile(path.c_str(), bgr.data(), width, height, width * 3, 24, &failure);
  } else {
    // A 16-bit row takes two bytes a pixel; `bits` tells the writer which of the two word layouts
    // it gets.
    written =
        media::SavePictureFile(path.c_str(), pixels, width, height, width * 2, bits, &failure);
  }
  return written ? std::string() : path + ": " + failure;
}

}  // namespace panotool
