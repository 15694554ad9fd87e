#include "media/dct_blocks.h"

#include <algorithm>
#include <array>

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
// Squares decoded and transformed together.
constexpr int kSquaresAtOnce = 8;

// The colour of the squares of one batch: lane i of each value is square i, 8 rows of 8
// values a channel (16.16 fixed point).
struct BatchPlanes {
  Lanes channel[3][64];
};

#define PACK_INLINE inline __attribute__((always_inline))

// Reads the coefficients with a step of 1, so that each one is its coded value.
void SetUnitSteps(ComponentBlock* blocks, int count) {
  for (int i = 0; i < count; ++i) blocks[i].steps.fill(1);
}

// Keeps the low 8 bits of each coded value as a signed byte, then multiplies it by the
// decoder's step at its place.
PACK_INLINE void DequantiseBytes(ComponentBlock& block, const std::array<int32_t, 64>& steps) {
  for (int j = 0; j < 64; j += 8) {
    const Lanes coded = LoadLanes(block.coefficients + j);
    StoreLanes(block.coefficients + j, ((coded << 24) >> 24) * LoadLanes(steps.data() + j));
  }
}

// Dequantises the `count` squares of `blocks` (luma, first chroma, second chroma each).
// Cloned for machines with wide vectors.
MEDIA_MACHINE_COPIES void DequantiseSquares(ComponentBlock* blocks, int count,
                                            const QuantSteps& steps) {
  for (int i = 0; i < count; ++i) {
    DequantiseBytes(blocks[3 * i], steps.luma);
    DequantiseBytes(blocks[3 * i + 1], steps.chroma);
    DequantiseBytes(blocks[3 * i + 2], steps.chroma);
  }
}

// trunc(x / d) for the values |x| <= 1024 that the colour model divides, as a product and a
// shift: m = 65536 / d rounded up overshoots by less than the distance from x / d to the
// next integer, so the product floors to floor(x / d) for x >= 0 and to one below trunc(x / d)
// for x < 0 (where it is never an exact integer), which x >> 31 = -1 puts back.
template <int32_t kDivisor, typename T>
PACK_INLINE constexpr T TruncDivide(T x) {
  constexpr int32_t kStep = (65536 + kDivisor - 1) / kDivisor;
  return ((x * kStep) >> 16) - (x >> 31);
}
constexpr bool DividesAsPlainDivision(int32_t limit) {
  for (int32_t x = -limit; x <= limit; ++x)
    if (TruncDivide<3>(x) != x / 3 || TruncDivide<5>(x) != x / 5) return false;
  return true;
}
static_assert(DividesAsPlainDivision(1024));

// Row r, column c of the batch's squares, one lane a square, from their column vectors:
// samples[lane].component[k][c * 8 + r] becomes yuv[k][r * 8 + c][lane]. Lanes past `count`
// keep what they held.
PACK_INLINE void GatherBatch(const SquareSamples* samples, Lanes (*yuv)[64]) {
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 8; ++c) {
      Lanes m[kSquaresAtOnce];
      for (int lane = 0; lane < kSquaresAtOnce; ++lane)
        m[lane] = LoadLanes(samples[lane].component[k] + c * 8);
      Transpose8(m);
      for (int r = 0; r < 8; ++r) yuv[k][r * 8 + c] = m[r];
    }
}

// The batch's samples into 16.16 fixed point (times 65536: the shift of values that may be
// negative), blue, green and red.
PACK_INLINE void ConvertColour(const SquareSamples* samples, BatchPlanes& planes) {
  Lanes yuv[3][64];
  GatherBatch(samples, yuv);
  for (int n = 0; n < 64; ++n) {
    const Lanes y = yuv[0][n] + 128, u = yuv[1][n], v = yuv[2][n];
    planes.channel[kBlue][n] = (y + u * 2) * 65536;
    planes.channel[kGreen][n] = (y - TruncDivide<3>(u) - TruncDivide<5>(v * 4)) * 65536;
    planes.channel[kRed][n] = (y + TruncDivide<5>(v * 8)) * 65536;
  }
}

// Clamps every lane to 0 ... kMax.
PACK_INLINE Lanes Clamp(Lanes v) {
  const Lanes zero = {}, top = zero + kMax;
  v = v > zero ? v : zero;
  return v < top ? v : top;
}

// Where a channel's clamped value goes in a pixel: its top bits (the value shifted right by
// `drop`) shifted left by `place`; `keep` masks the bits that make it.
struct ChannelField {
  Lanes keep;
  int drop, place;
};

// Serpentine error diffusion: rows 0, 2, 4, 6 run from column 0 to 7, rows 1, 3, 5, 7 back.
// Each pixel but those of column 7 passes its error on, in 16ths, to the pixel after it in
// its row (7) and to three pixels of the row below: for a rightward row 3 below-left,
// 5 below, 1 below-right; for a leftward row 1 below-left, 5 below, 3 below-right. The flat
// run of 9 rows that the shares are counted in folds two of them: the below-left share of
// column 0 of a rightward row lands on column 7 of its own row (before that pixel is
// written), and from column 0 of a leftward row the share to the pixel after and the
// below-left one land on pixels already written, as do the shares of row 7 (on a ninth row
// never shown). Errors stay in their channel, so each channel is diffused on its own: row
// `r` of `plane` (every square) is clamped and its field or-ed into packed[r * 8 + column].
template <bool kRightward>
PACK_INLINE void DiffuseRow(const Lanes* plane, int r, const ChannelField& field, Lanes* below,
                            Lanes* packed) {
  Lanes row[8];
  for (int c = 0; c < 8; ++c) {
    row[c] = plane[r * 8 + c] + below[c];
    below[c] = Lanes{};
  }
  Lanes after = {};  // share for the next pixel of the row
  for (int step = 0; step < 8; ++step) {
    const int c = kRightward ? step : 7 - step;
    const Lanes v = Clamp(row[c] + after);
    packed[r * 8 + c] |= (v >> field.drop) << field.place;
    if (c == 7) {
      after = Lanes{};
      continue;
    }
    const Lanes e = v - (v & field.keep);
    // 7, 5 and 3 times e by shifts: no machine without SSE4.1 multiplies 32-bit lanes.
    const Lanes e3 = (e << 1) + e;
    after = ((e << 3) - e) >> 4;
    below[c] += ((e << 2) + e) >> 4;
    if (kRightward) {
      below[c + 1] += e >> 4;
      if (c == 0) {
        row[7] += e3 >> 4;
      } else {
        below[c - 1] += e3 >> 4;
      }
    } else {
      below[c + 1] += e3 >> 4;
      if (c > 0) below[c - 1] += e >> 4;
    }
  }
}

// Writes the packed row of each square of the batch that is to be painted (null: not):
// transposed, lane c of packed[lane] is column c of that square's row, stored at once.
PACK_INLINE void WriteRow(Lanes* packed, uint16_t* const* squares, int count, int offset) {
  using Pixels = uint16_t __attribute__((vector_size(16)));
  Transpose8(packed);
  for (int lane = 0; lane < count; ++lane) {
    if (!squares[lane]) continue;
    const Pixels row = __builtin_convertvector(packed[lane], Pixels);
    __builtin_memcpy(squares[lane] + offset, &row, sizeof row);
  }
}

// Converts the transformed samples of the batch's `count` squares to colour and packs them
// into their places (null: not painted). Cloned for machines with wide vectors; the same
// result on every machine.
MEDIA_MACHINE_COPIES void PackSquares(const SquareSamples* samples, uint16_t* const* squares,
                                      int count, int pitch, bool wide) {
  BatchPlanes planes;
  ConvertColour(samples, planes);
  const Lanes zero = {};
  // 5-6-5: red 11 ... 15, green 5 ... 10, blue 0 ... 4; 5-5-5: red 10 ... 14, green 5 ... 9.
  const ChannelField fields[3] = {{zero + kKeep5, 19, 0},
                                  {zero + (wide ? kKeep6 : kKeep5), wide ? 18 : 19, 5},
                                  {zero + kKeep5, 19, wide ? 11 : 10}};
  Lanes packed[64] = {};
  for (int ch = 0; ch < 3; ++ch) {
    Lanes below[8] = {};  // shares for the next row
    for (int r = 0; r < 8; r += 2) {
      DiffuseRow<true>(planes.channel[ch], r, fields[ch], below, packed);
      DiffuseRow<false>(planes.channel[ch], r + 1, fields[ch], below, packed);
    }
  }
  for (int r = 0; r < 8; ++r) WriteRow(packed + r * 8, squares, count, r * pitch);
}

// Asks for the rows of a square to be fetched for writing while the batch is decoded: the
// squares of a frame are scattered over a scene buffer that the caches rarely hold.
void PrefetchSquare(const uint16_t* square, int pitch) {
  for (int r = 0; r < 8; ++r) __builtin_prefetch(square + r * pitch, 1);
}

bool SquareFits(uint32_t position, int pitch, size_t imagePixels) {
  return static_cast<size_t>(position) + static_cast<size_t>(7 * pitch + 7) < imagePixels;
}

}  // namespace

DctBlocksStatus DecodeDctBlocks(uint16_t* image, size_t imagePixels, const uint32_t* positions,
                                int count, int pitch, const uint8_t* payload, size_t payloadLength,
                                int32_t quality, int pixelBits) {
  if (count <= 0) return DctBlocksStatus::Complete;
  DctPayload streams;
  if (!ParseDctPayload(payload, payloadLength, streams)) return DctBlocksStatus::Damaged;
  HuffmanDecoder huffman;
  HuffmanDecoder::SymbolReader symbols;
  if (!huffman.Begin(streams.huffman, streams.huffmanLength, symbols))
    return DctBlocksStatus::Damaged;
  DctBlockReader reader(symbols, streams.symbolCount, streams);

  const QuantSteps steps = MakeScaledQuantTables(quality);
  const bool wide = pixelBits == 16;
  ComponentBlock blocks[3 * kSquaresAtOnce] = {};
  SetUnitSteps(blocks, 3 * kSquaresAtOnce);
  // Zeroed once, so that the lanes of squares not decoded hold defined values.
  SquareSamples samples[kSquaresAtOnce] = {};
  for (int first = 0; first < count; first += kSquaresAtOnce) {
    const int wanted = std::min(kSquaresAtOnce, count - first);
    uint16_t* squares[kSquaresAtOnce];
    for (int i = 0; i < wanted; ++i) {
      const uint32_t position = positions[first + i];
      squares[i] = SquareFits(position, pitch, imagePixels) ? image + position : nullptr;
      if (squares[i]) PrefetchSquare(squares[i], pitch);
    }
    const int decoded = reader.DecodeComponents(3 * wanted, blocks) / 3;
    DequantiseSquares(blocks, decoded, steps);
    TransformSquares(blocks, decoded, samples);
    PackSquares(samples, squares, decoded, pitch, wide);
    if (decoded < wanted) return DctBlocksStatus::Damaged;
  }
  return DctBlocksStatus::Complete;
}

}  // namespace media
