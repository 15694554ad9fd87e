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

// The vector path filters Lanes (4 or 8) outputs of a row at a time, one output a 32-bit lane
// in spread form.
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
  // Two vectors of sums side by side, and as output pixels.
  typedef uint32_t TwoSums __attribute__((vector_size(8 * Lanes)));
  typedef uint16_t TwoPixels __attribute__((vector_size(4 * Lanes)));
};

template <class V>
[[gnu::always_inline]] inline V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Stores the output pixels of one vector, or of two (Count 2), held one a lane in the low
// halves of pixels, to out[0] and out[1]; the two are narrowed together.
template <int Count, class Sums, size_t... I>
[[gnu::always_inline]] inline void StoreWith(Pixel16* const* out, int x, const Sums* pixels,
                                             std::index_sequence<I...>) {
  constexpr int Lanes = sizeof...(I);
  using Vectors = Vectors<Lanes>;
  const typename Vectors::TwoSums both =
      __builtin_shufflevector(pixels[0], pixels[Count - 1], I..., (Lanes + I)...);
  const auto narrowed = __builtin_convertvector(both, typename Vectors::TwoPixels);
  const typename Vectors::Pixels first = __builtin_shufflevector(narrowed, narrowed, I...);
  std::memcpy(out[0] + x, &first, sizeof first);
  if constexpr (Count == 2) {
    const typename Vectors::Pixels second =
        __builtin_shufflevector(narrowed, narrowed, (Lanes + I)...);
    std::memcpy(out[1] + x, &second, sizeof second);
  }
}
template <int Count, class Sums>
[[gnu::always_inline]] inline void Store(Pixel16* const* out, int x, const Sums* pixels) {
  StoreWith<Count>(out, x, pixels, std::make_index_sequence<sizeof(Sums) / 4>());
}

// Entry i of the result is entry Pattern::Index(i) of a, or of b for indices from the
// number of entries of a on.
template <class Pattern, class V, size_t... I>
[[gnu::always_inline]] inline V PermuteWith(const V& a, const V& b, std::index_sequence<I...>) {
  return __builtin_shufflevector(a, b, Pattern::Index(I)...);
}
template <class Pattern, class V>
[[gnu::always_inline]] inline V Permute(const V& a, const V& b) {
  return PermuteWith<Pattern>(a, b, std::make_index_sequence<sizeof(V) / sizeof(a[0])>());
}
template <class Pattern, class V>
[[gnu::always_inline]] inline V Permute(const V& a) {
  return Permute<Pattern>(a, a);
}

// Permute<Pattern>(a) with the entries for which Pattern::Kept is false cleared and the
// others masked with kept. (Clearing by a mask rather than by shuffling zeros in keeps to
// the cheapest shuffles.)
template <class Pattern, class V, size_t... I>
[[gnu::always_inline]] inline V PermuteMaskedWith(const V& a, uint32_t kept,
                                                  std::index_sequence<I...>) {
  const V mask = {(Pattern::Kept(I) ? kept : 0u)...};
  return Permute<Pattern>(a) & mask;
}
template <class Pattern, class V>
[[gnu::always_inline]] inline V PermuteMasked(const V& a, uint32_t kept) {
  return PermuteMaskedWith<Pattern>(a, kept, std::make_index_sequence<sizeof(V) / sizeof(a[0])>());
}

// Lane k of a vector whose first output has parity Parity (of x + y) averages the diagonal
// neighbours when k + Parity is even.
constexpr bool Diagonal(int lane, int parity) {
  return (lane + parity) % 2 == 0;
}

// Pairs: both halves of lane k take the lane's even column (diagonal lanes) or odd column
// (axial lanes).
template <int Parity>
struct ColumnOfLane {
  static constexpr int Index(int i) { return i / 2 * 2 + (Diagonal(i / 2, Parity) ? 0 : 1); }
};
// Pairs: both halves of lane k take the lane's even column.
struct EvenColumnOfLane {
  static constexpr int Index(int i) { return i / 2 * 2; }
};
// Sums: diagonal lanes from a, axial lanes from b.
template <int Lanes, int Parity>
struct DiagonalFromFirst {
  static constexpr int Index(int i) { return Diagonal(i, Parity) ? i : Lanes + i; }
};
// Sums: the second lane of every pair moves into both lanes of the next pair within its group
// of four; the first pair is cleared.
struct PairUpInGroup {
  static constexpr int Index(int i) { return i / 4 * 4 + 1; }
  static constexpr bool Kept(int i) { return i % 4 >= 2; }
};
// Sums: every lane takes the last lane of the group of four before its own; the first group
// is cleared.
struct LastOfGroupBefore {
  static constexpr int Index(int i) { return i >= 4 ? i / 4 * 4 - 1 : 0; }
  static constexpr bool Kept(int i) { return i >= 4; }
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
    const typename Vectors<Lanes>::Sums& above, const typename Vectors<Lanes>::Sums& aboveNext,
    const typename Vectors<Lanes>::Sums& middle, const typename Vectors<Lanes>::Sums& middleNext,
    const typename Vectors<Lanes>::Sums& below, const typename Vectors<Lanes>::Sums& belowNext) {
  using Sums = typename Vectors<Lanes>::Sums;
  using Pairs = typename Vectors<Lanes>::Pairs;
  // Each lane with one pixel in both halves, which the mask turns into its spread form.
  // Diagonal lanes: above 2x, below 2x, above 2x + 2, below 2x + 2. Axial lanes: above
  // 2x + 1, below 2x + 1, middle 2x, middle 2x + 2.
  using Column = ColumnOfLane<Parity>;
  using FromFirst = DiagonalFromFirst<Lanes, Parity>;
  return ((Sums)Permute<Column>((Pairs)above) & SpreadMask) +
         ((Sums)Permute<Column>((Pairs)below) & SpreadMask) +
         ((Sums)Permute<EvenColumnOfLane>((Pairs)Permute<FromFirst>(aboveNext, middle)) &
          SpreadMask) +
         ((Sums)Permute<EvenColumnOfLane>((Pairs)Permute<FromFirst>(belowNext, middleNext)) &
          SpreadMask);
}

// The pixels of sums with their carries added, one a lane in the low halves: the dropped bits
// of red and green are cleared before the shift (blue's fall out), then the spread average's
// halves fold into the pixel; the high half is left over.
template <class Sums>
[[gnu::always_inline]] inline Sums PixelsOf(const Sums& sums) {
  const Sums average = (sums & ~(SpreadCarry & ~3u)) >> 2;
  return average | average >> 16;
}

// Output pixels of one vector of sums, one a lane in the low halves. carry holds in every
// lane the carry into the first lane and is left holding the carry into the next vector;
// laneCarries receives the carry into each lane.
//
// The prefix sums stay exact: a group of four lanes sums at most 4 x 124 in red and blue and
// 4 x 252 in green, and the carries added from earlier groups and vectors are at most 3 each,
// which leaves blue (bits 0-10), red (11-20) and green (21-31) far from their neighbours.
template <int Lanes>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Sums Average(
    const typename Vectors<Lanes>::Sums& sums, typename Vectors<Lanes>::Sums& carry,
    typename Vectors<Lanes>::Sums& laneCarries) {
  using Sums = typename Vectors<Lanes>::Sums;
  using Quads = typename Vectors<Lanes>::Quads;
  // Within pairs of lanes, then within groups of four.
  Sums prefix = sums + (Sums)((Quads)sums << 32);
  prefix += PermuteMasked<PairUpInGroup>(prefix, ~0u);
  static_assert(Lanes == 4 || Lanes == 8);
  // The total of the first group of four, only its carries, into the second.
  if constexpr (Lanes == 8) prefix += PermuteMasked<LastOfGroupBefore>(prefix, SpreadCarry);
  laneCarries = (carry + prefix - sums) & SpreadCarry;
  carry = (carry + Permute<LastLane<Lanes>>(prefix)) & SpreadCarry;
  return PixelsOf(sums + laneCarries);
}

// The four-neighbour sums of Lanes outputs of a row from x on; Last: the last outputs of the
// row, whose right neighbours are read from the same pixel pairs, one lane on, and the last
// lane's mirrored.
template <int Lanes, int Parity, bool Last>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Sums RowSums(const Pixel16* row0,
                                                                    const Pixel16* row1,
                                                                    const Pixel16* row2, int x) {
  using Sums = typename Vectors<Lanes>::Sums;
  const ptrdiff_t c = 2 * static_cast<ptrdiff_t>(x);
  const Sums above = Load<Sums>(row0 + c), middle = Load<Sums>(row1 + c),
             below = Load<Sums>(row2 + c);
  if constexpr (Last) {
    using Next = NextLaneMirrored<Lanes>;
    return NeighbourSums<Lanes, Parity>(above, Permute<Next>(above), middle, Permute<Next>(middle),
                                        below, Permute<Next>(below));
  } else {
    return NeighbourSums<Lanes, Parity>(above, Load<Sums>(row0 + c + 2), middle,
                                        Load<Sums>(row1 + c + 2), below, Load<Sums>(row2 + c + 2));
  }
}

// The output pixels of the Lanes outputs from x on, one a lane, given the carry into x in
// every lane, which it advances past them; laneCarries receives the carry into each.
template <int Lanes, int Parity>
[[gnu::always_inline]] inline typename Vectors<Lanes>::Sums FilterVector(
    const Pixel16* row0, const Pixel16* row1, const Pixel16* row2, int x,
    typename Vectors<Lanes>::Sums& carry, typename Vectors<Lanes>::Sums& laneCarries) {
  return Average<Lanes>(RowSums<Lanes, Parity, false>(row0, row1, row2, x), carry, laneCarries);
}

// The last Lanes outputs of a row, x = width - Lanes on, given the carry into x (which is
// left past them).
template <int Lanes, int Parity>
[[gnu::always_inline]] inline void FilterLastVector(const Pixel16* row0, const Pixel16* row1,
                                                    const Pixel16* row2, Pixel16* out, int x,
                                                    typename Vectors<Lanes>::Sums& carry) {
  typename Vectors<Lanes>::Sums laneCarries;
  const auto pixels =
      Average<Lanes>(RowSums<Lanes, Parity, true>(row0, row1, row2, x), carry, laneCarries);
  Store<1>(&out, x, &pixels);
}

// Ends a row after its whole vectors up to x: the last vector ends at the last column; when
// the width is not a multiple of Lanes it overlaps the one before, and its carry is that
// vector's carry into its first lane. RowParity is y & 1; carry is used up.
template <int Lanes, int RowParity>
[[gnu::always_inline]] inline void FilterRowEnd(const Pixel16* row0, const Pixel16* row1,
                                                const Pixel16* row2, Pixel16* out, int width, int x,
                                                typename Vectors<Lanes>::Sums& carry,
                                                const typename Vectors<Lanes>::Sums& laneCarries) {
  const int last = width - Lanes;
  if (last < x) {
    uint32_t carries[Lanes];
    std::memcpy(carries, &laneCarries, sizeof carries);
    carry = typename Vectors<Lanes>::Sums{} + carries[last - (x - Lanes)];
  }
  if ((last & 1) == 0)
    FilterLastVector<Lanes, RowParity>(row0, row1, row2, out, last, carry);
  else
    FilterLastVector<Lanes, 1 - RowParity>(row0, row1, row2, out, last, carry);
}

// Output rows y (even) and, when Rows is 2, y + 1 of a picture at least Lanes wide, from the
// 2 Rows + 1 source rows from 2y on. The two rows' carries are independent, so working on
// both at once keeps more of the processor busy.
template <int Lanes, int Rows>
[[gnu::always_inline]] inline void FilterVectorRows(const Pixel16* const* rows, Pixel16* const* out,
                                                    int width) {
  using Sums = typename Vectors<Lanes>::Sums;
  Sums carry[Rows] = {}, laneCarries[Rows] = {};
  const auto filterVectors = [&](int x, Sums(&carries)[Rows]) {
    Sums pixels[Rows];
    pixels[0] = FilterVector<Lanes, 0>(rows[0], rows[1], rows[2], x, carry[0], carries[0]);
    if constexpr (Rows == 2)
      pixels[1] = FilterVector<Lanes, 1>(rows[2], rows[3], rows[4], x, carry[1], carries[1]);
    Store<Rows>(out, x, pixels);
  };
  // Whole vectors whose right neighbours lie inside the row; the carries into the lanes of
  // the last of them are kept.
  int x = 0;
  for (; x + 2 * Lanes < width; x += Lanes) {
    Sums dropped[Rows];
    filterVectors(x, dropped);
  }
  if (x + Lanes < width) {
    filterVectors(x, laneCarries);
    x += Lanes;
  }
  FilterRowEnd<Lanes, 0>(rows[0], rows[1], rows[2], out[0], width, x, carry[0], laneCarries[0]);
  if constexpr (Rows == 2)
    FilterRowEnd<Lanes, 1>(rows[2], rows[3], rows[4], out[1], width, x, carry[1], laneCarries[1]);
}

template <int Lanes>
[[gnu::always_inline]] inline void FilterDown(const Pixel16* source, int width, int height,
                                              Pixel16* destination, ptrdiff_t destinationPitch,
                                              bool pictureBottom) {
  const ptrdiff_t sourceWidth = 2 * static_cast<ptrdiff_t>(width);
  // Source rows from 2y on; below the last row of the picture the row above the sample point
  // stands in for the missing one.
  const int sourceRows = 2 * height + (pictureBottom ? 0 : 1);
  const auto rowsFrom = [&](int y, const Pixel16*(&rows)[5]) {
    for (int k = 0; k < 5; ++k) {
      const int r = 2 * y + k;
      rows[k] = source + (r < sourceRows ? r : 2 * height - 2) * sourceWidth;
    }
  };
  for (int y = 0; y < height; y += 2) {
    const Pixel16* rows[5];
    rowsFrom(y, rows);
    Pixel16* const first = destination + y * destinationPitch;
    Pixel16* const out[2] = {first, y + 1 < height ? first + destinationPitch : nullptr};
    if (width < Lanes) {
      FilterRow<true>(rows[0], rows[1], rows[2], out[0], width);
      if (y + 1 < height) FilterRow<false>(rows[2], rows[3], rows[4], out[1], width);
    } else if (y + 1 < height) {
      FilterVectorRows<Lanes, 2>(rows, out, width);
    } else {
      FilterVectorRows<Lanes, 1>(rows, out, width);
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

#endif

// The copy for vectors, or null when the processor lacks it.
FilterFunction FilterFor(DownFilter::Vectors vectors) {
  using Vectors = DownFilter::Vectors;
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2");
  if (vectors == Vectors::Avx2 || (vectors == Vectors::Widest && avx2))
    return avx2 ? FilterDownAvx2 : nullptr;
#else
  if (vectors == Vectors::Avx2) return nullptr;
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
                       ptrdiff_t destinationPitch, bool pictureBottom) const {
  filter_(source, width, height, destination, destinationPitch, pictureBottom);
}
