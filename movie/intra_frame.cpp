/*
 * Rebuilds a 5-6-5 picture from an intra payload. DecodeIntraPayload checks the lengths, expands
 * the Huffman block into symbols and has BlockDecoder produce six sample blocks for a macroblock,
 * which StoreMacroblock merges into pixels. BlockDecoder takes the value bits of its symbols from
 * MsbBitReader; the positions in both streams and the DC predictor carry over from block to block,
 * so blocks can only be decoded in sequence.
 */
#include "movie/intra_frame.h"

#include <cstddef>
#include <cstring>

#include "media/dct_tables.h"
#include "movie/movie_huffman.h"

namespace movie {

namespace {

// Symbols an intra frame may declare: six blocks of 64 for every macroblock of the largest
// picture a track accepts, plus one symbol each for the DC.
constexpr uint32_t MaxIntraSymbols = 2048 * 2048 / 256 * 6 * 65;

uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The coefficient bits, most significant first; zeros past the end.
class MsbBitReader {
 public:
  MsbBitReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  // Needs n below 32. Bytes enter at the bottom of buffer_; bits already used are not cleared but
  // masked off here, and drift out at the top.
  uint32_t Read(int n) {
    if (n == 0) return 0;
    while (count_ < n) {
      buffer_ = buffer_ << 8 | (next_ < length_ ? data_[next_] : 0);
      ++next_;
      count_ += 8;
    }
    count_ -= n;
    return static_cast<uint32_t>(buffer_ >> count_) & ((1u << n) - 1);
  }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t next_ = 0;
  uint64_t buffer_ = 0;
  int count_ = 0;
};

// The value of an n-bit field as the DCT coding extends it.
int32_t Extend(uint32_t bits, int n) {
  // A clear top bit marks a negative value: 010 with n = 3 is 2 - 8 + 1 = -5.
  if (n > 0 && (bits >> (n - 1) & 1) == 0) return static_cast<int32_t>(bits) - (1 << n) + 1;
  return static_cast<int32_t>(bits);
}

// The product wraps to 32 bits before the shift, and the shift rounds down: 100 times 92682 gives
// 141, -100 gives -142.
int32_t MultiplyFixed(int32_t x, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(k)) >> 16;
}

class BlockDecoder {
 public:
  BlockDecoder(const uint8_t* symbols, size_t count, MsbBitReader& bits)
      : symbols_(symbols), count_(count), bits_(bits) {}

  // Decodes one block's coefficients, dequantised, in natural order; false when the
  // symbols run out or a run passes the block's end.
  bool Decode(int32_t* block) {
    std::array<int16_t, 64> zigzag{};
    int symbol;
    if (!NextSymbol(symbol)) return false;
    const int dcBits = symbol & 15;
    // The sum wraps to 16 bits and serves the next block as its base, whether that block is luma
    // or chroma.
    predictor_ = static_cast<int16_t>(predictor_ + Extend(bits_.Read(dcBits), dcBits));
    zigzag[0] = predictor_;
    // k is the zigzag position of the next value: from 1, the symbol 0xF0 moves it to 17 and 0x43
    // then to 21, where a 3-bit value is stored.
    for (int k = 1; k < 64;) {
      if (!NextSymbol(symbol)) return false;
      if (symbol == 0x00) break;
      if (symbol == 0xF0) {
        k += 16;
        continue;
      }
      k += symbol >> 4;
      // Keeps the store below inside the 64 entries when a damaged run is too long.
      if (k > 63) return false;
      const int n = symbol & 15;
      zigzag[static_cast<size_t>(k++)] = static_cast<int16_t>(Extend(bits_.Read(n), n));
    }
    const auto& quant = IntraQuant();
    for (size_t k = 0; k < 64; ++k) {
      const uint8_t at = media::kZigZag[k];
      block[at] = zigzag[k] * quant[at];
    }
    // Works in place, so the caller receives samples in block, no longer coefficients.
    InverseTransformBlock(block);
    return true;
  }

 private:
  bool NextSymbol(int& symbol) {
    if (index_ >= count_) return false;
    symbol = symbols_[index_++];
    return true;
  }

  const uint8_t* symbols_;
  size_t count_;
  size_t index_ = 0;
  MsbBitReader& bits_;
  int16_t predictor_ = 0;
};

// Adding 8192, half the divisor, rounds to the nearest step: a product of 41000 gives 3, where
// plain division would give 2.
std::array<int32_t, 64> MakeIntraQuant() {
  std::array<int32_t, 64> quant{};
  for (size_t i = 0; i < 64; ++i)
    quant[i] = (media::kBaseLumaQuant[i] * media::kAanScale[i] + 8192) / 16384;
  return quant;
}

// picture points at the macroblock's top left pixel and width is the whole picture's row length.
// The pixel at x = 9, y = 3 takes sample 25 of luma block 1 and chroma sample 1 * 8 + 4 = 12,
// shared with its 2 x 2 group.
void StoreMacroblock(const int32_t (&blocks)[6][64], uint16_t* picture, int width) {
  for (int y = 0; y < 16; ++y) {
    uint16_t* row = picture + static_cast<ptrdiff_t>(y) * width;
    for (int x = 0; x < 16; ++x) {
      const int32_t* luma = blocks[(y >> 3) * 2 + (x >> 3)];
      const int chroma = (y >> 1) * 8 + (x >> 1);
      row[x] = IntraPixel(luma[(y & 7) * 8 + (x & 7)], blocks[4][chroma], blocks[5][chroma]);
    }
  }
}

}  // namespace

const std::array<int32_t, 64>& IntraQuant() {
  // Built on the first call; the language runs this initialisation once even if several threads
  // arrive together.
  static const std::array<int32_t, 64> quant = MakeIntraQuant();
  return quant;
}

void InverseTransform1D(int32_t* x, int s) {
  constexpr int32_t K1 = 92682, K2 = 121095, K3 = 70936, K4 = 171254;
  // All eight inputs are read before the outputs overwrite them.
  const int32_t x0 = x[0], x1 = x[s], x2 = x[2 * s], x3 = x[3 * s], x4 = x[4 * s], x5 = x[5 * s],
                x6 = x[6 * s], x7 = x[7 * s];
  // Even inputs form e0...e3, odd ones o4...o7, and the outputs are their sums and differences.
  // With x0 alone set, all eight outputs equal x0.
  const int32_t t10 = x0 + x4, t11 = x0 - x4, t13 = x2 + x6;
  const int32_t t12 = MultiplyFixed(x2 - x6, K1) - t13;
  const int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  const int32_t z13 = x5 + x3, z10 = x5 - x3, z11 = x1 + x7, z12 = x1 - x7;
  const int32_t o7 = z11 + z13;
  const int32_t z5 = MultiplyFixed(z12 + z10, K2);
  const int32_t o6 = MultiplyFixed(x3 - x5, K4) + z5 - o7;
  const int32_t o5 = MultiplyFixed(z11 - z13, K1) - o6;
  const int32_t o4 = MultiplyFixed(z12, K3) - z5 + o5;
  x[0] = e0 + o7;
  x[7 * s] = e0 - o7;
  x[s] = e1 + o6;
  x[6 * s] = e1 - o6;
  x[2 * s] = e2 + o5;
  x[5 * s] = e2 - o5;
  x[4 * s] = e3 + o4;
  x[3 * s] = e3 - o4;
}

void InverseTransformBlock(int32_t* block) {
  for (int c = 0; c < 8; ++c) InverseTransform1D(block + c, 8);
  for (int r = 0; r < 8; ++r) {
    int32_t* row = block + r * 8;
    InverseTransform1D(row, 1);
    // A block whose only coefficient is a DC of 640 is 640 everywhere after both passes, and 10
    // after this shift.
    for (int c = 0; c < 8; ++c) row[c] >>= 6;
  }
}

// Zero inputs give y = 128 and the word 16 + 0x8000 + 0x400 = 0x8410. The fields are added without
// clamping, so a blue sum of 256 becomes 32, which is the lowest green bit.
uint16_t IntraPixel(int32_t luma, int32_t u, int32_t v) {
  const int32_t y = luma + 128;
  const int32_t word =
      ((y + 2 * u) >> 3) + (((y + v) & 0xF8) << 8) + (((y - ((u + v) >> 1)) & 0x1FFC) << 3);
  return static_cast<uint16_t>(word);
}

bool DecodeIntraPayload(const uint8_t* payload, size_t length, uint16_t* picture, int width,
                        int height, std::vector<uint8_t>& symbols) {
  if (length < 4) return false;
  const uint32_t bitsLength = ReadU32(payload);
  // Subtracting from length keeps a huge bitsLength from overflowing the test. The 8 bytes are the
  // two words behind the bits: with length 20 and bitsLength 5, 15 bytes remain and the Huffman
  // block starts at 17.
  if (bitsLength > length - 4 || length - 4 - bitsLength < 8) return false;
  const uint8_t* bits = payload + 4;
  const uint32_t symbolCount = ReadU32(bits + bitsLength + 4);
  // Tested before the resize, so that a damaged count cannot claim gigabytes.
  if (symbolCount > MaxIntraSymbols) return false;
  const size_t huffmanStart = 12 + static_cast<size_t>(bitsLength);
  symbols.resize(symbolCount);
  const long expanded = ExpandMovieHuffman(payload + huffmanStart, length - huffmanStart,
                                           symbols.data(), symbols.size());
  if (expanded < 0) return false;
  MsbBitReader reader(bits, bitsLength);
  // The limit is the number of symbols really expanded, since the working memory may still hold an
  // earlier frame's symbols behind them.
  BlockDecoder decoder(symbols.data(), static_cast<size_t>(expanded), reader);
  int32_t blocks[6][64];
  for (int y = 0; y < height; y += 16) {
    for (int x = 0; x < width; x += 16) {
      for (auto& block : blocks)
        if (!decoder.Decode(block)) return false;
      StoreMacroblock(blocks, picture + static_cast<ptrdiff_t>(y) * width + x, width);
    }
  }
  return true;
}

}  // namespace movie
