#pragma once
// Colour conversion and packing: the transformed luma and chroma blocks become blue, green
// and red planes of 16.16 fixed-point values, one strip of 8 rows at a time, and the strip
// is packed into 16-bit pixels with error diffusion. A ninth row carries the error of the
// strip's last row into the next strip.
//
// A pixel takes error from its left and upper neighbours only, so the pixels of one
// anti-diagonal of the strip (row r, column t - r for r = 0 ... 7) depend only on the
// diagonal before. The planes are stored by diagonal (element [t][r] is row r, column
// t - r) and packed eight pixels, one from each row, at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

enum class PixelFormat { Rgb555, Rgb565 };

// 15 selects 5-5-5, any other depth 5-6-5.
inline PixelFormat PixelFormatForBits(int pixelBits) {
  return pixelBits == 15 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
}

class ColourPlanes {
 public:
  explicit ColourPlanes(int width);

  // Sets the carry row to zero (at the start of an image).
  void ClearCarry();
  // Converts one 8 x 8 pixel block (limited samples, row-major) into rows 0 ... 7,
  // columns x ... x + 7.
  void StoreBlock(int x, const int32_t* luma, const int32_t* cb, const int32_t* cr);
  // Adds the carry row to row 0, then packs rows 0 ... 7 of the first `columns` columns
  // into output rows starting at `out` (row pitch = the plane width), passing each pixel's
  // rounding error on to the right and down; the last pixel of a row passes nothing on,
  // and the error passed down from row 7 becomes the new carry row. Rows 0 ... 7 are used
  // up.
  void Pack(uint16_t* out, int columns, PixelFormat format);

  // The planes of one channel, by diagonal, and its carry row.
  struct Channel {
    std::vector<int32_t> diagonals;  // (width + 7) x 8
    std::vector<int32_t> carry;      // width
  };

 private:
  int width_;
  Channel channels_[3];  // blue, green, red
};

}  // namespace media
