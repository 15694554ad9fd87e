/*
 * Blends a fixed-size picture of light values into 16-bit frames. loadLightImage packs each
 * picture pixel with lightValue; applyLight then walks frame and image together and hands each
 * pair to lightPixel. makeBlendTable does the blend arithmetic once, so a pixel costs at most
 * three table reads. The caller owns the table and the image, and must build the table before
 * lighting a frame.
 */
#include "shell/light_overlay.h"

#include <cstddef>

#include "data/stream.h"

namespace light {

namespace {

constexpr uint32_t TgaHeaderSize = 18;
constexpr uint32_t PixelBytes = 4;
constexpr uint32_t RowBytes = Width * PixelBytes;

uint8_t channel(const BlendTable& table, int level, int light, int frame) {
  return table[size_t(level)][size_t(light)][size_t(frame)];
}

}  // namespace

BlendTable makeBlendTable() {
  BlendTable table{};
  for (int k = 0; k < Levels; ++k) {
    for (int r = 0; r < 32; ++r) {
      for (int c = 0; c < 32; ++c) {
        // The weights 248 - 8k and 8k add up to 248, so the result never passes 31 x 8 = 248 and
        // fits a byte. At k = 16, light 31 over frame 0 gives 3968 x 8 / 248 = 128.
        table[size_t(k)][size_t(r)][size_t(c)] =
            uint8_t(((((248 - 8 * k) * c + 8 * k * r) * 8) / 248) & 0xF8);
      }
    }
  }
  return table;
}

uint32_t lightValue(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  const uint32_t colour = uint32_t(red >> 3) << 11 | uint32_t(green >> 2) << 5 | (blue >> 3);
  return uint32_t(alpha >> 3) << 16 | colour;
}

void loadLightImage(Stream& picture, std::vector<uint32_t>& image) {
  image.assign(size_t(Width) * Height, 0);
  if (picture.size() <= TgaHeaderSize) return;
  picture.setPosition(TgaHeaderSize);
  std::vector<uint8_t> row(RowBytes);
  for (int y = 0; y < Height; ++y) {
    const uint32_t got = picture.read(row.data(), RowBytes);
    // A pixel cut off by the end of the file is dropped: 10 bytes give 2 pixels.
    for (uint32_t x = 0; x < got / PixelBytes; ++x) {
      const uint8_t* p = &row[x * PixelBytes];
      image[size_t(y) * Width + x] = lightValue(p[0], p[1], p[2], p[3]);
    }
    if (got < RowBytes) break;
  }
}

uint16_t lightPixel(const BlendTable& table, uint16_t pixel, uint32_t value) {
  const int level = int(value >> 16) & 31;
  if (level == 31) return uint16_t(value);
  if (level == 0) return pixel;
  const int red = channel(table, level, int(value >> 11) & 31, pixel >> 11);
  // Green is blended on its top 5 bits, so its lowest bit comes out 0; levels 0 and 31 returned
  // above and keep all 6.
  const int green = channel(table, level, int(value >> 6) & 31, (pixel >> 6) & 31);
  const int blue = channel(table, level, int(value) & 31, pixel & 31);
  return uint16_t((red & 0xF8) << 8 | (green & 0xF8) << 3 | blue >> 3);
}

void applyLight(const BlendTable& table, const std::vector<uint32_t>& image, uint8_t* pixels,
                int pitch) {
  if (image.size() < size_t(Width) * Height) return;
  for (int y = 0; y < Height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(pixels + std::ptrdiff_t(y) * pitch);
    const uint32_t* values = &image[size_t(y) * Width];
    for (int x = 0; x < Width; ++x) row[x] = lightPixel(table, row[x], values[x]);
  }
}

}  // namespace light
