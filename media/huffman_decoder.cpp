#include "media/huffman_decoder.h"

#include <algorithm>

namespace media {

namespace {

constexpr int kNodeCount = 514;

}  // namespace

// The rule merges the two live nodes of smallest count, a tie going to the lower node: the
// two smallest in the order of (count, node). Merged counts never decrease and merged nodes
// are numbered upwards, so the merged nodes come in that order by themselves; with the
// leaves sorted once, the two smallest are always at the fronts of the two queues.
HuffmanTree BuildHuffmanTree(const std::array<uint8_t, 256>& counts) {
  std::array<int32_t, kNodeCount> count{};
  for (int i = 0; i < 256; ++i) count[i] = counts[i];
  count[kEndOfStreamSymbol] = 1;
  const auto before = [&](int a, int b) {
    return count[a] < count[b] || (count[a] == count[b] && a < b);
  };
  std::array<uint16_t, kEndOfStreamSymbol + 1> leaves;
  int leafCount = 0;
  for (int node = 0; node <= kEndOfStreamSymbol; ++node)
    if (count[node] != 0) leaves[leafCount++] = static_cast<uint16_t>(node);
  std::sort(leaves.begin(), leaves.begin() + leafCount, before);

  HuffmanTree tree;
  int leaf = 0, merged = kEndOfStreamSymbol + 1, next = kEndOfStreamSymbol + 1;
  // The smallest live node left: the front leaf or the front merged node.
  const auto take = [&]() -> int {
    if (leaf < leafCount && (merged == next || before(leaves[leaf], merged))) return leaves[leaf++];
    return merged < next ? merged++ : -1;
  };
  for (;;) {
    const int smallest = take(), second = take();
    if (second < 0) {
      tree.root = next - 1;
      return tree;
    }
    count[next] = count[smallest] + count[second];
    tree.child[next] = {static_cast<uint16_t>(smallest), static_cast<uint16_t>(second)};
    ++next;
  }
}

size_t ReadHuffmanCounts(const uint8_t* block, size_t length, std::array<uint8_t, 256>& counts) {
  counts.fill(0);
  size_t at = 0;
  if (at >= length) return 0;
  int first = block[at++];
  do {
    if (at >= length) return 0;
    const int last = block[at++];
    if (first <= last) {
      const size_t run = static_cast<size_t>(last - first + 1);
      if (length - at < run) return 0;
      for (int symbol = first; symbol <= last; ++symbol) counts[symbol] = block[at++];
    }
    if (at >= length) return 0;
    first = block[at++];
  } while (first != 0);
  return at;
}

namespace {

// The depth of the deepest leaf below `node`.
int LongestCode(const HuffmanTree& tree, int node) {
  if (node <= kEndOfStreamSymbol) return 0;
  const int zero = LongestCode(tree, tree.child[node][0]);
  const int one = LongestCode(tree, tree.child[node][1]);
  return 1 + (zero > one ? zero : one);
}

// Fills the entries of every code below `node`, reached after `used` bits that read as
// `bits`: a symbol (or, at the lookup's depth, an inner node) takes all the entries whose low
// `used` bits are its code.
// `size` = 2^depth entries, depth the lookup's bits.
void FillLookup(const HuffmanTree& tree, int node, uint32_t bits, int used, int depth,
                HuffmanDecoder::LookupEntry* lookup, size_t size) {
  if (node > kEndOfStreamSymbol && used < depth) {
    FillLookup(tree, tree.child[node][0], bits, used + 1, depth, lookup, size);
    FillLookup(tree, tree.child[node][1], bits | 1u << used, used + 1, depth, lookup, size);
    return;
  }
  const HuffmanDecoder::LookupEntry entry{static_cast<uint16_t>(node), static_cast<uint8_t>(used)};
  for (size_t at = bits; at < size; at += size_t{1} << used) lookup[at] = entry;
}

}  // namespace

// Every node of the tree but the leaves has two children, so the codes below the root cover
// every pattern of `bits` bits: each entry is written.
void HuffmanDecoder::BuildLookup(int bits) {
  FillLookup(tree_, tree_.root, 0, 0, bits, lookup_.data(), size_t{1} << bits);
}

// Frames of an animation mostly share their counts; comparing 256 bytes costs far less than
// building the tree and its lookup again.
void HuffmanDecoder::BuildFor(const std::array<uint8_t, 256>& counts) {
  if (built_ && counts == builtCounts_) return;
  tree_ = BuildHuffmanTree(counts);
  longestCode_ = LongestCode(tree_, tree_.root);
  lookupBits_ = std::min(longestCode_, kLookupBits);
  BuildLookup(lookupBits_);
  builtCounts_ = counts;
  built_ = true;
}

bool HuffmanDecoder::Begin(const uint8_t* source, size_t length, SymbolReader& reader) {
  std::array<uint8_t, 256> counts;
  const size_t header = ReadHuffmanCounts(source, length, counts);
  if (header == 0) return false;
  BuildFor(counts);
  reader.bits_ = BitReader(source + header, length - header);
  reader.lookup_ = lookup_.data();
  reader.lookupMask_ = (1u << lookupBits_) - 1;
  reader.tree_ = &tree_;
  reader.longestCode_ = longestCode_;
  return true;
}

HuffmanDecoder::Result HuffmanDecoder::Expand(const uint8_t* source, size_t length,
                                              uint8_t* destination, size_t capacity) {
  Result result;
  SymbolReader reader;
  if (!Begin(source, length, reader)) return result;
  // The reader is local: stores to the byte destination could otherwise alias it.
  size_t count = 0;
  for (;;) {
    const int symbol = reader.Next();
    if (symbol < 0) break;
    if (symbol == kEndOfStreamSymbol) {
      result.complete = true;
      break;
    }
    if (count == capacity) break;
    destination[count++] = static_cast<uint8_t>(symbol);
  }
  result.count = count;
  return result;
}

}  // namespace media
