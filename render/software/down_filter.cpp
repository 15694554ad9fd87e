#include "render/software/down_filter.h"

#include <cstdint>

namespace {

constexpr uint32_t RedBlue = 0xF81F, Green = 0x07E0;
constexpr uint32_t RedBlueCarry = 0x1803, GreenCarry = 0x0060;  // bits the shift drops

struct RowFilter {
  uint32_t carryRedBlue = 0, carryGreen = 0;

  Pixel16 Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t redBlue =
        (a & RedBlue) + (b & RedBlue) + (c & RedBlue) + (d & RedBlue) + carryRedBlue;
    const uint32_t green = (a & Green) + (b & Green) + (c & Green) + (d & Green) + carryGreen;
    carryRedBlue = redBlue & RedBlueCarry;
    carryGreen = green & GreenCarry;
    return static_cast<Pixel16>(((redBlue >> 2) & RedBlue) | ((green >> 2) & Green));
  }
};

}  // namespace

void DownFilter(const Pixel16* source, int width, int height, Pixel16* destination,
                ptrdiff_t destinationPitch) {
  const ptrdiff_t sourceWidth = 2 * static_cast<ptrdiff_t>(width);
  for (int y = 0; y < height; ++y) {
    const Pixel16* row0 = source + 2 * y * sourceWidth;
    const Pixel16* row1 = row0 + sourceWidth;
    const Pixel16* row2 = y + 1 < height ? row1 + sourceWidth : row1;
    Pixel16* out = destination + y * destinationPitch;
    RowFilter filter;
    // All columns but the last, whose right neighbours repeat the last source column.
    int x = 0;
    for (; x + 1 < width; ++x) {
      const ptrdiff_t c = 2 * x;
      if (((x + y) & 1) == 0)
        out[x] = filter.Average(row0[c], row0[c + 2], row2[c], row2[c + 2]);
      else
        out[x] = filter.Average(row0[c + 1], row1[c], row1[c + 2], row2[c + 1]);
    }
    if (x < width) {
      const ptrdiff_t c = 2 * x;
      if (((x + y) & 1) == 0)
        out[x] = filter.Average(row0[c], row0[c + 1], row2[c], row2[c + 1]);
      else
        out[x] = filter.Average(row0[c + 1], row1[c], row1[c + 1], row2[c + 1]);
    }
  }
}
