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

namespace media {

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

// Reads component blocks from the expanded symbols and the two bit streams.
class DctBlockReader {
 public:
  DctBlockReader(const uint8_t* symbols, size_t symbolCount, const DctPayload& payload)
      : symbols_(symbols),
        symbolCount_(symbolCount),
        acBits_(payload.acBits, payload.acBitsLength),
        dc_(payload.dc, payload.dcLength) {}

  // Decodes the next component block into `coefficients` (natural order), each coded value
  // times its step in `steps`; `dcOnly` tells whether the block ended right after its DC.
  // False at the first inconsistency: a stream that ends, or a run that passes coefficient
  // 63; the coefficients are then undefined.
  bool DecodeComponent(const std::array<int32_t, 64>& steps, int32_t* coefficients, bool& dcOnly);

 private:
  const uint8_t* symbols_;
  size_t symbolCount_;
  size_t nextSymbol_ = 0;
  BitReader acBits_;
  BitReader dc_;
};

}  // namespace media
