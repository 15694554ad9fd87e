#pragma once
// Colour conversion and packing: the transformed luma and chroma blocks of one strip of 8
// rows become blue, green and red values in 16.16 fixed point, packed into 16-bit pixels
// with error diffusion. A carry row takes the error of the strip's last row into the next
// strip.
//
// A pixel takes error from its left and upper neighbours only, so the pixels of one
// anti-diagonal of the strip (row r, column t - r for r = 0 ... 7) depend only on the
// diagonal before. The samples are stored by diagonal (element [t][r] is row r, column
// t - r) and converted and packed eight pixels, one from each row, at a time.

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
  // The samples of a component (0 luma, 1 first chroma, 2 second chroma) by diagonal
  // (see strip_diagonals.h), rows 0 ... 7: limited values -128 ... 127.
  int32_t* Diagonals(int component);
  // Converts the first `columns` columns of rows 0 ... 7 to colour (the carry row added to
  // row 0) and packs them into output rows starting at `out` (row pitch = the width),
  // passing each pixel's rounding error on to the right and down; the last pixel of a row
  // passes nothing on, and the error passed down from row 7 becomes the new carry row.
  void Pack(uint16_t* out, int columns, PixelFormat format);

  // Samples by diagonal ((width + 7) x 8 each) and the carry rows, blue, green, red.
  struct Strip {
    std::vector<int32_t> luma, cb, cr;
    std::vector<int32_t> carry[3];
  };

 private:
  int width_;
  Strip strip_;
};

}  // namespace media
