#pragma once
// The colour planes keep a strip's samples by anti-diagonal: element [t][r] (at t * 8 + r)
// is row r, column t - r, so that the packing takes eight pixels, one from each row, that
// depend only on the diagonal before. A block's samples go in column after column.

#include <cstdint>

#include "media/vector_lanes.h"

namespace media {

namespace strip_diagonals {

// `into` with lane kLane taken from `from`: one blend.
template <int kLane>
LANES_INLINE Lanes TakeLane(Lanes into, Lanes from) {
  return __builtin_shufflevector(into, from, kLane == 0 ? 8 : 0, kLane == 1 ? 9 : 1,
                                 kLane == 2 ? 10 : 2, kLane == 3 ? 11 : 3, kLane == 4 ? 12 : 4,
                                 kLane == 5 ? 13 : 5, kLane == 6 ? 14 : 6, kLane == 7 ? 15 : 7);
}

// Diagonal d of a block (lane r: row r, column d - r) gets its lanes kFirst ... kLast
// from the block's columns.
template <int kD, int kFirst, int kLast>
LANES_INLINE Lanes FillDiagonal(Lanes into, const Lanes* columns) {
  if constexpr (kFirst <= kLast) {
    return FillDiagonal<kD, kFirst + 1, kLast>(TakeLane<kFirst>(into, columns[kD - kFirst]),
                                               columns);
  } else {
    return into;
  }
}

// Diagonals d = kD ... 14 of a block into diagonals x + d of the strip: those before 7 are
// shared with the block to the left, whose lanes are kept; those after 7 are shared with
// the block to the right, which fills its lanes later.
template <int kD>
LANES_INLINE void StoreDiagonalsFrom(const Lanes* columns, int32_t* diagonals) {
  if constexpr (kD < 15) {
    Lanes d;
    if constexpr (kD < 7) {
      d = FillDiagonal<kD, 0, kD>(LoadLanes(diagonals + kD * 8), columns);
    } else {
      d = FillDiagonal<kD, kD - 7, 7>(columns[7], columns);
    }
    StoreLanes(diagonals + kD * 8, d);
    StoreDiagonalsFrom<kD + 1>(columns, diagonals);
  }
}

}  // namespace strip_diagonals

// One block's samples, as eight column vectors (lane r: row r), into the diagonals of a
// strip from the block's first column on (`diagonals` points at that column's diagonal),
// with blends instead of one store a sample.
LANES_INLINE void StoreBlockDiagonals(const Lanes* columns, int32_t* diagonals) {
  strip_diagonals::StoreDiagonalsFrom<0>(columns, diagonals);
}

}  // namespace media
