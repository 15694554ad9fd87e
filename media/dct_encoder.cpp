#include "media/dct_encoder.h"

#include <cmath>

#include "media/bit_writer.h"
#include "media/dct_quant.h"
#include "media/dct_tables.h"
#include "media/forward_transform.h"
#include "media/huffman_encoder.h"

namespace media {

namespace {

// The symbols and the two bit streams as they are produced.
struct BlockStreams {
  std::vector<uint8_t> symbols;
  BitWriter acBits;
  BitWriter dc;
};

// JFIF RGB to Y, Cb, Cr, all three centred on 0.
void SplitBlock(const uint8_t* rgb, int width, int x, float* luma, float* cb, float* cr) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const uint8_t* p = rgb + (static_cast<size_t>(r) * width + x + c) * 3;
      const float red = p[0], green = p[1], blue = p[2];
      const int i = r * 8 + c;
      luma[i] = 0.299f * red + 0.587f * green + 0.114f * blue - 128.0f;
      cb[i] = -0.168736f * red - 0.331264f * green + 0.5f * blue;
      cr[i] = 0.5f * red - 0.418688f * green - 0.081312f * blue;
    }
}

// The animation frames' colour model (see dct_blocks.h), inverted: Y = 0.3 R + 0.6 G + 0.1 B,
// u = (B - Y) / 2, v = (R - Y) / 1.6; luma centred on 0.
void SplitSquare(const uint8_t* rgb, float* luma, float* u, float* v) {
  for (int i = 0; i < 64; ++i) {
    const float red = rgb[i * 3], green = rgb[i * 3 + 1], blue = rgb[i * 3 + 2];
    const float y = 0.3f * red + 0.6f * green + 0.1f * blue;
    luma[i] = y - 128.0f;
    u[i] = (blue - y) / 2.0f;
    v[i] = (red - y) / 1.6f;
  }
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) {
  return v < low ? low : (v > high ? high : v);
}

// Bits needed for |v| (JPEG's size category).
int SizeOf(int32_t v) {
  uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v);
  int size = 0;
  while (magnitude) {
    ++size;
    magnitude >>= 1;
  }
  return size;
}

// Codes one component block; AC values are clamped to -acLimit ... acLimit.
void EncodeComponent(const float* samples, const std::array<int32_t, 64>& steps, int32_t acLimit,
                     BlockStreams& out) {
  float coefficients[64];
  ForwardTransform(samples, coefficients);
  int32_t coded[64];
  for (int k = 0; k < 64; ++k) {
    const int position = kZigZag[k];
    coded[k] = static_cast<int32_t>(std::lround(coefficients[position] / steps[position]));
  }
  out.dc.PutField(static_cast<uint8_t>(static_cast<int8_t>(Clamp(coded[0], -128, 127))), 8);
  int last = 63;
  while (last > 0 && coded[last] == 0) --last;
  int run = 0;
  for (int k = 1; k <= last; ++k) {
    const int32_t value = Clamp(coded[k], -acLimit, acLimit);
    if (value == 0) {
      ++run;
      continue;
    }
    for (; run >= 16; run -= 16) out.symbols.push_back(0xF0);
    const int size = SizeOf(value);
    out.symbols.push_back(static_cast<uint8_t>(run << 4 | size));
    out.acBits.PutField(static_cast<uint32_t>(value > 0 ? value : value + (1 << size) - 1), size);
    run = 0;
  }
  // A block whose last coefficient is coded needs no end-of-block symbol.
  if (last < 63) out.symbols.push_back(0x00);
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The payload of the symbols and the two bit streams.
std::vector<uint8_t> AssemblePayload(const BlockStreams& streams) {
  const std::vector<uint8_t> huffman =
      EncodeHuffmanBlock(streams.symbols.data(), streams.symbols.size());
  std::vector<uint8_t> payload;
  PutLe32(payload, static_cast<uint32_t>(huffman.size()));
  PutLe32(payload, static_cast<uint32_t>(streams.symbols.size()));
  Append(payload, huffman);
  PutLe32(payload, static_cast<uint32_t>(streams.acBits.bytes().size()));
  Append(payload, streams.acBits.bytes());
  // The field before the DC stream is not read back; it holds the DC stream's length.
  PutLe32(payload, static_cast<uint32_t>(streams.dc.bytes().size()));
  Append(payload, streams.dc.bytes());
  return payload;
}

// The largest AC value each coding keeps: 15 bits in a whole image, a signed byte in an
// animation frame.
constexpr int32_t kImageAcLimit = 32767, kSquareAcLimit = 127;

}  // namespace

std::vector<uint8_t> EncodeDctImage(const uint8_t* rgb, DctLayout layout, int32_t quality,
                                    const EncodeProgress& progress) {
  const QuantSteps steps = MakeQuantSteps(quality);
  const int width = LayoutWidth(layout), strips = LayoutHeight(layout) / 8;
  BlockStreams streams;
  for (int strip = 0; strip < strips; ++strip) {
    const uint8_t* rows = rgb + static_cast<size_t>(strip) * 8 * width * 3;
    for (int x = 0; x < width; x += 8) {
      float luma[64], cb[64], cr[64];
      SplitBlock(rows, width, x, luma, cb, cr);
      EncodeComponent(luma, steps.luma, kImageAcLimit, streams);
      EncodeComponent(cb, steps.chroma, kImageAcLimit, streams);
      EncodeComponent(cr, steps.chroma, kImageAcLimit, streams);
    }
    if (progress) progress(strip + 1, strips);
  }
  return AssemblePayload(streams);
}

std::vector<uint8_t> EncodeDctBlocks(const std::vector<RgbSquare>& squares, int32_t quality) {
  const QuantSteps steps = MakeQuantSteps(quality);
  BlockStreams streams;
  for (const RgbSquare& square : squares) {
    float luma[64], u[64], v[64];
    SplitSquare(square.data(), luma, u, v);
    EncodeComponent(luma, steps.luma, kSquareAcLimit, streams);
    EncodeComponent(u, steps.chroma, kSquareAcLimit, streams);
    EncodeComponent(v, steps.chroma, kSquareAcLimit, streams);
  }
  return AssemblePayload(streams);
}

}  // namespace media
