// Built with -fwrapv: damaged coefficients may overflow 32 bits, and the result must then
// be the wrapped 32-bit one rather than undefined. Each pass works on eight columns at once
// in plain loops that the compiler turns into vector code.
#include "media/inverse_transform.h"

#include "media/dct_tables.h"

namespace media {

namespace {

// A 16.16 multiplier K = high * 65536 + low.
struct Multiplier {
  int32_t high;
  int32_t low;
};
// sqrt(2), 1.847759065, 1.082392200, 2.613125930: 92682, 121095, 70936, 171254.
constexpr Multiplier K1{1, 27146}, K2{1, 55559}, K3{1, 5400}, K4{2, 40182};

// x * K >> 16 (flooring) kept to 32 bits, without a 64-bit product: with
// x = xh * 65536 + xl, the product shifted is x * high + xh * low + (xl * low >> 16).
inline int32_t Mul(int32_t x, Multiplier k) {
  const uint32_t lowPart = (static_cast<uint32_t>(x) & 0xFFFF) * static_cast<uint32_t>(k.low) >> 16;
  return x * k.high + (x >> 16) * k.low + static_cast<int32_t>(lowPart);
}

// The one-dimensional transform applied to the eight columns of `in` (element c of row i
// is in[i * 8 + c]); column c's result i goes to out[c * 8 + i] (kTranspose) or to
// out[i * 8 + c].
template <bool kTranspose>
inline void TransformColumns(const int32_t* in, int32_t* out) {
  int32_t y[8][8];
  for (int c = 0; c < 8; ++c) {
    const int32_t x0 = in[c], x1 = in[8 + c], x2 = in[16 + c], x3 = in[24 + c];
    const int32_t x4 = in[32 + c], x5 = in[40 + c], x6 = in[48 + c], x7 = in[56 + c];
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
    y[0][c] = e0 + o7;
    y[7][c] = e0 - o7;
    y[1][c] = e1 + o6;
    y[6][c] = e1 - o6;
    y[2][c] = e2 + o5;
    y[5][c] = e2 - o5;
    y[4][c] = e3 + o4;
    y[3][c] = e3 - o4;
  }
  for (int c = 0; c < 8; ++c)
    for (int i = 0; i < 8; ++i) out[kTranspose ? c * 8 + i : i * 8 + c] = y[i][c];
}

}  // namespace

// Cloned for machines with wide vectors; the same result on every machine.
__attribute__((target_clones("avx2", "default"))) void InverseTransform(int32_t* coefficients,
                                                                        int32_t* samples) {
  int32_t columns[64];
  // Columns first; their results come out transposed, so the rows of the block are now
  // columns and the same pass does them, its results staying column after column.
  TransformColumns<true>(coefficients, columns);
  for (int i = 0; i < 64; ++i) coefficients[i] = 0;
  TransformColumns<false>(columns, samples);
  for (int i = 0; i < 64; ++i) samples[i] = LimitSample(samples[i]);
}

void InverseTransformDcOnly(int32_t* coefficients, int32_t* samples) {
  // With only the first coefficient set every pass copies it to all eight outputs.
  const int32_t sample = LimitSample(coefficients[0]);
  coefficients[0] = 0;
  for (int i = 0; i < 64; ++i) samples[i] = sample;
}

}  // namespace media
