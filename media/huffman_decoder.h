#pragma once
// The byte-symbol Huffman expander shared by warp images, animation frames and movies.
// A Huffman block is a count header (one count per byte value) followed by the code bits.
// The tree is built from the counts by a fixed rule, so a writer that builds its tree with
// BuildHuffmanTree produces the codes this decoder expects.

#include <array>
#include <cstddef>
#include <cstdint>

#include "media/bit_reader.h"

namespace media {

constexpr int kEndOfStreamSymbol = 256;

// The tree: nodes 0 ... 256 are the leaves (symbol = node number), later nodes come from
// merging; child[0] is followed for a 0 bit, child[1] for a 1 bit.
struct HuffmanTree {
  std::array<std::array<uint16_t, 2>, 514> child{};
  int root = kEndOfStreamSymbol;
};

// Builds the tree from the counts of symbols 0 ... 255 (symbol 256 always counts 1).
HuffmanTree BuildHuffmanTree(const std::array<uint8_t, 256>& counts);

// Reads the count header at the start of a Huffman block. Returns the header's length in
// bytes, or 0 when the block ends inside the header.
size_t ReadHuffmanCounts(const uint8_t* block, size_t length, std::array<uint8_t, 256>& counts);

class HuffmanDecoder {
 public:
  // Outcome of an expansion; `count` bytes were written in every case.
  struct Result {
    size_t count = 0;
    bool complete = false;  // the end-of-stream symbol was reached
  };

  // Decodes the Huffman block source[0 .. length) into destination, one byte per symbol,
  // until the end-of-stream symbol. Stops early (complete = false) when the block ends
  // inside the header or a code, or when `capacity` bytes have been written and another
  // symbol follows.
  Result Expand(const uint8_t* source, size_t length, uint8_t* destination, size_t capacity);

  // Symbol by symbol instead of a whole expansion. A reader holds what decoding needs and is
  // cheap to copy; it stays valid as long as the decoder that made it and the block.
  class SymbolReader;
  // Reads the count header of the block and builds the tree (kept from the last Expand or
  // Begin when the counts are the same); false when the block ends inside the header.
  bool Begin(const uint8_t* source, size_t length, SymbolReader& reader);

  // The tree of the most recent Expand or Begin.
  const HuffmanTree& tree() const { return tree_; }

  // Fast lookup of the next kLookupBits bits (fewer when no code is that long: the table
  // has only as many entries as the longest code needs): a symbol with its code length, or
  // for longer codes the node reached after kLookupBits bits.
  static constexpr int kLookupBits = 11;
  struct LookupEntry {
    uint16_t node;  // symbol (<= 256) or inner node to continue from
    uint8_t bits;   // bits consumed
  };

 private:
  // Fills the first 2^bits entries of the lookup: every one of them is written.
  void BuildLookup(int bits);

  // Builds the tree and lookup of `counts`, unless they are those built last.
  void BuildFor(const std::array<uint8_t, 256>& counts);

  HuffmanTree tree_;
  // Not initialised: BuildLookup writes every entry a reader can reach.
  std::array<LookupEntry, size_t{1} << kLookupBits> lookup_;
  // What the tree and lookup were built from (none yet when !built_).
  bool built_ = false;
  std::array<uint8_t, 256> builtCounts_;
  int longestCode_ = 0;
  int lookupBits_ = 0;
};

class HuffmanDecoder::SymbolReader {
 public:
  // The next symbol: 0 ... 255, kEndOfStreamSymbol, or -1 when the code bits end inside a
  // code.
  MEDIA_BITS_INLINE int Next() {
    const LookupEntry entry = lookup_[bits_.peek(kLookupBits) & lookupMask_];
    if (!bits_.skip(entry.bits)) return -1;
    int node = entry.node;
    // A code longer than the lookup goes on one bit at a time.
    while (node > kEndOfStreamSymbol) {
      uint32_t bit;
      if (!bits_.read(1, bit)) return -1;
      node = tree_->child[node][bit];
    }
    return node;
  }

  // For unchecked loops: the code bits, to Borrow a window from, and the longest code in
  // bits, which a window must hold before each NextFrom.
  BitReader& bits() { return bits_; }
  const BitReader& bits() const { return bits_; }
  int longestCode() const { return longestCode_; }
  // Unchecked: the next symbol (0 ... 255 or kEndOfStreamSymbol) from a window of the code
  // bits that holds at least longestCode() bits.
  MEDIA_BITS_INLINE int NextFrom(BitReader::Window& bits) const {
    const LookupEntry entry = lookup_[static_cast<uint32_t>(bits.buffer) & lookupMask_];
    bits.Drop(entry.bits);
    int node = entry.node;
    while (node > kEndOfStreamSymbol) node = tree_->child[node][bits.Take(1)];
    return node;
  }

 private:
  friend class HuffmanDecoder;
  BitReader bits_;
  int longestCode_ = 0;
  uint32_t lookupMask_ = 0;  // 2^(the lookup's bits) - 1
  const LookupEntry* lookup_ = nullptr;
  const HuffmanTree* tree_ = nullptr;
};

}  // namespace media
