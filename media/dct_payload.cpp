#include "media/dct_payload.h"

#include "media/dct_tables.h"
#include "media/machine_copies.h"

namespace media {

namespace {

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Each byte with its bit order reversed.
constexpr std::array<uint8_t, 256> MirroredBytes() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int bit = 0; bit < 8; ++bit)
      if (i & (1 << bit)) table[i] |= static_cast<uint8_t>(0x80 >> bit);
  return table;
}
constexpr std::array<uint8_t, 256> kMirroredByte = MirroredBytes();

// The part [offset, offset + want) of a buffer of `length` bytes that exists.
size_t Available(size_t length, size_t offset, size_t want) {
  if (offset >= length) return 0;
  return want < length - offset ? want : length - offset;
}

}  // namespace

bool ParseDctPayload(const uint8_t* bytes, size_t length, DctPayload& payload) {
  payload = DctPayload{};
  if (length < 8) return false;
  const size_t huffmanLength = ReadLe32(bytes);
  payload.symbolCount = ReadLe32(bytes + 4);
  payload.huffman = bytes + 8;
  payload.huffmanLength = Available(length, 8, huffmanLength);
  const size_t acLengthAt = 8 + huffmanLength;
  if (Available(length, acLengthAt, 4) < 4) return true;
  const size_t acBitsLength = ReadLe32(bytes + acLengthAt);
  payload.acBits = bytes + acLengthAt + 4;
  payload.acBitsLength = Available(length, acLengthAt + 4, acBitsLength);
  const size_t dcAt = acLengthAt + 8 + acBitsLength;
  payload.dcLength = Available(length, dcAt, length);
  if (payload.dcLength > 0) payload.dc = bytes + dcAt;
  return true;
}

namespace {

// A block reads at most 63 x 15 bits of the AC-bits stream, which with the refills below
// load at most 127 bytes.
constexpr size_t kBlockAcBytes = 128;
constexpr int kLongestAcField = 15;
// The fast path takes codes of up to this many bits (a whole code in one refilled buffer).
constexpr int kLongestFastCode = 56;
constexpr uint32_t kMostBlockSymbols = 63;

// The coefficient at zig-zag position k from its coded field of `size` bits: a value whose
// top bit is 0 is negative, bits - (2^size - 1); then times its step.
inline __attribute__((always_inline)) void StoreCoefficient(
    int k, uint32_t bits, int size, const std::array<int32_t, 64>& stepsByZigZag,
    int32_t* coefficients) {
  const int32_t negative = ((bits << 1) >> size) == 0 ? (1 << size) - 1 : 0;
  coefficients[kZigZag[k]] = (static_cast<int32_t>(bits) - negative) * stepsByZigZag[k];
}

// The AC coefficients of one block, every read checked against the end of its stream.
// Returns false at an inconsistency. Inlined into each machine's copy of the caller.
inline __attribute__((always_inline)) bool DecodeAcChecked(
    HuffmanDecoder::SymbolReader& symbols, uint32_t& symbolsLeft, BitReader& acBits,
    const std::array<int32_t, 64>& stepsByZigZag, int32_t* coefficients, bool& dcOnly) {
  // Sixteen zeros (0xF0) need no case of their own: fifteen zeros and a coefficient of no
  // bits, which is 0, advance the same and pass coefficient 63 at the same point.
  int k = 1;
  while (k != 64) {
    if (symbolsLeft == 0) return false;
    --symbolsLeft;
    const int symbol = symbols.Next();
    if (symbol == 0x00) {
      dcOnly = k == 1;
      return true;
    }
    if (symbol < 0 || symbol == kEndOfStreamSymbol) return false;
    k += symbol >> 4;
    if (k > 63) return false;
    const int size = symbol & 15;
    uint32_t bits;
    if (!acBits.read(size, bits)) return false;
    StoreCoefficient(k, bits, size, stepsByZigZag, coefficients);
    ++k;
  }
  return true;
}

// The same without checks, on windows of the two streams, for a block whose worst case
// fits: both streams hold a whole block's worth of bits and symbols are left for 63
// coefficients.
inline __attribute__((always_inline)) bool DecodeAcFast(
    const HuffmanDecoder::SymbolReader& symbols, BitReader::Window& codes, int longestCode,
    uint32_t& symbolsLeft, BitReader::Window& acBits, const std::array<int32_t, 64>& stepsByZigZag,
    int32_t* coefficients, bool& dcOnly) {
  int k = 1;
  while (k != 64) {
    --symbolsLeft;
    if (codes.count < longestCode) codes.Refill();
    const int symbol = symbols.NextFrom(codes);
    if (symbol == 0x00) {
      dcOnly = k == 1;
      return true;
    }
    if (symbol == kEndOfStreamSymbol) return false;
    k += symbol >> 4;
    if (k > 63) return false;
    const int size = symbol & 15;
    if (acBits.count < kLongestAcField) acBits.Refill();
    StoreCoefficient(k, acBits.Take(size), size, stepsByZigZag, coefficients);
    ++k;
  }
  return true;
}

// Whether the next block may take the fast path.
inline __attribute__((always_inline)) bool FitsFastBlock(HuffmanDecoder::SymbolReader& symbols,
                                                         uint32_t symbolsLeft,
                                                         const BitReader& acBits) {
  // Before the last symbol's refill fewer than 63 codes' worth of bits are loaded.
  const int longest = symbols.longestCode();
  return longest <= kLongestFastCode && symbolsLeft >= kMostBlockSymbols &&
         acBits.HasBytesAhead(kBlockAcBytes) &&
         symbols.bits().HasBytesAhead(kMostBlockSymbols * static_cast<size_t>(longest) / 8 + 16);
}

// The work of DctBlockReader::DecodeComponents on the reader's state. A free function, so
// that every compiler makes its machine copies.
MEDIA_BIT_MACHINE_COPIES bool DecodeBlocks(HuffmanDecoder::SymbolReader& symbolsState,
                                           BitReader& acBitsState, uint32_t& symbolsLeftState,
                                           const uint8_t* dc, size_t dcLength, size_t& nextDc,
                                           int count, const std::array<int32_t, 64>* const* steps,
                                           int32_t (*coefficients)[64], bool* dcOnly) {
  // Working copies, so that the loops keep them in registers.
  HuffmanDecoder::SymbolReader symbols = symbolsState;
  BitReader acBits = acBitsState;
  uint32_t symbolsLeft = symbolsLeftState;
  bool consistent = true;
  for (int i = 0; i < count && consistent; ++i) {
    if (nextDc == dcLength) {
      consistent = false;
      break;
    }
    coefficients[i][0] = static_cast<int8_t>(kMirroredByte[dc[nextDc++]]) * (*steps[i])[0];
    dcOnly[i] = false;
    if (FitsFastBlock(symbols, symbolsLeft, acBits)) {
      BitReader::Window codes = symbols.bits().Borrow(), ac = acBits.Borrow();
      consistent = DecodeAcFast(symbols, codes, symbols.longestCode(), symbolsLeft, ac, *steps[i],
                                coefficients[i], dcOnly[i]);
      symbols.bits().Return(codes);
      acBits.Return(ac);
    } else {
      consistent =
          DecodeAcChecked(symbols, symbolsLeft, acBits, *steps[i], coefficients[i], dcOnly[i]);
    }
  }
  symbolsState = symbols;
  acBitsState = acBits;
  symbolsLeftState = symbolsLeft;
  return consistent;
}

}  // namespace

bool DctBlockReader::DecodeComponents(int count, const std::array<int32_t, 64>* const* steps,
                                      int32_t (*coefficients)[64], bool* dcOnly) {
  return DecodeBlocks(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count, steps,
                      coefficients, dcOnly);
}

}  // namespace media
