/*
 * The constructor does all the bit work for one mask and one channel layout, and convert then only
 * looks pixels up, so another mask or layout needs another object.
 */
#include "platform/sdl/pixel_convert.h"

namespace platform {
namespace {

uint32_t widen5(uint32_t v) {
  // The top bits fill the empty low ones: 16 gives 128 | 4 = 132, and 31 gives 248 | 7 = 255.
  return (v << 3) | (v >> 2);
}
uint32_t widen6(uint32_t v) {
  return (v << 2) | (v >> 4);
}

}  // namespace

PixelConverter::PixelConverter(uint32_t redMask, const Pixel32Layout& layout) : table_(65536) {
  bool is565 = redMask == 0xF800;
  for (uint32_t p = 0; p < 65536; ++p) {
    // In 5-5-5 the top bit is masked off, so 0x8000 gives the same pixel as 0.
    uint32_t r = is565 ? widen5(p >> 11) : widen5((p >> 10) & 31);
    uint32_t g = is565 ? widen6((p >> 5) & 63) : widen5((p >> 5) & 31);
    uint32_t b = widen5(p & 31);
    table_[p] = (r << layout.redShift) | (g << layout.greenShift) | (b << layout.blueShift) |
                (0xFFu << layout.alphaShift);
  }
}

void PixelConverter::convert(const uint16_t* source, int sourcePitch, uint32_t* target,
                             int targetPitch, int width, int height) const {
  const uint32_t* table = table_.data();
  for (int y = 0; y < height; ++y) {
    // Rows are stepped in bytes, since a pitch may be wider than its row.
    const uint16_t* from = reinterpret_cast<const uint16_t*>(
        reinterpret_cast<const uint8_t*>(source) + ptrdiff_t(y) * sourcePitch);
    uint32_t* to = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) +
                                               ptrdiff_t(y) * targetPitch);
    for (int x = 0; x < width; ++x) to[x] = table[from[x]];
  }
}

}  // namespace platform
