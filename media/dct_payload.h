#pragma once
// The coded data of a sequence of 8 x 8 pixel blocks (`DctPayload`), and the reader that
// turns it back into component blocks of coefficients. Layout:
//   0       4  L, length of the Huffman block
//   4       4  D, number of symbol bytes the Huffman block decodes to
//   8       L  Huffman block (symbols: JPEG baseline run/size bytes)
//   8+L     4  C, length of the AC-bits stream
//   12+L    C  AC-bits stream
//   12+L+C  4  not interpreted (writers store the DC stream's length)
//   16+L+C  .. DC stream (one signed byte, 8 bits, per component block)

#include <array>
#include <cstddef>
#include <cstdint>

#include "media/bit_reader.h"
#include "media/dct_quant.h"
#include "media/huffman_decoder.h"

namespace media {

// Readable bytes that DctBlockReader::DecodeByteSquares needs past the end of a payload.
constexpr size_t kDctPayloadPadding = 512;

struct DctPayload {
  const uint8_t* huffman = nullptr;
  size_t huffmanLength = 0;
  uint32_t symbolCount = 0;  // D as declared
  const uint8_t* acBits = nullptr;
  size_t acBitsLength = 0;
  const uint8_t* dc = nullptr;
  size_t dcLength = 0;
};

// Finds the three streams in `bytes`. Lengths that reach past the end are cut to what is
// there (a stream that would start past the end is empty). False when the 8-byte head is
// missing.
bool ParseDctPayload(const uint8_t* bytes, size_t length, DctPayload& payload);

// One component block as it is decoded: the coefficients and the steps its coded values are
// multiplied by, side by side so that the decoding loop reaches both from one address.
struct ComponentBlock {
  alignas(32) int32_t coefficients[64];  // natural order
  std::array<int32_t, 64> steps;         // zig-zag order
};

// Up to kLanes squares' coefficients side by side (8 or 16, the lanes of a vector), for the
// transforms that work on all of them at once: lane i of coefficients[k][n] is component k
// (luma, first chroma, second chroma) of square i at natural position n.
template <int kLanes>
struct SquareBatch {
  static constexpr int kSquares = kLanes;
  alignas(64) int32_t coefficients[3][64][kSquares];
  // Per component, the furthest zig-zag position coded in any square since it was last 0
  // (the coefficients past it are 0).
  int reach[3];
};

// Reads component blocks from the Huffman-coded symbols and the two bit streams.
class DctBlockReader {
 public:
  // `symbols` is positioned at the first code (HuffmanDecoder::Begin); at most
  // `symbolLimit` symbols are read.
  DctBlockReader(const HuffmanDecoder::SymbolReader& symbols, uint32_t symbolLimit,
                 const DctPayload& payload)
      : symbols_(symbols),
        symbolsLeft_(symbolLimit),
        acBits_(payload.acBits, payload.acBitsLength),
        dc_(payload.dc),
        dcLength_(payload.dcLength) {}

  // Decodes the next `count` component blocks into blocks[0 ... count) (coefficients all 0
  // on entry), each coded value times its step. Returns how many were decoded before the
  // first inconsistency (count when there was none): a stream that ends, the end symbol or
  // more symbols than the limit inside a block, or a run that passes coefficient 63. What
  // the block at the inconsistency holds is undefined.
  int DecodeComponents(int count, ComponentBlock* blocks);

  // Decodes the next `count` squares (<= kSquares; luma, first chroma, second chroma each)
  // into lanes 0 ... count - 1 of `batch` (their coefficients all 0 on entry).
  // Each coded value keeps only its low 8 bits, as a signed byte, and is then multiplied by
  // its step (natural order). Returns how many squares were decoded before the first
  // inconsistency, as DecodeComponents does; batch.reach covers every coefficient written.
  // The payload must be followed by kDctPayloadPadding readable bytes.
  int DecodeByteSquares(int count, const QuantSteps& steps, SquareBatch<8>& batch);
  int DecodeByteSquares(int count, const QuantSteps& steps, SquareBatch<16>& batch);

 private:
  HuffmanDecoder::SymbolReader symbols_;
  uint32_t symbolsLeft_;
  BitReader acBits_;
  // Every field of the DC stream is 8 bits, so each one is a whole byte (read with its bits
  // in mirrored order).
  const uint8_t* dc_;
  size_t dcLength_;
  size_t nextDc_ = 0;
};

}  // namespace media
