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

// The coded value of a field of `size` bits: a value whose top bit is 0 is negative,
// bits - (2^size - 1). Without a branch: the sign of a coefficient is as good as random, so a
// branch on it would mostly be guessed wrong. A field of no bits is 0.
inline __attribute__((always_inline)) int32_t CodedValue(uint32_t bits, int size) {
  const int32_t span = static_cast<int32_t>((1u << size) - 1);
  const int32_t negative = (static_cast<int32_t>(bits) - ((span + 1) >> 1)) >> 31;
  return static_cast<int32_t>(bits) - (negative & span);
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
struct ByteLaneSink {
  int32_t* lane;  // the component's coefficient 0 of the square; positions follow 8 apart
  const int32_t* steps;
  int reach = 0;
  inline __attribute__((always_inline)) void Dc(int32_t value) {
    lane[0] = static_cast<int8_t>(value) * steps[0];
  }
  inline __attribute__((always_inline)) void Ac(int k, int32_t value) {
    const int n = kZigZag[k];
    lane[n * SquareBatch::kSquares] = static_cast<int8_t>(value) * steps[n];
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
    sink.Ac(k, CodedValue(bits, size));
    ++k;
  }
  return true;
}

// The AC coefficients of one block without checks, on windows of the two streams, for a
// block whose worst case fits (see FastBlocks).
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
    sink.Ac(k, CodedValue(acBits.Take(size), size));
    if (++k == 64) break;
  }
  return true;
}

// How many of the next `count` blocks may take the fast path: as many as the streams hold
// the worst case of. Each block uses at most its worst case, so every block of such a run
// would also pass the test on its own.
inline __attribute__((always_inline)) int FastBlocks(const HuffmanDecoder::SymbolReader& symbols,
                                                     uint32_t symbolsLeft, const BitReader& acBits,
                                                     size_t dcLeft, int count) {
  // Before a block's last refill fewer than 63 codes' worth of bits are loaded.
  const int longest = symbols.longestCode();
  if (longest > kLongestFastCode) return 0;
  const size_t codeBytes = kMostBlockSymbols * static_cast<size_t>(longest) / 8 + 16;
  const size_t fit = std::min(
      {static_cast<size_t>(count), dcLeft, static_cast<size_t>(symbolsLeft / kMostBlockSymbols),
       acBits.BytesAhead() / kBlockAcBytes, symbols.bits().BytesAhead() / codeBytes});
  return static_cast<int>(fit);
}

inline __attribute__((always_inline)) int32_t DcValue(uint8_t coded) {
  return static_cast<int8_t>(kMirroredByte[coded]);
}

// The work of the DctBlockReader's decoding on the reader's state: `count` component blocks,
// block i into sinks.At(i), which hands back its sink to sinks.Done(i, sink). Returns the
// number decoded before the first inconsistency.
template <typename Sinks>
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
  while (decoded < count && consistent) {
    // Without checks as many blocks as the streams hold the worst case of; near the ends of
    // the streams one block at a time, checked where it must be.
    const int run = FastBlocks(symbols, symbolsLeft, acBits, dcLength - nextDc, count - decoded);
    if (run > 0) {
      BitReader::Window codes = symbols.bits().Borrow(), ac = acBits.Borrow();
      const int longest = symbols.longestCode();
      for (const int end = decoded + run; decoded < end; ++decoded) {
        auto sink = sinks.At(decoded);
        sink.Dc(DcValue(dc[nextDc++]));
        consistent = DecodeAcFast(symbols, codes, longest, symbolsLeft, ac, sink);
        sinks.Done(decoded, sink);
        if (!consistent) break;
      }
      symbols.bits().Return(codes);
      acBits.Return(ac);
    } else {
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
struct ByteSquareLanes {
  SquareBatch& batch;
  const QuantSteps& steps;
  inline __attribute__((always_inline)) ByteLaneSink At(int i) {
    const int component = i % 3;
    return {&batch.coefficients[component][0][i / 3],
            component == 0 ? steps.luma.data() : steps.chroma.data()};
  }
  inline __attribute__((always_inline)) void Done(int i, const ByteLaneSink& sink) {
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
  return DecodeBlocks(symbols, acBits, symbolsLeft, dc, dcLength, nextDc, count, sinks);
}

MEDIA_BIT_MACHINE_COPIES int DecodeByteCodedSquares(HuffmanDecoder::SymbolReader& symbols,
                                                    BitReader& acBits, uint32_t& symbolsLeft,
                                                    const uint8_t* dc, size_t dcLength,
                                                    size_t& nextDc, int count,
                                                    const QuantSteps& steps, SquareBatch& batch) {
  ByteSquareLanes sinks{batch, steps};
  return DecodeBlocks(symbols, acBits, symbolsLeft, dc, dcLength, nextDc, 3 * count, sinks) / 3;
}

}  // namespace

int DctBlockReader::DecodeComponents(int count, ComponentBlock* blocks) {
  return DecodeComponentBlocks(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count,
                               blocks);
}

int DctBlockReader::DecodeByteSquares(int count, const QuantSteps& steps, SquareBatch& batch) {
  return DecodeByteCodedSquares(symbols_, acBits_, symbolsLeft_, dc_, dcLength_, nextDc_, count,
                                steps, batch);
}

}  // namespace media
