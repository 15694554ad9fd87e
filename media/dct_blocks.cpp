#include "media/dct_blocks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "media/dct_payload.h"
#include "media/dct_quant.h"
#include "media/huffman_decoder.h"
#include "media/inverse_transform.h"
#include "media/machine_copies.h"
#include "media/vector_lanes.h"

namespace media {

namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr int32_t kMax = 0xFF0000;
constexpr int32_t kKeep5 = 0xF80000, kKeep6 = 0xFC0000;

#define PACK_INLINE inline __attribute__((always_inline))

// The colour of the squares of one batch, lane i square i: 8 rows of 8 values a channel
// (16.16 fixed point), blue, green and red.
// V is the vector of the batch's lanes, Lanes or WideLanes.
template <typename V>
struct BatchPlanes {
  V channel[3][64];
};
template <typename V>
constexpr int kLanesOf = sizeof(V) / sizeof(int32_t);

// trunc(m * x / 65536) << 16 for the values |x| <= 128 of a sample and the multiplier m of a
// division, given x's sign (x >> 31): the product floors, and for a negative x, which it never
// divides exactly, the sign's 1 << 16 moves the floor up to the truncated quotient.
template <int32_t kMultiplier, typename V>
PACK_INLINE V TruncQuotientHigh(V x, V sign) {
  return ((x * kMultiplier) & ~0xFFFF) - (sign << 16);
}

// trunc(x / d) as a product, for d = 3 and 5: m = 65536 / d rounded up overshoots by less
// than the distance from x / d to the next integer for |x| <= 1024, so m * x / 65536 floors to
// floor(x / d).
template <int32_t kDivisor>
constexpr int32_t kQuotientStep = (65536 + kDivisor - 1) / kDivisor;
template <int32_t kDivisor>
constexpr int32_t TruncDivide(int32_t x) {
  return (x * kQuotientStep<kDivisor> >> 16) - (x >> 31);
}
constexpr bool DividesAsPlainDivision(int32_t limit) {
  for (int32_t x = -limit; x <= limit; ++x)
    if (TruncDivide<3>(x) != x / 3 || TruncDivide<5>(x) != x / 5) return false;
  return true;
}
static_assert(DividesAsPlainDivision(1024));

// The batch's samples into 16.16 fixed point (times 65536: the shift of values that may be
// negative): blue = Y + 2u, green = Y - trunc(u / 3) - trunc(4v / 5), red = Y + trunc(8v / 5).
template <typename V>
PACK_INLINE void ConvertColour(const BatchSamples<kLanesOf<V>>& samples, BatchPlanes<V>& planes) {
  for (int n = 0; n < 64; ++n) {
    const V y = (LoadLanes<V>(samples.component[0][n]) + 128) << 16;
    const V u = LoadLanes<V>(samples.component[1][n]), v = LoadLanes<V>(samples.component[2][n]);
    const V uSign = u >> 31, vSign = v >> 31;
    planes.channel[kBlue][n] = y + (u << 17);
    planes.channel[kGreen][n] = y - TruncQuotientHigh<kQuotientStep<3>>(u, uSign) -
                                TruncQuotientHigh<4 * kQuotientStep<5>>(v, vSign);
    planes.channel[kRed][n] = y + TruncQuotientHigh<8 * kQuotientStep<5>>(v, vSign);
  }
}

// Clamps every lane to 0 ... kMax.
template <typename V>
PACK_INLINE V Clamp(V v) {
  const V zero = {}, top = zero + kMax;
  const V low = v > zero ? v : zero;
  return low > top ? top : low;
}

// Where a channel's clamped value goes in a pixel: its bits under `keep`, shifted right by
// `shift`. The bits outside `keep` are its error.
template <typename V>
struct ChannelField {
  V keep;
  int shift;
};

// Serpentine error diffusion of row `r` of the three channels, every square at once, and the
// row's pixels packed into packed[r * 8 + column]. Rows 0, 2, 4, 6 run from column 0 to 7,
// rows 1, 3, 5, 7 back. Each pixel but those of column 7 passes its error on, in 16ths, to
// the pixel after it in its row (7) and to three pixels of the row below: in the order the
// row runs, 3 to the one below the pixel before, 5 below, 1 below the pixel after. The flat
// run of 9 rows that the shares are counted in folds two of them: the 3 of column 0 of a
// rightward row lands on column 7 of its own row (before that pixel is written), and from
// column 0 of a leftward row the share to the pixel after and the 1 land on pixels already
// written, as do the shares of row 7 (on a ninth row never shown). A pixel of the row below
// is given its three shares at once, when the last of them is known; the three channels go
// side by side, each its own chain of shares.
template <bool kRightward, bool kLastRow, typename V>
PACK_INLINE void DiffuseRow(BatchPlanes<V>& planes, int r, const ChannelField<V>* fields,
                            V* packed) {
  V after[3] = {}, gathered[3] = {}, next[3] = {}, folded[3] = {};
#pragma GCC unroll 8
  for (int step = 0; step < 8; ++step) {
    const int c = kRightward ? step : 7 - step;
    V pixel = {};
#pragma GCC unroll 3
    for (int ch = 0; ch < 3; ++ch) {
      V x = planes.channel[ch][r * 8 + c] + after[ch];
      if (kRightward && c == 7) x += folded[ch];
      const V v = Clamp(x);
      const V kept = v & fields[ch].keep;
      pixel |= kept >> fields[ch].shift;
      // Column 7 passes no error. 3, 5 and 7 times e by additions: no machine without
      // SSE4.1 multiplies 32-bit lanes.
      const V e = c == 7 ? V{} : v - kept;
      const V e2 = e + e, e3 = e2 + e, e4 = e2 + e2, e5 = e4 + e;
      after[ch] = (e4 + e3) >> 4;
      if (kLastRow) continue;
      const V behind = e3 >> 4;
      if (kRightward && c == 0) folded[ch] = behind;
      // The pixel below the one before has all its shares now.
      if (step > 0) {
        V& below = planes.channel[ch][(r + 1) * 8 + (kRightward ? c - 1 : c + 1)];
        below += gathered[ch] + behind;
      }
      gathered[ch] = next[ch] + (e5 >> 4);
      next[ch] = e >> 4;
    }
    packed[r * 8 + c] = pixel;
  }
  if (kLastRow) return;
  for (int ch = 0; ch < 3; ++ch)
    planes.channel[ch][(r + 1) * 8 + (kRightward ? 7 : 0)] += gathered[ch];
}

// Writes the packed row of each square of the batch that is to be painted (null: not): each
// eight squares transposed, lane c of rows[i] is column c of square i's row, stored at once.
template <typename V>
PACK_INLINE void WriteRow(const V* packed, uint16_t* const* squares, int count, int offset) {
  using Pixels = uint16_t __attribute__((vector_size(16)));
  constexpr int kEights = kLanesOf<V> / 8;
  Lanes rows[kEights][8];
  for (int c = 0; c < 8; ++c) {
    if constexpr (kEights == 1) {
      rows[0][c] = packed[c];
    } else {
      rows[0][c] = __builtin_shufflevector(packed[c], packed[c], 0, 1, 2, 3, 4, 5, 6, 7);
      rows[1][c] = __builtin_shufflevector(packed[c], packed[c], 8, 9, 10, 11, 12, 13, 14, 15);
    }
  }
  for (int i = 0; i < kEights; ++i) Transpose8(rows[i]);
  for (int lane = 0; lane < count; ++lane) {
    if (!squares[lane]) continue;
    const Pixels row = __builtin_convertvector(rows[lane / 8][lane % 8], Pixels);
    __builtin_memcpy(squares[lane] + offset, &row, sizeof row);
  }
}

// Converts the samples of the batch's `count` squares to colour and packs them into their
// places (null: not painted).
template <typename V>
PACK_INLINE void PackBatch(const BatchSamples<kLanesOf<V>>& samples, uint16_t* const* squares,
                           int count, int pitch, bool wide) {
  BatchPlanes<V> planes;
  ConvertColour(samples, planes);
  const V zero = {};
  // 5-6-5: red 11 ... 15, green 5 ... 10, blue 0 ... 4; 5-5-5: red 10 ... 14, green 5 ... 9.
  const ChannelField<V> fields[3] = {{zero + kKeep5, 19},
                                     {zero + (wide ? kKeep6 : kKeep5), wide ? 13 : 14},
                                     {zero + kKeep5, wide ? 8 : 9}};
  V packed[64];
  for (int r = 0; r < 6; r += 2) {
    DiffuseRow<true, false>(planes, r, fields, packed);
    DiffuseRow<false, false>(planes, r + 1, fields, packed);
  }
  DiffuseRow<true, false>(planes, 6, fields, packed);
  DiffuseRow<false, true>(planes, 7, fields, packed);
  for (int r = 0; r < 8; ++r) WriteRow(packed + r * 8, squares, count, r * pitch);
}

// Cloned for machines with wide vectors; the same result on every machine.
MEDIA_MACHINE_COPIES void PackSquares(const BatchSamples<8>& samples, uint16_t* const* squares,
                                      int count, int pitch, bool wide) {
  PackBatch<Lanes>(samples, squares, count, pitch, wide);
}

MEDIA_MACHINE_COPIES void PackSquares(const BatchSamples<16>& samples, uint16_t* const* squares,
                                      int count, int pitch, bool wide) {
  PackBatch<WideLanes>(samples, squares, count, pitch, wide);
}

// Asks for the rows of a square to be fetched for writing while the batch is decoded: the
// squares of a frame are scattered over a scene buffer that the caches rarely hold.
void PrefetchSquare(const uint16_t* square, int pitch) {
  for (int r = 0; r < 8; ++r) __builtin_prefetch(square + r * pitch, 1);
}

bool SquareFits(uint32_t position, int pitch, size_t imagePixels) {
  return static_cast<size_t>(position) + static_cast<size_t>(7 * pitch + 7) < imagePixels;
}

// Sixteen squares a batch on processors with AVX-512, whose copies hold sixteen lanes in a
// vector; eight on the others, which would take sixteen in parts and run out of registers.
// (The builds with only the copies for other processors take eight everywhere.)
bool WideBatches() {
#if defined(PANOPLAY_MEDIA_BASELINE) || defined(PANOPLAY_MEDIA_AVX2)
  return false;
#else
  static const bool wide = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512dq") &&
                           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512cd");
  return wide;
#endif
}

// The squares decoded, transformed and painted kSquares at a time, one a vector lane.
template <int kSquares>
DctBlocksStatus PaintSquares(DctBlockReader& reader, const QuantSteps& steps, bool wide,
                             uint16_t* image, size_t imagePixels, const uint32_t* positions,
                             int count, int pitch) {
  // Zeroed once: the transform clears what it reads, and the lanes of squares not decoded
  // stay 0.
  SquareBatch<kSquares> batch = {};
  BatchSamples<kSquares> samples;
  for (int first = 0; first < count; first += kSquares) {
    const int wanted = std::min(kSquares, count - first);
    uint16_t* squares[kSquares];
    for (int i = 0; i < wanted; ++i) {
      const uint32_t position = positions[first + i];
      squares[i] = SquareFits(position, pitch, imagePixels) ? image + position : nullptr;
      if (squares[i]) PrefetchSquare(squares[i], pitch);
    }
    const int decoded = reader.DecodeByteSquares(wanted, steps, batch);
    TransformSquareBatch(batch, samples);
    PackSquares(samples, squares, decoded, pitch, wide);
    if (decoded < wanted) return DctBlocksStatus::Damaged;
  }
  return DctBlocksStatus::Complete;
}

}  // namespace

DctBlocksStatus DecodeDctBlocks(uint16_t* image, size_t imagePixels, const uint32_t* positions,
                                int count, int pitch, const uint8_t* payload, size_t payloadLength,
                                int32_t quality, int pixelBits) {
  if (count <= 0) return DctBlocksStatus::Complete;
  // A copy with room to read past the end, so that the decoder checks the streams' ends
  // once a block instead of on every read.
  std::vector<uint8_t> padded(payloadLength + kDctPayloadPadding);
  std::copy(payload, payload + payloadLength, padded.begin());
  DctBlocksDecoder decoder;
  return decoder.DecodePadded(image, imagePixels, positions, count, pitch, padded.data(),
                              payloadLength, quality, pixelBits);
}

const QuantSteps& DctBlocksDecoder::StepsFor(int32_t quality) {
  if (!haveSteps_ || quality != stepsQuality_) {
    steps_ = MakeScaledQuantTables(quality);
    stepsQuality_ = quality;
    haveSteps_ = true;
  }
  return steps_;
}

DctBlocksStatus DctBlocksDecoder::DecodePadded(uint16_t* image, size_t imagePixels,
                                               const uint32_t* positions, int count, int pitch,
                                               const uint8_t* payload, size_t payloadLength,
                                               int32_t quality, int pixelBits) {
  if (count <= 0) return DctBlocksStatus::Complete;
  DctPayload streams;
  if (!ParseDctPayload(payload, payloadLength, streams)) return DctBlocksStatus::Damaged;
  HuffmanDecoder::SymbolReader symbols;
  if (!huffman_.Begin(streams.huffman, streams.huffmanLength, symbols))
    return DctBlocksStatus::Damaged;
  DctBlockReader reader(symbols, streams.symbolCount, streams);
  const QuantSteps& steps = StepsFor(quality);
  const bool wide = pixelBits == 16;
  return WideBatches()
             ? PaintSquares<16>(reader, steps, wide, image, imagePixels, positions, count, pitch)
             : PaintSquares<8>(reader, steps, wide, image, imagePixels, positions, count, pitch);
}

}  // namespace media
