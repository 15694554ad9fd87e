// Built with -fwrapv: damaged coefficients may overflow 32 bits, and the result must then
// be the wrapped 32-bit one rather than undefined. Each pass works on eight columns at once:
// a vector of eight lanes holds one row.
#include "media/inverse_transform.h"

#include "media/dct_tables.h"
#include "media/machine_copies.h"

namespace media {

namespace {

using Row = int32_t __attribute__((vector_size(32)));
using UnsignedRow = uint32_t __attribute__((vector_size(32)));

#define TRANSFORM_INLINE inline __attribute__((always_inline))

// A 16.16 multiplier K = high * 65536 + low.
struct Multiplier {
  int32_t high;
  int32_t low;
};
// sqrt(2), 1.847759065, 1.082392200, 2.613125930: 92682, 121095, 70936, 171254.
constexpr Multiplier K1{1, 27146}, K2{1, 55559}, K3{1, 5400}, K4{2, 40182};

// x * K >> 16 (flooring) kept to 32 bits, without a 64-bit product: with
// x = xh * 65536 + xl, the product shifted is x * high + xh * low + (xl * low >> 16).
TRANSFORM_INLINE Row Mul(Row x, Multiplier k) {
  const UnsignedRow low =
      (reinterpret_cast<UnsignedRow&>(x) & 0xFFFFu) * static_cast<uint32_t>(k.low) >> 16;
  return x * k.high + (x >> 16) * k.low + reinterpret_cast<const Row&>(low);
}

// The one-dimensional transform of x[0] ... x[7], lane by lane, in place.
TRANSFORM_INLINE void Transform8(Row* x) {
  // even part
  const Row t10 = x[0] + x[4], t11 = x[0] - x[4], t13 = x[2] + x[6];
  const Row t12 = Mul(x[2] - x[6], K1) - t13;
  const Row e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  // odd part
  const Row z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const Row o7 = z11 + z13;
  const Row z5 = Mul(z12 + z10, K2);
  const Row o6 = Mul(x[3] - x[5], K4) + z5 - o7;
  const Row o5 = Mul(z11 - z13, K1) - o6;
  const Row o4 = Mul(z12, K3) - z5 + o5;
  x[0] = e0 + o7;
  x[7] = e0 - o7;
  x[1] = e1 + o6;
  x[6] = e1 - o6;
  x[2] = e2 + o5;
  x[5] = e2 - o5;
  x[4] = e3 + o4;
  x[3] = e3 - o4;
}

// Rows become columns.
TRANSFORM_INLINE void Transpose(Row* m) {
  Row a[8], b[8];
  for (int i = 0; i < 8; i += 2) {
    a[i] = __builtin_shufflevector(m[i], m[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
    a[i + 1] = __builtin_shufflevector(m[i], m[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    b[i] = __builtin_shufflevector(a[i], a[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
    b[i + 1] = __builtin_shufflevector(a[i], a[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
    b[i + 2] = __builtin_shufflevector(a[i + 1], a[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
    b[i + 3] = __builtin_shufflevector(a[i + 1], a[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
  }
  for (int i = 0; i < 4; ++i) {
    m[i] = __builtin_shufflevector(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    m[i + 4] = __builtin_shufflevector(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

}  // namespace

// Cloned for machines with wide vectors; the same result on every machine.
MEDIA_MACHINE_COPIES void InverseTransform(int32_t* coefficients, int32_t* samples) {
  Row rows[8];
  __builtin_memcpy(rows, coefficients, sizeof rows);
  __builtin_memset(coefficients, 0, sizeof rows);
  // Columns first (lane c of every row), then, transposed, the rows; the results stay
  // transposed: column after column.
  Transform8(rows);
  Transpose(rows);
  Transform8(rows);
  for (Row& row : rows) {
    const Row t = row / 16;  // toward zero
    const Row low = t<-128, high = t> 127;
    row = (t & ~(low | high)) | (-128 & low) | (127 & high);
  }
  __builtin_memcpy(samples, rows, sizeof rows);
}

void InverseTransformDcOnly(int32_t* coefficients, int32_t* samples) {
  // With only the first coefficient set every pass copies it to all eight outputs.
  const int32_t sample = LimitSample(coefficients[0]);
  coefficients[0] = 0;
  for (int i = 0; i < 64; ++i) samples[i] = sample;
}

}  // namespace media
