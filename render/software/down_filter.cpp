#include "render/software/down_filter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// The vector helpers below pass vectors by value between functions of this file that are
// always inlined, so the calling convention for wide vectors never matters.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// RGB565 spread over a 32-bit word: red and blue stay in the low half, green moves to bits
// 21-26. Four such words add up without one channel's sum reaching the next channel.
constexpr uint32_t SpreadMask = 0x07E0F81Fu;
// The two bits of every channel that the division by four drops, in spread form (red and
// blue: 0x1803, green: 0x0060 moved up).
constexpr uint32_t SpreadCarry = 0x00601803u;

inline uint32_t Spread(uint32_t pixel) {
  return (pixel | pixel << 16) & SpreadMask;
}

// Averages four pixels in spread form, carrying the dropped bits into the next pixel of the
// row; the same as summing red+blue with 0xF81F and green with 0x07E0 separately.
struct RowFilter {
  uint32_t carry = 0;

  Pixel16 Average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t sum = Spread(a) + Spread(b) + Spread(c) + Spread(d) + carry;
    carry = sum & SpreadCarry;
    const uint32_t average = (sum >> 2) & SpreadMask;
    return static_cast<Pixel16>(average | average >> 16);
  }
};

// One output row, a pixel at a time, for pictures narrower than a vector. DiagonalFirst:
// output column 0 averages the diagonal neighbours (x + y even); columns then alternate
// between diagonal and axial.
template <bool DiagonalFirst>
void FilterRow(const Pixel16* row0, const Pixel16* row1, const Pixel16* row2, Pixel16* out,
               int width) {
  RowFilter filter;
  for (int x = 0; x < width; ++x) {
    const ptrdiff_t c = 2 * x;
    // The right neighbours of the last column mirror its left ones.
    const ptrdiff_t right = x + 1 < width ? 2 : 0;
    if (((x & 1) == 0) == DiagonalFirst)
      out[x] = filter.Average(row0[c], row0[c + right], row2[c], row2[c + right]);
    else
      out[x] = filter.Average(row0[c + 1], row1[c], row1[c + right], row2[c + 1]);
  }
}

// The vector path filters Lanes outputs of a row at a time, one output a 32-bit lane in
// spread form.
//
// The carry along a row is a running sum. With S_x the four-neighbour sum of output x in one
// channel and c_x = (S_x + c_{x-1}) & 3 (c_{-1} = 0) the carry out of it, c_x is
// (S_0 + ... + S_x) mod 4. Output x is therefore (S_x + ((S_0 + ... + S_{x-1}) mod 4)) >> 2:
// a vector of outputs needs only the prefix sums of its own sums and the carry into its
// first lane, and that carry passes from vector to vector through one addition. Only the
// low two bits of every channel's prefix sum matter, so the sums may wrap as long as no
// channel spills into the next one (see Average).

template <int Lanes>
struct Vectors {
  // One output a lane.
  typedef uint32_t Sums __attribute__((vector_size(4 * Lanes)));
  // The same register as two pixels a lane, the even source column in the low half.
  typedef uint16_t Pairs __attribute__((vector_size(4 * Lanes)));
  // Two lanes a 64-bit entry.
  typedef uint64_t Quads __attribute__((vector_size(4 * Lanes)));
  // Output pixels.
  typedef uint16_t Pixels __attribute__((vector_size(2 * Lanes)));
};

template <class V>
[[gnu::always_inline]] inline V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Entry i of the result is entry Pattern::Index(i) of a, or of b for indices from the
// number of entries of a on.
template <class Pattern, class V, size_t... I>
[[gnu::always_inline]] inline V PermuteWith(V a, V b, std::index_sequence<I...>) {
  return __builtin_shufflevector(a, b, Pattern::Index(I)...);
}
template <class Pattern, class V>
[[gnu::always_inline]] inline V Permute(V a, V b) {
  return PermuteWith<Pattern>(a, b, std::make_index_sequence<sizeof(V) / sizeof(a[0])>());
}

// Lane k of a vector whose first output has parity Parity (of x + y) averages the diagonal
// neighbours when k + Parity is even.
constexpr bool Diagonal(int lane, int parity) {
  return (lane + parity) % 2 == 0;
}

// Pairs: both halves of lane k take the lane's even column (diagonal lanes) or odd column
// (axial lanes) of a.
template <int Parity>
struct ColumnOfLane {
  static constexpr int Index(int i) { return i / 2 * 2 + (Diagonal(i / 2, Parity) ? 0 : 1); }
};
// Pairs: both halves of lane k take the lane's even column of a (diagonal lanes) or of b
// (axial lanes).
template <int Lanes, int Parity>
struct EvenColumnOf {
  static constexpr int Index(int i) {
    return i / 2 * 2 + (Diagonal(i / 2, Parity) ? 0 : 2 * Lanes);
  }
};
// Sums: the second lane of every pair moves into both lanes of the next pair within its group
// of four, zeros (from b) into the first pair.
template <int Lanes>
struct PairUpInGroup {
  static constexpr int Index(int i) { return i % 4 >= 2 ? i / 4 * 4 + 1 : Lanes; }
};
// Sums: every lane takes the last lane of the group of four before its own, zeros (from b)
// the first group.
template <int Lanes>
struct LastOfGroupBefore {
  static constexpr int Index(int i) { return i >= 4 ? i / 4 * 4 - 1 : Lanes; }
};
// Sums: groups of four lanes move Shift groups up, zeros (from b) come in.
template <int Lanes, int Shift>
struct UpByGroups {
  static constexpr int Index(int i) { return i >= 4 * Shift ? i - 4 * Shift : Lanes; }
};
// Sums: every lane takes the last lane.
template <int Lanes>
struct LastLane {
  static constexpr int Index(int) { return Lanes - 1; }
};
// Sums: every lane takes the next lane, the last lane itself: the pixel pairs right of the
// last column, mirrored across it.
template <int Lanes>
struct NextLaneMirrored {
  static constexpr int Index(int i) { return i + 1 < Lanes ? i + 1 : Lanes - 1; }
};

// The four-neighbour sums in spread form of Lanes outputs whose first output has parity
// Parity. Lane k of above, middle and below holds the source pixels 2x and 2x + 1 of its
// output x of the rows above, through and below the sample points; the ...Next vectors
// hold pixels 2x + 2 and 2x + 3.
template <int Lanes, int Parity>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Sums NeighbourSums(
    typename Vectors<Lanes>::Sums above, typename Vectors<Lanes>::Sums aboveNext,
    typename Vectors<Lanes>::Sums middle, typename Vectors<Lanes>::Sums middleNext,
    typename Vectors<Lanes>::Sums below, typename Vectors<Lanes>::Sums belowNext) {
  using Sums = typename Vectors<Lanes>::Sums;
  using Pairs = typename Vectors<Lanes>::Pairs;
  // Each lane with one pixel in both halves, which the mask turns into its spread form.
  // Diagonal lanes: above 2x, below 2x, above 2x + 2, below 2x + 2. Axial lanes: above
  // 2x + 1, below 2x + 1, middle 2x, middle 2x + 2.
  const auto pixel = [](Pairs pairs) { return (Sums)pairs & SpreadMask; };
  const auto pairs = [](Sums sums) { return (Pairs)sums; };
  return pixel(Permute<ColumnOfLane<Parity>>(pairs(above), pairs(above))) +
         pixel(Permute<ColumnOfLane<Parity>>(pairs(below), pairs(below))) +
         pixel(Permute<EvenColumnOf<Lanes, Parity>>(pairs(aboveNext), pairs(middle))) +
         pixel(Permute<EvenColumnOf<Lanes, Parity>>(pairs(belowNext), pairs(middleNext)));
}

// Output pixels of one vector of sums. carry holds in every lane the carry into the first
// lane and is left holding the carry into the next vector; laneCarries receives the carry
// into each lane.
//
// The prefix sums stay exact: a group of four lanes sums at most 4 x 124 in red and blue and
// 4 x 252 in green, and the carries added from earlier groups and vectors are at most 3 each,
// which leaves blue (bits 0-10), red (11-20) and green (21-31) far from their neighbours.
template <int Lanes>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Pixels Average(
    typename Vectors<Lanes>::Sums sums, typename Vectors<Lanes>::Sums& carry,
    typename Vectors<Lanes>::Sums& laneCarries) {
  using Sums = typename Vectors<Lanes>::Sums;
  using Quads = typename Vectors<Lanes>::Quads;
  const Sums zero = {};
  // Within pairs of lanes, then within groups of four.
  Sums prefix = sums + (Sums)((Quads)sums << 32);
  prefix += Permute<PairUpInGroup<Lanes>>(prefix, zero);
  if constexpr (Lanes > 4) {
    // The totals of the groups before each group, only their carries.
    Sums earlier = Permute<LastOfGroupBefore<Lanes>>(prefix, zero) & SpreadCarry;
    if constexpr (Lanes > 8) {
      static_assert(Lanes == 16);
      earlier += Permute<UpByGroups<Lanes, 1>>(earlier, zero);
      earlier += Permute<UpByGroups<Lanes, 2>>(earlier, zero);
    }
    prefix += earlier;
  }
  laneCarries = (carry + prefix - sums) & SpreadCarry;
  carry = (carry + Permute<LastLane<Lanes>>(prefix, zero)) & SpreadCarry;
  const Sums average = (sums + laneCarries) >> 2;
  return __builtin_convertvector((average & 0xF81Fu) | (average >> 16 & 0x07E0u),
                                 typename Vectors<Lanes>::Pixels);
}

// Filters the Lanes outputs from x on, given the carry into x in every lane, which it
// advances past them; returns the carry into each of them.
template <int Lanes, int Parity>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Sums FilterVector(
    const Pixel16* row0, const Pixel16* row1, const Pixel16* row2, Pixel16* out, int x,
    typename Vectors<Lanes>::Sums& carry) {
  using Sums = typename Vectors<Lanes>::Sums;
  const ptrdiff_t c = 2 * static_cast<ptrdiff_t>(x);
  Sums laneCarries;
  const auto pixels =
      Average<Lanes>(NeighbourSums<Lanes, Parity>(Load<Sums>(row0 + c), Load<Sums>(row0 + c + 2),
                                                  Load<Sums>(row1 + c), Load<Sums>(row1 + c + 2),
                                                  Load<Sums>(row2 + c), Load<Sums>(row2 + c + 2)),
                     carry, laneCarries);
  std::memcpy(out + x, &pixels, sizeof pixels);
  return laneCarries;
}

// The last Lanes outputs of a row, x = width - Lanes on; their right neighbours are read
// from the same pixel pairs, one lane on, and the last lane's mirrored.
template <int Lanes, int Parity>
[[gnu::always_inline]] inline void FilterLastVector(const Pixel16* row0, const Pixel16* row1,
                                                    const Pixel16* row2, Pixel16* out, int x,
                                                    typename Vectors<Lanes>::Sums carry) {
  using Sums = typename Vectors<Lanes>::Sums;
  const ptrdiff_t c = 2 * static_cast<ptrdiff_t>(x);
  const Sums above = Load<Sums>(row0 + c), middle = Load<Sums>(row1 + c),
             below = Load<Sums>(row2 + c);
  const auto next = [](Sums pairs) { return Permute<NextLaneMirrored<Lanes>>(pairs, pairs); };
  Sums laneCarries;
  const auto pixels = Average<Lanes>(
      NeighbourSums<Lanes, Parity>(above, next(above), middle, next(middle), below, next(below)),
      carry, laneCarries);
  std::memcpy(out + x, &pixels, sizeof pixels);
}

// One output row of a picture at least Lanes wide; RowParity is y & 1.
template <int Lanes, int RowParity>
[[gnu::always_inline]] inline void FilterVectorRow(const Pixel16* row0, const Pixel16* row1,
                                                   const Pixel16* row2, Pixel16* out, int width) {
  using Sums = typename Vectors<Lanes>::Sums;
  Sums carry = {}, laneCarries = {};
  // Whole vectors whose right neighbours lie inside the row; the carries into the lanes of
  // the last of them are kept.
  int x = 0;
  for (; x + 2 * Lanes < width; x += Lanes)
    FilterVector<Lanes, RowParity>(row0, row1, row2, out, x, carry);
  if (x + Lanes < width) {
    laneCarries = FilterVector<Lanes, RowParity>(row0, row1, row2, out, x, carry);
    x += Lanes;
  }
  // The last vector ends at the last column; when the width is not a multiple of Lanes it
  // overlaps the one before, and its carry is that vector's carry into its first lane.
  const int last = width - Lanes;
  if (last < x) {
    uint32_t carries[Lanes];
    std::memcpy(carries, &laneCarries, sizeof carries);
    carry = Sums{} + carries[last - (x - Lanes)];
  }
  if ((last & 1) == 0)
    FilterLastVector<Lanes, RowParity>(row0, row1, row2, out, last, carry);
  else
    FilterLastVector<Lanes, 1 - RowParity>(row0, row1, row2, out, last, carry);
}

template <int Lanes>
[[gnu::always_inline]] inline void FilterDown(const Pixel16* source, int width, int height,
                                              Pixel16* destination, ptrdiff_t destinationPitch,
                                              bool pictureBottom) {
  // Rows of the output whose row below the sample point the source holds.
  const int fullRows = pictureBottom ? height - 1 : height;
  const ptrdiff_t sourceWidth = 2 * static_cast<ptrdiff_t>(width);
  for (int y = 0; y < height; ++y) {
    const Pixel16* row0 = source + 2 * y * sourceWidth;
    const Pixel16* row1 = row0 + sourceWidth;
    // Below the last row the row above the sample point stands in for the missing one.
    const Pixel16* row2 = y < fullRows ? row1 + sourceWidth : row0;
    Pixel16* out = destination + y * destinationPitch;
    const bool even = (y & 1) == 0;
    if (width < Lanes) {
      if (even)
        FilterRow<true>(row0, row1, row2, out, width);
      else
        FilterRow<false>(row0, row1, row2, out, width);
    } else if (even) {
      FilterVectorRow<Lanes, 0>(row0, row1, row2, out, width);
    } else {
      FilterVectorRow<Lanes, 1>(row0, row1, row2, out, width);
    }
  }
}

// One copy a vector width.
using FilterFunction = void (*)(const Pixel16*, int, int, Pixel16*, ptrdiff_t, bool);

void FilterDownSse2(const Pixel16* source, int width, int height, Pixel16* destination,
                    ptrdiff_t destinationPitch, bool pictureBottom) {
  FilterDown<4>(source, width, height, destination, destinationPitch, pictureBottom);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void FilterDownAvx2(const Pixel16* source, int width, int height,
                                            Pixel16* destination, ptrdiff_t destinationPitch,
                                            bool pictureBottom) {
  FilterDown<8>(source, width, height, destination, destinationPitch, pictureBottom);
}

[[gnu::target("avx512bw")]] void FilterDownAvx512(const Pixel16* source, int width, int height,
                                                  Pixel16* destination, ptrdiff_t destinationPitch,
                                                  bool pictureBottom) {
  FilterDown<16>(source, width, height, destination, destinationPitch, pictureBottom);
}
#endif

// The copy for vectors, or null when the processor lacks it.
FilterFunction FilterFor(DownFilter::Vectors vectors) {
  using Vectors = DownFilter::Vectors;
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx512 = __builtin_cpu_supports("avx512bw");
  const bool avx2 = __builtin_cpu_supports("avx2");
  if (vectors == Vectors::Avx512 || (vectors == Vectors::Widest && avx512))
    return avx512 ? FilterDownAvx512 : nullptr;
  if (vectors == Vectors::Avx2 || (vectors == Vectors::Widest && avx2))
    return avx2 ? FilterDownAvx2 : nullptr;
#else
  if (vectors == Vectors::Avx512 || vectors == Vectors::Avx2) return nullptr;
#endif
  return FilterDownSse2;
}

}  // namespace

bool DownFilter::Supported(Vectors vectors) {
  return FilterFor(vectors) != nullptr;
}

DownFilter::DownFilter(Vectors vectors)
    : filter_(Supported(vectors) ? FilterFor(vectors) : FilterFor(Vectors::Widest)) {}

void DownFilter::Apply(const Pixel16* source, int width, int height, Pixel16* destination,
                       ptrdiff_t destinationPitch, bool pictureBottom) {
  filter_(source, width, height, destination, destinationPitch, pictureBottom);
}
