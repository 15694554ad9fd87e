#pragma once
// Eight 32-bit lanes in one vector, the unit the inverse transform and the colour packing
// work in. Only for inline helpers inside one source file: the vectors never cross a call
// between files.

#include <cstdint>

namespace media {

using Lanes = int32_t __attribute__((vector_size(32)));
// Sixteen: the squares of a batch of animation frames, one a lane.
using WideLanes = int32_t __attribute__((vector_size(64)));

// The vector of kLanes lanes.
template <int kLanes>
struct LanesOf;
template <>
struct LanesOf<8> {
  using Type = Lanes;
};
template <>
struct LanesOf<16> {
  using Type = WideLanes;
};

// The unsigned vector of the same lanes.
template <typename V>
struct UnsignedLanesOf;
template <>
struct UnsignedLanesOf<Lanes> {
  using Type = uint32_t __attribute__((vector_size(32)));
};
template <>
struct UnsignedLanesOf<WideLanes> {
  using Type = uint32_t __attribute__((vector_size(64)));
};

#define LANES_INLINE inline __attribute__((always_inline))

// Whole vectors to and from memory, one move each. (A memcpy of several vectors may be
// split into narrower moves, whose stores a wide load then cannot take over: it waits.)
template <typename V = Lanes>
LANES_INLINE V LoadLanes(const int32_t* p) {
  V v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
LANES_INLINE void StoreLanes(int32_t* p, V v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// Eight rows of eight from memory and back.
LANES_INLINE void LoadRows(const int32_t* p, Lanes* rows) {
  for (int i = 0; i < 8; ++i) rows[i] = LoadLanes(p + 8 * i);
}
LANES_INLINE void StoreRows(int32_t* p, const Lanes* rows) {
  for (int i = 0; i < 8; ++i) StoreLanes(p + 8 * i, rows[i]);
}

// m[i][j] becomes m[j][i].
LANES_INLINE void Transpose8(Lanes* m) {
  Lanes a[8], b[8];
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

}  // namespace media
