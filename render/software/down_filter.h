#pragma once
// The smoothing down-filter of the double-size scene pass.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/renderer.h"

// Averages the 2W x 2H RGB565 picture source (rows of 2W pixels) down to W x H into
// destination (rows destinationPitch pixels apart). Output pixel (X, Y) averages four
// neighbours at distance 1 around source point (2X + 1, 2Y + 1): the diagonal ones when
// X + Y is even, the axial ones when odd. The bits lost by the division are carried into the
// next pixel of the row. A neighbour beyond the last source column or row is replaced by its
// mirror image across the sample point (column 2W by 2W - 2, row 2H by 2H - 2), so that only
// even columns of odd rows are ever read.
class DownFilter {
 public:
  // Sizes the work rows for pictures width pixels wide (Apply resizes them when needed).
  void Resize(int width);
  void Release();
  // pictureBottom false filters a band of a taller picture: the source then holds row 2H
  // too, and no row is mirrored.
  void Apply(const Pixel16* source, int width, int height, Pixel16* destination,
             ptrdiff_t destinationPitch, bool pictureBottom = true);

 private:
  std::vector<uint32_t> work_;
  int width_ = 0;
};
