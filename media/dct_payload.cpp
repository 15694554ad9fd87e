#include "media/dct_payload.h"

#include <algorithm>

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
static_assert(kMostBlockSymbols * kLongestFastCode / 8 + 16 <= kDctPayloadPadding &&
                  kBlockAcBytes <= kDctPayloadPadding,
              "a block that starts inside its streams loads no more than the padding past them");

// The coded value of a field of `size` bits: a value whose top bit is 0 is negative,
// bits - (2^size - 1). Without a branch: the sign of a coefficient is as good as random, so a
// branch on it would mostly be guessed wrong. A field of no bits is 0. The masks and halves
// of the sizes come from a table, which costs fewer instructions than making them.
struct FieldShape {
  uint32_t mask;  // 2^size - 1
  int32_t half;   // 2^(size - 1); 0 for no bits
};
constexpr std::array<FieldShape, 16> FieldShapes() {
  std::array<FieldShape, 16> shapes{};
  for (int size = 1; size < 16; ++size)
    shapes[size] = {(1u << size) - 1, static_cast<int32_t>(1u << (size - 1))};
  return shapes;
}
constexpr std::array<FieldShape, 16> kFieldShapes = FieldShapes();

inline __attribute__((always_inline)) int32_t CodedValue(uint32_t bits, FieldShape shape) {
  const int32_t negative = (static_cast<int32_t>(bits) - shape.half) >> 31;
  return static_cast<int32_t>(bits) - (negative & static_cast<int32_t>(shape.mask));
}

// Takes a field of `size` bits (< 16) from a window that holds them, as its coded value.
inline __attribute__((always_inline)) int32_t TakeCodedValue(BitReader::Window& bits, int size) {
  const FieldShape shape = kFieldShapes[size];
  const uint32_t field = static_cast<uint32_t>(bits.buffer) & shape.mask;
  bits.Drop(size);
  return CodedValue(field, shape);
}

// Where the coefficients of one component block go. Ac(k, value) is called in ascending k.
// Into a ComponentBlock: each coded value times its step.
struct BlockSink {
  ComponentBlock& block;
  inline __attribute__((always_inline)) void Dc(int32_t value) {
    block.coefficients[0] = value * block.steps[0];
  }
  inline __attribute__((always_inline)) void Ac(int k, int32_t value) {
    block.coefficients[kZigZag[k]] = value * block.steps[k];
  }
};

// Into a lane of a SquareBatch: each coded value keeps its low 8 bits as a signed byte, then
// is multiplied by its step (natural order); the furthest position is recorded.
template <int kSquares>
struct ByteLaneSink {
  int32_t* lane;  // the component's coefficient 0 of the square; positions follow kSquares apart
  const int32_t* steps;
  int reach = 0;
  inline __attribute__((always_inline)) void Dc(int32_t value) {
    lane[0] = static_cast<int8_t>(value) * steps[0];
  }
  inline __attribute__((always_inline)) void Ac(int k, int32_t value) {
    const int n = kZigZag[k];
    lane[n * kSquares] = static_cast<int8_t>(value) * steps[n];
    reach = k;
  }
};

// The AC coefficients of one block, every read checked against the end of its stream.
// Returns false at an inconsistency. Inlined into each machine's copy of the caller.
template <typename Sink>
inline __attribute__((always_inline)) bool DecodeAcChecked(HuffmanDecoder::SymbolReader& symbols,
                                                           uint32_t& symbolsLeft, BitReader& acBits,
                                                           Sink& sink) {
  // Sixteen zeros (0xF0) need no case of their own: fifteen zeros and a coefficient of no
  // bits, which is 0, advance the same and pass coefficient 63 at the same point.
  int k = 1;
  while (k != 64) {
    if (symbolsLeft == 0) return false;
    --symbolsLeft;
    const int symbol = symbols.Next();
    if (symbol == 0x00) break;
    if (symbol < 0 || symbol == kEndOfStreamSymbol) return false;
    k += symbol >> 4;
    if (k > 63) return false;
    const int size = symbol & 15;
    uint32_t bits;
    if (!acBits.read(size, bits)) return false;
    sink.Ac(k, CodedValue(bits, kFieldShapes[size]));
    ++k;
  }
  return true;
}

// The AC coefficients of one block without checks, on windows of the two streams, for a
// block whose worst case the streams can load (see DecodeBlocks).
template <typename Sink>
inline __attribute__((always_inline)) bool DecodeAcFast(const HuffmanDecoder::SymbolReader& symbols,
                                                        BitReader::Window& codes, int longestCode,
                                                        uint32_t& symbolsLeft,
                                                        BitReader::Window& acBits, Sink& sink) {
  int k = 1;
  for (;;) {
    --symbolsLeft;
    if (codes.count < longestCode) codes.Refill();
    const int symbol = symbols.NextFrom(codes);
    if (symbol == 0x00) break;
    k += symbol >> 4;
    // The end symbol (256) inside a block is damage, like a run past coefficient 63.
    if ((k > 63) | (symbol == kEndOfStreamSymbol)) return false;
    const int size = symbol & 15;
    if (acBits.count < kLongestAcField) acBits.Refill();
    sink.Ac(k, TakeCodedValue(acBits, size));
    if (++k == 64) break;
  }
  return true;
}

inline __attribute__((always_inline)) int32_t DcValue(uint8_t coded) {
  return static_cast<int8_t>(kMirroredByte[coded]);
}

// The unchecked part of DecodeBlocks: blocks decoded on windows of the streams as long as
// each one's worst case lies inside them and kReach bytes past them. With kReach > 0, a
// block that did read past the end of a stream is undone (the windows are left at its
// start) for DecodeBlocks to decode again with checks; without, there is nothing to undo,
// and the loop keeps no copy of the windows.
template <size_t kReach, typename Sinks>
inline __attribute__((always_inline)) void DecodeFastBlocks(
    const HuffmanDecoder::SymbolReader& symbols, const BitReader& acBits, BitReader::Window& codes,
    BitReader::Window& ac, size_t codeBytes, uint32_t& symbolsLeft, const uint8_t* dc,
    size_t dcLength, size_t& nextDc, int count, int& decoded, bool& consistent, Sinks& sinks) {
  const int longest = symbols.longestCode();
  while (decoded < count && symbolsLeft >= kMostBlockSymbols && nextDc < dcLength &&
         symbols.bits().Loadable(codes, codeBytes, kReach) &&
         acBits.Loadable(ac, kBlockAcBytes, kReach)) {
    [[maybe_unused]] const BitReader::Window codesBefore = codes, acBefore = ac;
    [[maybe_unused]] const uint32_t symbolsBefore = symbolsLeft;
    auto sink = sinks.At(decoded);
    sink.Dc(DcValue(dc[nextDc]));
    const bool intact = DecodeAcFast(symbols, codes, longest, symbolsLeft, ac, sink);
    sinks.Done(decoded, sink);
    if constexpr (kReach > 0) {
      if (!(symbols.bits().Holds(codes) && acBits.Holds(ac))) {
        // It read past the end of a stream, into the padding.
        codes = codesBefore;
        ac = acBefore;
        symbolsLeft = symbolsBefore;
        return;
      }
    }
    ++nextDc;
    consistent = intact;
    if (!consistent) return;
    ++decoded;
  }
}

// The work of the DctBlockReader's decoding on the reader's state: `count` component blocks,
// block i into sinks.At(i), which hands back its sink to sinks.Done(i, sink). Returns the
// number decoded before the first inconsistency. kPadding bytes past the end of the payload
// can be read.
template <size_t kPadding, typename Sinks>
inline __attribute__((always_inline)) int DecodeBlocks(HuffmanDecoder::SymbolReader& symbolsState,
                                                       BitReader& acBitsState,
                                                       uint32_t& symbolsLeftState,
                                                       const uint8_t* dc, size_t dcLength,
                                                       size_t& nextDc, int count, Sinks& sinks) {
  // Working copies, so that the loops keep them in registers.
  HuffmanDecoder::SymbolReader symbols = symbolsState;
  BitReader acBits = acBitsState;
  uint32_t symbolsLeft = symbolsLeftState;
  int decoded = 0;
  bool consistent = true;
  // Before its last refill a block has loaded fewer than 63 codes' worth of bits.
  const int longest = symbols.longestCode();
  const size_t codeBytes = kMostBlockSymbols * static_cast<size_t>(longest) / 8 + 16;
  while (decoded < count && consistent) {
    // Without checks every block whose worst case the streams (with the padding) can load;
    // near their ends one block at a time, checked where it must be.
    if (longest <= kLongestFastCode) {
      BitReader::Window codes = symbols.bits().Borrow(), ac = acBits.Borrow();
      // The blocks whose worst case lies inside the streams, then those that may read into
      // the padding, which the second run keeps the means to decode again.
      DecodeFastBlocks<0>(symbols, acBits, codes, ac, codeBytes, symbolsLeft, dc, dcLength, nextDc,
                          count, decoded, consistent, sinks);
      if constexpr (kPadding > 0) {
        if (consistent)
          DecodeFastBlocks<kPadding>(symbols, acBits, codes, ac, codeBytes, symbolsLeft, dc,
                                     dcLength, nextDc, count, decoded, consistent, sinks);
      }
      symbols.bits().Return(codes);
      acBits.Return(ac);
    }
    if (decoded < count && consistent) {
      auto sink = sinks.At(decoded);
      consistent = nextDc < dcLength;
      if (consistent) {
        sink.Dc(DcValue(dc[nextDc++]));
        consistent = DecodeAcChecked(symbols, symbolsLeft, acBits, sink);
      }
      sinks.Done(decoded, sink);
      if (consistent) ++decoded;
    }
  }
  symbolsState = symbols;
  acBitsState = acBits;
  symbolsLeftState = symbolsLeft;
  return decoded;
}

// The component blocks of DecodeComponents, one after the other.
struct ComponentBlocks {
  ComponentBlock* blocks;
  inline __attribute__((always_inline)) BlockSink At(int i) { return {blocks[i]}; }
  inline __attribute__((always_inline)) void Done(int, const BlockSink&) {}
};

// The components of DecodeByteSquares: square i / 3, component i % 3.
template <int kSquares>
struct ByteSquareLanes {
  SquareBatch<kSquares>& batch;
  const QuantSteps& steps;
  inline __attribute__((always_inline)) ByteLaneSink<kSquares> At(int i) {
    const int component = i % 3;
    return {&batch.coefficients[component][0][i / 3],
            component == 0 ? steps.luma.data() : steps.chroma.data()};
  }
  inline __attribute__((always_inline)) void Done(int i, const ByteLaneSink<kSquares>& sink) {
    int& reach = batch.reach[i % 3];
    reach = std::max(reach, sink.reach);
  }
};

// Free functions, so that every compiler makes their machine copies.
MEDIA_BIT_MACHINE_COPIES int DecodeComponentBlocks(HuffmanDecoder::SymbolReader& symbols,
                                                   BitReader& acBits, uint32_t& symbolsLeft,
                                                   const uint8_t* dc, size_t dcLength,
                                                   size_t& nextDc, int count,
                                                   ComponentBlock* blocks) {
  ComponentBlocks sinks{blocks};
  return DecodeBlocks<0>(symbols, acBits, symbolsLeft, dc, dcLength, nextDc, count, sinks);
}

template <int kSquares>
inline __attribute__((always_inline)) int DecodeSquares(HuffmanDecoder::SymbolReader& symbols,
                                                        BitReader& acBits, uint32_t& symbolsLeft,
                                                        const uint8_t* dc, size_t dcLength,
                                                        size_t& nextDc, int count,
                                                        const QuantSteps& steps,
                                                        SquareBatch<kSquares>& batch) {
  ByteSquareLanes<kSquares> sinks{batch, steps};
  return DecodeBlocks<kDctPayloadPadding>(symbols, acBits, symbolsLeft, dc, dcLength, nextDc,
                                          3 * count, sinks) /
         3;
}

MEDIA_BIT_MACHINE_COPIES int DecodeByteCodedSquares(HuffmanDecoder::SymbolReader& symbols,
                                                    BitReader& acBits, uint32_t& symbolsLeft,
                                                    const uint8_t* dc, size_t dcLength,
                                                    size_t& nextDc, int count,
                                                    const QuantSteps& steps,
                                                    SquareBatch<8>& batch) {
  return DecodeSquares(symbols, acBits, symbolsLeft, dc, dcLength, nextDc, count, steps, batch);
}

MEDIA_BIT_MACHINE_COPIES int DecodeByteCodedSquares(HuffmanDecoder::SymbolReader& symbols,
                                                    BitReader& acBits, uint32_t& symbolsLeft,
                                                    const uint8_t* dc, size_t dcLength,
                                                    size_t& nextDc, int count,
                                                    const QuantSteps& steps,
                                                    SquareBatch<16>& batch) {
  return DecodeSquares(symbols, acBits, symbolsLeft, dc, dcLength, nextDc, count, steps, batch);
}

}  // namespace

int DctBlockReader::DecodeComponents(int count, ComponentBlock* blocks) {
  return DecodeComponentBlocks(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count,
                               blocks);
}

int DctBlockReader::DecodeByteSquares(int count, const QuantSteps& steps, SquareBatch<8>& batch) {
  return DecodeByteCodedSquares(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count,
                                steps, batch);
}

int DctBlockReader::DecodeByteSquares(int count, const QuantSteps& steps, SquareBatch<16>& batch) {
  return DecodeByteCodedSquares(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count,
                                steps, batch);
}

}  // namespace media
