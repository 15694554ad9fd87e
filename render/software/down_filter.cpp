#include "render/software/down_filter.h"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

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

// One output row. DiagonalFirst: output column 0 averages the diagonal neighbours (x + y
// even); columns then alternate between diagonal and axial.
template <bool DiagonalFirst>
void FilterRow(const Pixel16* row0, const Pixel16* row1, const Pixel16* row2, Pixel16* out,
               int width) {
  RowFilter filter;
  auto diagonal = [&](int x, ptrdiff_t right) {
    const ptrdiff_t c = 2 * x;
    out[x] = filter.Average(row0[c], row0[c + right], row2[c], row2[c + right]);
  };
  auto axial = [&](int x, ptrdiff_t right) {
    const ptrdiff_t c = 2 * x;
    out[x] = filter.Average(row0[c + 1], row1[c], row1[c + right], row2[c + 1]);
  };
  // All columns but the last, whose right neighbours (beyond the picture) mirror its left
  // ones.
  int x = 0;
  for (; x + 2 < width; x += 2) {
    if (DiagonalFirst) {
      diagonal(x, 2);
      axial(x + 1, 2);
    } else {
      axial(x, 2);
      diagonal(x + 1, 2);
    }
  }
  for (; x < width; ++x) {
    const ptrdiff_t right = x + 1 < width ? 2 : 0;
    if (((x & 1) == 0) == DiagonalFirst)
      diagonal(x, right);
    else
      axial(x, right);
  }
}

// Output rows filtered together by the vector path.
constexpr int GroupRows = 4;

#if defined(__SSE2__)
// Groups of four output rows, four columns at a time: the four-neighbour sums are formed in
// spread form with one output a lane, then transposed so that the lanes hold the four rows
// and the carry runs along them together.

inline __m128i Spread4(__m128i pixels) {
  return _mm_and_si128(_mm_or_si128(pixels, _mm_slli_epi32(pixels, 16)),
                       _mm_set1_epi32(static_cast<int>(SpreadMask)));
}

// Spread form of source columns 0 .. 2 width - 1 of a row, then column 2 width mirrored
// (column 2 width - 2) and one word of padding.
[[gnu::always_inline]] inline void SpreadRow(const Pixel16* row, int width, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  for (int c = 0; c < 2 * width; c += 8) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                     Spread4(_mm_unpacklo_epi16(pixels, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c + 4),
                     Spread4(_mm_unpackhi_epi16(pixels, zero)));
  }
  out[2 * width] = out[2 * width - 2];
  out[2 * width + 1] = 0;
}

// Spread form of the even source columns of a row (entry j = column 2 j), then column
// 2 width mirrored (entry width = entry width - 1) and padding.
[[gnu::always_inline]] inline void SpreadEvenColumns(const Pixel16* row, int width, uint32_t* out) {
  const __m128i low = _mm_set1_epi32(0xFFFF);
  for (int j = 0; j < width; j += 4) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), Spread4(_mm_and_si128(pairs, low)));
  }
  out[width] = out[width - 1];
  out[width + 1] = 0;
}

inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Even entries 0, 2, 4, 6 of the eight words at p and p + 4.
inline __m128i EvenWords(__m128i first, __m128i second) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline __m128i OddWords(__m128i first, __m128i second) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Four-neighbour sums in spread form of one output row: above and below are the spread
// source rows around it, middle the spread even columns of the row between them. Output x
// takes the diagonal sum when x + rowParity is even.
[[gnu::always_inline]] inline void NeighbourSums(const uint32_t* above, const uint32_t* middle,
                                                 const uint32_t* below, int width, int rowParity,
                                                 uint32_t* sums) {
  const __m128i diagonalLanes =
      rowParity == 0 ? _mm_setr_epi32(-1, 0, -1, 0) : _mm_setr_epi32(0, -1, 0, -1);
  for (int x = 0; x < width; x += 4) {
    const int c = 2 * x;
    const __m128i v0 = _mm_add_epi32(Load(above + c), Load(below + c));
    const __m128i v1 = _mm_add_epi32(Load(above + c + 4), Load(below + c + 4));
    const __m128i n0 = _mm_add_epi32(Load(above + c + 2), Load(below + c + 2));
    const __m128i n1 = _mm_add_epi32(Load(above + c + 6), Load(below + c + 6));
    const __m128i diagonal = _mm_add_epi32(EvenWords(v0, v1), EvenWords(n0, n1));
    const __m128i axial =
        _mm_add_epi32(OddWords(v0, v1), _mm_add_epi32(Load(middle + x), Load(middle + x + 1)));
    const __m128i sum = _mm_or_si128(_mm_and_si128(diagonalLanes, diagonal),
                                     _mm_andnot_si128(diagonalLanes, axial));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), sum);
  }
}

// Four output rows from their neighbour sums: the carry runs along each row, one row a lane.
[[gnu::always_inline]] inline void AverageRows(const uint32_t* const sums[GroupRows], int width,
                                               Pixel16* const out[GroupRows]) {
  const __m128i carryMask = _mm_set1_epi32(static_cast<int>(SpreadCarry));
  const __m128i spreadMask = _mm_set1_epi32(static_cast<int>(SpreadMask));
  __m128i carry = _mm_setzero_si128();
  for (int x = 0; x < width; x += 4) {
    __m128 rows[GroupRows];
    for (int k = 0; k < GroupRows; ++k) rows[k] = _mm_castsi128_ps(Load(sums[k] + x));
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);  // now one column a vector
    for (__m128& column : rows) {
      const __m128i sum = _mm_add_epi32(_mm_castps_si128(column), carry);
      carry = _mm_and_si128(sum, carryMask);
      column = _mm_castsi128_ps(_mm_and_si128(_mm_srli_epi32(sum, 2), spreadMask));
    }
    _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);  // back to one row a vector
    for (int k = 0; k < GroupRows; ++k) {
      const __m128i spread = _mm_castps_si128(rows[k]);
      const __m128i packed = _mm_or_si128(spread, _mm_srli_epi32(spread, 16));
      // Sign-extending the low halves lets the signed pack keep them exactly.
      const __m128i low = _mm_srai_epi32(_mm_slli_epi32(packed, 16), 16);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out[k] + x), _mm_packs_epi32(low, low));
    }
  }
}
#endif

}  // namespace

void DownFilter::Resize(int width) {
  width_ = width > 0 ? width : 0;
  const size_t spreadRow = 2 * static_cast<size_t>(width_) + 2;
  const size_t evenRow = static_cast<size_t>(width_) + 2;
  work_.assign(
      (GroupRows + 1) * spreadRow + GroupRows * evenRow + GroupRows * static_cast<size_t>(width_),
      0);
}

void DownFilter::Release() {
  work_ = {};
  width_ = 0;
}

namespace {

// Built for AVX2 and the baseline, chosen at load time. A free function: clang cannot
// clone member functions.
[[gnu::target_clones("avx2", "default")]] void FilterDown(
    DownFilter& filter, std::vector<uint32_t>& work, const int& workWidth, const Pixel16* source,
    int width, int height, Pixel16* destination, ptrdiff_t destinationPitch, bool pictureBottom) {
  // Rows of the output whose row below the sample point the source holds.
  const int fullRows = pictureBottom ? height - 1 : height;
  const ptrdiff_t sourceWidth = 2 * static_cast<ptrdiff_t>(width);
  int y = 0;
#if defined(__SSE2__)
  if (width % 4 == 0 && width > 0) {
    if (width != workWidth) filter.Resize(width);
    const size_t spreadRow = 2 * static_cast<size_t>(width) + 2;
    const size_t evenRow = static_cast<size_t>(width) + 2;
    uint32_t* spread[GroupRows + 1];
    uint32_t* middle[GroupRows];
    const uint32_t* sums[GroupRows];
    uint32_t* sumRows[GroupRows];
    Pixel16* out[GroupRows];
    for (int e = 0; e <= GroupRows; ++e) spread[e] = work.data() + e * spreadRow;
    for (int k = 0; k < GroupRows; ++k) {
      middle[k] = work.data() + (GroupRows + 1) * spreadRow + k * evenRow;
      sumRows[k] = work.data() + (GroupRows + 1) * spreadRow + GroupRows * evenRow +
                   k * static_cast<size_t>(width);
      sums[k] = sumRows[k];
    }
    // Every row of a group has its row below the sample point inside the source.
    for (; y + GroupRows <= fullRows; y += GroupRows) {
      const Pixel16* top = source + 2 * y * sourceWidth;
      for (int e = 0; e <= GroupRows; ++e) SpreadRow(top + 2 * e * sourceWidth, width, spread[e]);
      for (int k = 0; k < GroupRows; ++k) {
        SpreadEvenColumns(top + (2 * k + 1) * sourceWidth, width, middle[k]);
        NeighbourSums(spread[k], middle[k], spread[k + 1], width, (y + k) & 1, sumRows[k]);
        out[k] = destination + (y + k) * destinationPitch;
      }
      AverageRows(sums, width, out);
    }
  }
#endif
  for (; y < height; ++y) {
    const Pixel16* row0 = source + 2 * y * sourceWidth;
    const Pixel16* row1 = row0 + sourceWidth;
    // Below the last row the row above the sample point stands in for the missing one.
    const Pixel16* row2 = y < fullRows ? row1 + sourceWidth : row0;
    Pixel16* rowOut = destination + y * destinationPitch;
    if ((y & 1) == 0)
      FilterRow<true>(row0, row1, row2, rowOut, width);
    else
      FilterRow<false>(row0, row1, row2, rowOut, width);
  }
}

}  // namespace

void DownFilter::Apply(const Pixel16* source, int width, int height, Pixel16* destination,
                       ptrdiff_t destinationPitch, bool pictureBottom) {
  FilterDown(*this, work_, width_, source, width, height, destination, destinationPitch,
             pictureBottom);
}
