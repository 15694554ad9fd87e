// Built with -fwrapv: damaged coefficients may overflow 32 bits, and the result must then
// be the wrapped 32-bit one rather than undefined.
#include "media/inverse_transform.h"

#include "media/dct_tables.h"

namespace media {

namespace {

// 16.16 fixed-point multipliers: sqrt(2), 1.847759065, 1.082392200, 2.613125930.
constexpr int64_t K1 = 92682, K2 = 121095, K3 = 70936, K4 = 171254;

// x * K >> 16 with a flooring shift, the product taken in full.
inline int32_t Mul(int32_t x, int64_t k) {
  return static_cast<int32_t>((x * k) >> 16);
}

// The one-dimensional transform of x[0], x[s], ..., x[7s], in place.
inline void Transform8(int32_t* x, int s) {
  const int32_t x0 = x[0], x1 = x[s], x2 = x[2 * s], x3 = x[3 * s];
  const int32_t x4 = x[4 * s], x5 = x[5 * s], x6 = x[6 * s], x7 = x[7 * s];
  // even part
  const int32_t t10 = x0 + x4, t11 = x0 - x4, t13 = x2 + x6;
  const int32_t t12 = Mul(x2 - x6, K1) - t13;
  const int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  // odd part
  const int32_t z13 = x5 + x3, z10 = x5 - x3, z11 = x1 + x7, z12 = x1 - x7;
  const int32_t o7 = z11 + z13;
  const int32_t z5 = Mul(z12 + z10, K2);
  const int32_t o6 = Mul(x3 - x5, K4) + z5 - o7;
  const int32_t o5 = Mul(z11 - z13, K1) - o6;
  const int32_t o4 = Mul(z12, K3) - z5 + o5;
  x[0] = e0 + o7;
  x[7 * s] = e0 - o7;
  x[s] = e1 + o6;
  x[6 * s] = e1 - o6;
  x[2 * s] = e2 + o5;
  x[5 * s] = e2 - o5;
  x[4 * s] = e3 + o4;
  x[3 * s] = e3 - o4;
}

}  // namespace

void InverseTransform(int32_t* block) {
  for (int column = 0; column < 8; ++column) {
    int32_t* x = block + column;
    // With only the first value set the transform copies it to all eight outputs.
    if ((x[8] | x[16] | x[24] | x[32] | x[40] | x[48] | x[56]) == 0) {
      x[8] = x[16] = x[24] = x[32] = x[40] = x[48] = x[56] = x[0];
      continue;
    }
    Transform8(x, 8);
  }
  for (int row = 0; row < 8; ++row) {
    int32_t* x = block + row * 8;
    Transform8(x, 1);
    for (int i = 0; i < 8; ++i) x[i] = LimitSample(x[i]);
  }
}

}  // namespace media
