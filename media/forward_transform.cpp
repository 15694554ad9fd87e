/*
 * Computes the DCT as two one-dimensional passes over a cosine table, rows first, then columns.
 */
#include "media/forward_transform.h"

#include <array>
#include <cmath>

namespace media {

namespace {

// basis[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16), C(0) = 1 / sqrt(2), C(u > 0) = 1.
std::array<std::array<float, 8>, 8> MakeBasis() {
  std::array<std::array<float, 8>, 8> basis{};
  const double pi = std::acos(-1.0);
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x)
      basis[u][x] = static_cast<float>((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 *
                                       std::cos((2 * x + 1) * u * pi / 16));
  return basis;
}

// Filled during static initialisation, so other files' static initialisers must not call
// ForwardTransform.
const std::array<std::array<float, 8>, 8> kBasis = MakeBasis();

}  // namespace

void ForwardTransform(const float* samples, float* coefficients) {
  // Holds the whole first pass, so samples and coefficients may be the same array.
  float rows[64];
  for (int y = 0; y < 8; ++y)
    for (int v = 0; v < 8; ++v) {
      float sum = 0;
      for (int x = 0; x < 8; ++x) sum += kBasis[v][x] * samples[y * 8 + x];
      rows[y * 8 + v] = sum;
    }
  // A constant 10 leaves about 28.28 in column 0 of rows, then 80 at F(0,0).
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      float sum = 0;
      for (int y = 0; y < 8; ++y) sum += kBasis[u][y] * rows[y * 8 + v];
      coefficients[u * 8 + v] = sum;
    }
}

}  // namespace media
