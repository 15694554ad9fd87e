// Built with -fwrapv: damaged coefficients may overflow 32 bits, and the result must then
// be the wrapped 32-bit one rather than undefined. Each pass works on eight columns at once:
// a vector of eight lanes holds one row.
#include "media/inverse_transform.h"

#include <algorithm>

#include "media/dct_tables.h"
#include "media/machine_copies.h"
#include "media/strip_diagonals.h"
#include "media/vector_lanes.h"

namespace media {

namespace {

using Row = Lanes;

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
template <typename V>
TRANSFORM_INLINE V Mul(V x, Multiplier k) {
  using Unsigned = typename UnsignedLanesOf<V>::Type;
  const Unsigned low = ((Unsigned)x & 0xFFFFu) * static_cast<uint32_t>(k.low) >> 16;
  return x * k.high + (x >> 16) * k.low + (V)low;
}

// The one-dimensional transform of x[0] ... x[7], lane by lane, in place. kUpperHalf: x[4]
// ... x[7] are known to be 0 and are not read; leaving out their terms (additions of 0 and
// products of 0) gives the same values.
template <bool kUpperHalf, typename V>
TRANSFORM_INLINE void Transform8(V* x) {
  const V zero = {};
  const V x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  const V x4 = kUpperHalf ? zero : x[4], x5 = kUpperHalf ? zero : x[5];
  const V x6 = kUpperHalf ? zero : x[6], x7 = kUpperHalf ? zero : x[7];
  // even part
  const V t10 = x0 + x4, t11 = x0 - x4, t13 = x2 + x6;
  const V t12 = Mul(x2 - x6, K1) - t13;
  const V e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  // odd part
  const V z13 = x5 + x3, z10 = x5 - x3, z11 = x1 + x7, z12 = x1 - x7;
  const V o7 = z11 + z13;
  const V z5 = Mul(z12 + z10, K2);
  const V o6 = Mul(x3 - x5, K4) + z5 - o7;
  const V o5 = Mul(z11 - z13, K1) - o6;
  const V o4 = Mul(z12, K3) - z5 + o5;
  x[0] = e0 + o7;
  x[7] = e0 - o7;
  x[1] = e1 + o6;
  x[6] = e1 - o6;
  x[2] = e2 + o5;
  x[5] = e2 - o5;
  x[4] = e3 + o4;
  x[3] = e3 - o4;
}

// clamp(trunc(v / 16), -128, 127) for every lane.
template <typename V>
TRANSFORM_INLINE V Limit(V v) {
  const V t = v / 16;  // toward zero
  const V low = V{} - 128, high = V{} + 127;
  const V raised = t < low ? low : t;
  return raised > high ? high : raised;
}

// The limited samples of a transformed block: `rows` holds its columns.
TRANSFORM_INLINE void LimitAll(Row* rows) {
  for (int i = 0; i < 8; ++i) rows[i] = Limit(rows[i]);
}

// Columns first (lane c of every row), then, transposed, the rows; the results stay
// transposed: column after column, which is how the strip's diagonals take them.
TRANSFORM_INLINE void TransformBlock(int32_t* coefficients, Row* columns) {
  LoadRows(coefficients, columns);
  const Row zero[8] = {};
  StoreRows(coefficients, zero);
  Transform8<false>(columns);
  Transpose8(columns);
  Transform8<false>(columns);
  LimitAll(columns);
}

// Whether any coefficient outside rows 0 ... 3, columns 0 ... 3 is non-zero.
TRANSFORM_INLINE bool ReachesFar(const int32_t* coefficients) {
  Row rows[8];
  LoadRows(coefficients, rows);
  const Row rightHalf = {0, 0, 0, 0, -1, -1, -1, -1};
  Row far =
      rows[4] | rows[5] | rows[6] | rows[7] | ((rows[0] | rows[1] | rows[2] | rows[3]) & rightHalf);
  far |= __builtin_shufflevector(far, far, 4, 5, 6, 7, 0, 1, 2, 3);
  far |= __builtin_shufflevector(far, far, 2, 3, 0, 1, 6, 7, 4, 5);
  far |= __builtin_shufflevector(far, far, 1, 0, 3, 2, 5, 4, 7, 6);
  return far[0] != 0;
}

// Two blocks with their coefficients in rows 0 ... 3, columns 0 ... 3: one vector holds a
// row of each, lanes 0 ... 3 the first block's, lanes 4 ... 7 the second's. The column pass
// does both blocks at once; after the transposition vectors 0 ... 3 are the first block's
// columns and 4 ... 7 the second's, each transformed with its upper half 0.
TRANSFORM_INLINE void TransformNearPair(int32_t* first, int32_t* second, Row* rows, Row* other) {
  using Half = int32_t __attribute__((vector_size(16)));
  for (int r = 4; r < 8; ++r) rows[r] = Row{};
  for (int r = 0; r < 4; ++r) {
    Half left, right;
    __builtin_memcpy(&left, first + r * 8, sizeof left);
    __builtin_memcpy(&right, second + r * 8, sizeof right);
    rows[r] = __builtin_shufflevector(left, right, 0, 1, 2, 3, 4, 5, 6, 7);
    const Half zero = {};
    __builtin_memcpy(first + r * 8, &zero, sizeof zero);
    __builtin_memcpy(second + r * 8, &zero, sizeof zero);
  }
  Transform8<true>(rows);
  Transpose8(rows);
  for (int r = 0; r < 4; ++r) other[r] = rows[r + 4];
  Transform8<true>(rows);
  Transform8<true>(other);
  LimitAll(rows);
  LimitAll(other);
}

// Transforms the `count` pixel blocks of `blocks` and hands each component's samples, as
// eight column vectors, to store(block, component, columns).
template <typename Store>
TRANSFORM_INLINE void TransformBlocks(ComponentBlock* blocks, int count, Store store) {
  for (int i = 0; i < count; ++i) {
    ComponentBlock* const block = blocks + 3 * i;
    // Which way a block takes depends on the picture, so a choice is often guessed wrong
    // and costs more than it saves. Luma is rarely smooth: it always takes the whole
    // transform. Chroma mostly is: when both blocks (flat ones too) stay within their first
    // four rows and columns, they share one column pass.
    Row luma[8], first[8], second[8];
    TransformBlock(block[0].coefficients, luma);
    store(i, 0, luma);
    if (ReachesFar(block[1].coefficients) || ReachesFar(block[2].coefficients)) {
      TransformBlock(block[1].coefficients, first);
      TransformBlock(block[2].coefficients, second);
    } else {
      TransformNearPair(block[1].coefficients, block[2].coefficients, first, second);
    }
    store(i, 1, first);
    store(i, 2, second);
  }
}

}  // namespace

// Cloned for machines with wide vectors; the same result on every machine.
MEDIA_MACHINE_COPIES void TransformPixelBlocks(ComponentBlock* blocks, int count,
                                               ColourPlanes& planes, int x) {
  int32_t* const diagonals[3] = {planes.Diagonals(0), planes.Diagonals(1), planes.Diagonals(2)};
  TransformBlocks(blocks, count, [&](int i, int component, const Row* columns) {
    StoreBlockDiagonals(columns, diagonals[component] + static_cast<size_t>(x + 8 * i) * 8);
  });
}

namespace {

// The transform of x[0] ... x[7] when only x[0] ... x[kInputs - 1] can be non-zero (kInputs
// 1, 4 or 8), lane by lane, in place. A single input passes to every output unchanged: the
// even part gives it to e0 ... e3 and every odd-part term is a product of 0.
template <int kInputs, typename V>
TRANSFORM_INLINE void TransformFirst(V* x) {
  if constexpr (kInputs == 1) {
    for (int i = 1; i < 8; ++i) x[i] = x[0];
  } else {
    Transform8<kInputs == 4>(x);
  }
}

// One component of a batch whose coefficients lie in its first kRows rows and kColumns
// columns (1, 4 or 8 each): the columns, then the rows. A single coded row gives eight equal
// rows.
template <int kRows, int kColumns, int kSquares>
TRANSFORM_INLINE void TransformLanes(int32_t (*coefficients)[kSquares],
                                     int32_t (*samples)[kSquares]) {
  using V = typename LanesOf<kSquares>::Type;
  V columns[kColumns][8];
  for (int c = 0; c < kColumns; ++c) {
    for (int r = 0; r < kRows; ++r) {
      columns[c][r] = LoadLanes<V>(coefficients[r * 8 + c]);
      StoreLanes(coefficients[r * 8 + c], V{});
    }
    TransformFirst<kRows>(columns[c]);
  }
  constexpr int kDistinctRows = kRows == 1 ? 1 : 8;
  for (int r = 0; r < kDistinctRows; ++r) {
    V x[8];
    for (int c = 0; c < kColumns; ++c) x[c] = columns[c][r];
    TransformFirst<kColumns>(x);
    for (int c = 0; c < 8; ++c) StoreLanes(samples[r * 8 + c], Limit(x[c]));
  }
  for (int r = kDistinctRows; r < 8; ++r)
    for (int c = 0; c < 8; ++c) StoreLanes(samples[r * 8 + c], LoadLanes<V>(samples[c]));
}

// 1, 4 or 8: the fewest of those that holds `extent`.
constexpr int ExtentClass(int extent) {
  return extent == 1 ? 1 : extent <= 4 ? 4 : 8;
}

template <int kRows, int kSquares>
TRANSFORM_INLINE void TransformLanesOfRows(int columns, int32_t (*coefficients)[kSquares],
                                           int32_t (*samples)[kSquares]) {
  switch (ExtentClass(columns)) {
    case 1:
      TransformLanes<kRows, 1>(coefficients, samples);
      break;
    case 4:
      TransformLanes<kRows, 4>(coefficients, samples);
      break;
    default:
      TransformLanes<kRows, 8>(coefficients, samples);
  }
}

// The squares of a batch side by side need no transposition, and they share the extent of
// their coefficients: which way the transform takes is chosen once for all of them.
template <int kSquares>
TRANSFORM_INLINE void TransformBatch(SquareBatch<kSquares>& batch,
                                     BatchSamples<kSquares>& samples) {
  for (int k = 0; k < 3; ++k) {
    int rows = 1, columns = 1;
    for (int j = 0; j <= batch.reach[k] && j < 64; ++j) {
      rows = std::max(rows, kZigZag[j] / 8 + 1);
      columns = std::max(columns, kZigZag[j] % 8 + 1);
    }
    batch.reach[k] = 0;
    int32_t(*coefficients)[kSquares] = batch.coefficients[k];
    int32_t(*out)[kSquares] = samples.component[k];
    switch (ExtentClass(rows)) {
      case 1:
        TransformLanesOfRows<1>(columns, coefficients, out);
        break;
      case 4:
        TransformLanesOfRows<4>(columns, coefficients, out);
        break;
      default:
        TransformLanesOfRows<8>(columns, coefficients, out);
    }
  }
}

}  // namespace

// Cloned for machines with wide vectors; the same result on every machine.
MEDIA_MACHINE_COPIES void TransformSquareBatch(SquareBatch<8>& batch, BatchSamples<8>& samples) {
  TransformBatch(batch, samples);
}

MEDIA_MACHINE_COPIES void TransformSquareBatch(SquareBatch<16>& batch, BatchSamples<16>& samples) {
  TransformBatch(batch, samples);
}

}  // namespace media
