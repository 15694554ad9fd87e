#pragma once
// The smoothing down-filter of the double-size scene pass.

#include <cstddef>

#include "render/renderer.h"

// Averages the 2W x 2H RGB565 picture source (rows of 2W pixels) down to W x H into
// destination (rows destinationPitch pixels apart). Output pixel (X, Y) averages four
// neighbours at distance 1 around source point (2X + 1, 2Y + 1): the diagonal ones when
// X + Y is even, the axial ones when odd. The bits lost by the division are carried into the
// next pixel of the row. A neighbour beyond the last source column or row is replaced by its
// mirror image across the sample point (column 2W by 2W - 2, row 2H by 2H - 2), so that only
// even columns of odd rows are ever read.
//
// The filter works straight from the source rows and keeps nothing between calls, so one
// object can filter several bands on different threads at the same time.
class DownFilter {
 public:
  // The filter's copies for the processor's vector widths, which all give the same output.
  // Widest is the widest one the processor has; the others are there for comparing them.
  // (There is no copy for 512-bit vectors: on the processors measured it was no faster.)
  enum class Vectors { Widest, Avx2, Sse2 };
  // False when the processor lacks the instructions of that copy.
  static bool Supported(Vectors vectors);
  // A copy the processor lacks is replaced by Widest.
  explicit DownFilter(Vectors vectors = Vectors::Widest);

  // pictureBottom false filters a band of a taller picture: the source then holds row 2H
  // too, and no row is mirrored.
  void Apply(const Pixel16* source, int width, int height, Pixel16* destination,
             ptrdiff_t destinationPitch, bool pictureBottom = true) const;

 private:
  void (*filter_)(const Pixel16* source, int width, int height, Pixel16* destination,
                  ptrdiff_t destinationPitch, bool pictureBottom);
};
