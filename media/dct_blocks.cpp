#include "media/dct_blocks.h"

#include <algorithm>
#include <array>

#include "media/colour_planes.h"
#include "media/dct_payload.h"
#include "media/dct_quant.h"
#include "media/huffman_decoder.h"
#include "media/inverse_transform.h"

namespace media {

namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr int32_t kMax = 0xFF0000;
constexpr int32_t kKeep5 = 0xF80000, kKeep6 = 0xFC0000;
// Squares decoded and transformed together.
constexpr int kSquaresAtOnce = 8;

// One square's colour: 8 rows of 8 values a channel and a ninth row that takes what row 7
// passes down, which is never shown (16.16 fixed point).
struct SquarePlanes {
  std::array<int32_t, 72> channel[3];
};

// Reads the coefficients with a step of 1, so that each one is its coded value.
void SetUnitSteps(ComponentBlock* blocks, int count) {
  for (int i = 0; i < count; ++i) blocks[i].steps.fill(1);
}

// Keeps the low 8 bits of each coded value as a signed byte, then multiplies it by the
// decoder's step at its place.
void DequantiseBytes(ComponentBlock& block, const std::array<int32_t, 64>& steps) {
  for (int j = 0; j < 64; ++j) {
    const int8_t coded = static_cast<int8_t>(static_cast<uint8_t>(block.coefficients[j]));
    block.coefficients[j] = coded * steps[j];
  }
}

// The square's samples at (row, column) from the transformed diagonals of the planes:
// element [t][r] is row r, column t - r (see strip_diagonals.h); the square starts at
// column x.
int32_t Sample(const int32_t* diagonals, int x, int row, int column) {
  return diagonals[(x + row + column) * 8 + row];
}

void ConvertColour(ColourPlanes& transformed, int x, SquarePlanes& planes) {
  const int32_t* luma = transformed.Diagonals(0);
  const int32_t* first = transformed.Diagonals(1);
  const int32_t* second = transformed.Diagonals(2);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const int32_t y = Sample(luma, x, r, c) + 128;
      const int32_t u = Sample(first, x, r, c), v = Sample(second, x, r, c);
      const int n = r * 8 + c;
      // Times 65536: the shift into 16.16 of values that may be negative.
      planes.channel[kBlue][n] = (y + 2 * u) * 65536;
      planes.channel[kGreen][n] = (y - u / 3 - 8 * v / 10) * 65536;
      planes.channel[kRed][n] = (y + 16 * v / 10) * 65536;
    }
}

uint16_t PackPixel(int32_t blue, int32_t green, int32_t red, bool wide) {
  if (wide) return static_cast<uint16_t>((red >> 19) << 11 | (green >> 18) << 5 | (blue >> 19));
  return static_cast<uint16_t>((red >> 19) << 10 | (green >> 19) << 5 | (blue >> 19));
}

// Where a pixel's error goes, as offsets in the flat run of values, with weights in 16ths.
struct Share {
  int offset;
  int32_t weight;
};
// Rows 0, 2, 4, 6 run left to right, rows 1, 3, 5, 7 right to left. An offset that crosses
// the left edge lands on column 7 of a row (of the same row for +7 from column 0).
constexpr std::array<Share, 4> kRightwardShares = {{{1, 7}, {7, 3}, {8, 5}, {9, 1}}};
constexpr std::array<Share, 4> kLeftwardShares = {{{-1, 7}, {7, 1}, {8, 5}, {9, 3}}};

// Clamps, packs and writes the square's pixels with serpentine error diffusion. Column 7
// passes no error on in either direction.
void PackSquare(SquarePlanes& planes, uint16_t* out, int pitch, bool wide) {
  const int32_t keep[3] = {kKeep5, wide ? kKeep6 : kKeep5, kKeep5};
  for (int r = 0; r < 8; ++r) {
    const bool rightward = r % 2 == 0;
    const std::array<Share, 4>& shares = rightward ? kRightwardShares : kLeftwardShares;
    for (int step = 0; step < 8; ++step) {
      const int column = rightward ? step : 7 - step;
      const int n = r * 8 + column;
      int32_t value[3];
      for (int ch = 0; ch < 3; ++ch) {
        value[ch] = std::clamp(planes.channel[ch][n], 0, kMax);
        planes.channel[ch][n] = value[ch];
      }
      out[r * pitch + column] = PackPixel(value[kBlue], value[kGreen], value[kRed], wide);
      if (column == 7) continue;
      for (int ch = 0; ch < 3; ++ch) {
        const int32_t error = value[ch] - (value[ch] & keep[ch]);
        for (const Share& share : shares)
          planes.channel[ch][n + share.offset] += (error * share.weight) >> 4;
      }
    }
  }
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
  ColourPlanes transformed(8 * kSquaresAtOnce);
  SquarePlanes planes{};
  for (int first = 0; first < count; first += kSquaresAtOnce) {
    const int wanted = std::min(kSquaresAtOnce, count - first);
    const int decoded = reader.DecodeComponents(3 * wanted, blocks) / 3;
    for (int i = 0; i < decoded; ++i) {
      DequantiseBytes(blocks[3 * i], steps.luma);
      DequantiseBytes(blocks[3 * i + 1], steps.chroma);
      DequantiseBytes(blocks[3 * i + 2], steps.chroma);
    }
    TransformPixelBlocks(blocks, decoded, transformed, 0);
    for (int i = 0; i < decoded; ++i) {
      const uint32_t position = positions[first + i];
      if (!SquareFits(position, pitch, imagePixels)) continue;
      ConvertColour(transformed, 8 * i, planes);
      PackSquare(planes, image + position, pitch, wide);
    }
    if (decoded < wanted) return DctBlocksStatus::Damaged;
  }
  return DctBlocksStatus::Complete;
}

}  // namespace media
