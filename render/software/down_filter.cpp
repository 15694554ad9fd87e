#include "render/software/down_filter.h"

#include <cstdint>

namespace {

// RGB565 spread over a 32-bit word: red and blue stay in the low half, green moves to bits
// 21-26. Four such words add up without one channel's sum reaching the next channel.
constexpr uint32_t SpreadMask = 0x07E0F81Fu;
// The two bits of every channel that the division by four drops, in spread form (red and
// blue: 0x1803, green: 0x0060 moved up).
constexpr uint32_t SpreadCarry = 0x00601803u;

inline uint32_t Spread(uint32_t pixel) {
  return (pixel | pixel << 16) & SpreadMask;
}

// Averages four pixels in spread form, carrying the dropped bits into the next pixel of the
// row; the same as summing red+blue with 0xF81F and green with 0x07E0 separately.
struct RowFilter {
  uint32_t carry = 0;

  Pixel16 Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t sum = Spread(a) + Spread(b) + Spread(c) + Spread(d) + carry;
    carry = sum & SpreadCarry;
    const uint32_t average = (sum >> 2) & SpreadMask;
    return static_cast<Pixel16>(average | average >> 16);
  }
};

// One output row. DiagonalFirst: output column 0 averages the diagonal neighbours (x + y
// even); columns then alternate between diagonal and axial.
template <bool DiagonalFirst>
void FilterRow(const Pixel16* row0, const Pixel16* row1, const Pixel16* row2, Pixel16* out,
               int width) {
  RowFilter filter;
  auto diagonal = [&](int x, ptrdiff_t right) {
    const ptrdiff_t c = 2 * x;
    out[x] = filter.Average(row0[c], row0[c + right], row2[c], row2[c + right]);
  };
  auto axial = [&](int x, ptrdiff_t right) {
    const ptrdiff_t c = 2 * x;
    out[x] = filter.Average(row0[c + 1], row1[c], row1[c + right], row2[c + 1]);
  };
  // All columns but the last, whose right neighbours (beyond the picture) mirror its left
  // ones.
  int x = 0;
  for (; x + 2 < width; x += 2) {
    if (DiagonalFirst) {
      diagonal(x, 2);
      axial(x + 1, 2);
    } else {
      axial(x, 2);
      diagonal(x + 1, 2);
    }
  }
  for (; x < width; ++x) {
    const ptrdiff_t right = x + 1 < width ? 2 : 0;
    if (((x & 1) == 0) == DiagonalFirst)
      diagonal(x, right);
    else
      axial(x, right);
  }
}

}  // namespace

void DownFilter(const Pixel16* source, int width, int height, Pixel16* destination,
                ptrdiff_t destinationPitch) {
  const ptrdiff_t sourceWidth = 2 * static_cast<ptrdiff_t>(width);
  for (int y = 0; y < height; ++y) {
    const Pixel16* row0 = source + 2 * y * sourceWidth;
    const Pixel16* row1 = row0 + sourceWidth;
    // Below the last row the row above the sample point stands in for the missing one.
    const Pixel16* row2 = y + 1 < height ? row1 + sourceWidth : row0;
    Pixel16* out = destination + y * destinationPitch;
    if ((y & 1) == 0)
      FilterRow<true>(row0, row1, row2, out, width);
    else
      FilterRow<false>(row0, row1, row2, out, width);
  }
}
