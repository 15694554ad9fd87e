#include "media/huffman_encoder.h"

#include <array>

#include "media/bit_writer.h"
#include "media/huffman_decoder.h"

namespace media {

namespace {

// Counts are single bytes: frequencies are scaled so that the most frequent symbol gets
// 255 and every symbol that occurs at least 1.
std::array<uint8_t, 256> ScaledCounts(const uint8_t* symbols, size_t count) {
  std::array<uint64_t, 256> frequency{};
  for (size_t i = 0; i < count; ++i) ++frequency[symbols[i]];
  uint64_t most = 0;
  for (uint64_t f : frequency) most = f > most ? f : most;
  std::array<uint8_t, 256> counts{};
  for (int s = 0; s < 256; ++s) {
    if (frequency[s] == 0) continue;
    const uint64_t scaled = (frequency[s] * 255 + most / 2) / most;
    counts[s] = static_cast<uint8_t>(scaled == 0 ? 1 : scaled);
  }
  return counts;
}

// The count header: runs of (first, last, counts of first ... last), ended by a first of 0.
// A gap of three or more unused symbols starts a new run; later runs never start at 0.
void WriteCountHeader(const std::array<uint8_t, 256>& counts, std::vector<uint8_t>& out) {
  int symbol = 0;
  while (symbol < 256 && counts[symbol] == 0) ++symbol;
  if (symbol == 256) {
    // An empty first run (first 1 above last 0), then the end.
    for (uint8_t byte : {1, 0, 0}) out.push_back(byte);
    return;
  }
  while (symbol < 256) {
    int last = symbol, gap = 0;
    for (int s = symbol + 1; s < 256 && gap < 3; ++s) {
      if (counts[s] != 0) {
        last = s;
        gap = 0;
      } else {
        ++gap;
      }
    }
    out.push_back(static_cast<uint8_t>(symbol));
    out.push_back(static_cast<uint8_t>(last));
    for (int s = symbol; s <= last; ++s) out.push_back(counts[s]);
    symbol = last + 1;
    while (symbol < 256 && counts[symbol] == 0) ++symbol;
  }
  out.push_back(0);
}

// The code of every leaf: its path from the root, first bit first.
struct Code {
  uint64_t bits = 0;  // bit i = the i-th bit of the path (codes up to 64 bits long)
  int length = 0;
  std::vector<uint8_t> longBits;  // the whole path when it is longer than 64 bits
};

void CollectCodes(const HuffmanTree& tree, int node, std::vector<uint8_t>& path,
                  std::array<Code, 257>& codes) {
  if (node <= kEndOfStreamSymbol) {
    Code& code = codes[node];
    code.length = static_cast<int>(path.size());
    for (size_t i = 0; i < path.size() && i < 64; ++i) code.bits |= uint64_t{path[i]} << i;
    if (path.size() > 64) code.longBits = path;
    return;
  }
  for (uint8_t bit = 0; bit < 2; ++bit) {
    path.push_back(bit);
    CollectCodes(tree, tree.child[node][bit], path, codes);
    path.pop_back();
  }
}

void PutCode(const Code& code, BitWriter& writer) {
  if (!code.longBits.empty()) {
    for (uint8_t bit : code.longBits) writer.PutBit(bit);
    return;
  }
  for (int i = 0; i < code.length; ++i) writer.PutBit(code.bits >> i & 1);
}

}  // namespace

std::vector<uint8_t> EncodeHuffmanBlock(const uint8_t* symbols, size_t count) {
  const std::array<uint8_t, 256> counts = ScaledCounts(symbols, count);
  std::vector<uint8_t> block;
  WriteCountHeader(counts, block);
  const HuffmanTree tree = BuildHuffmanTree(counts);
  std::array<Code, 257> codes;
  std::vector<uint8_t> path;
  CollectCodes(tree, tree.root, path, codes);
  BitWriter writer;
  for (size_t i = 0; i < count; ++i) PutCode(codes[symbols[i]], writer);
  PutCode(codes[kEndOfStreamSymbol], writer);
  block.insert(block.end(), writer.bytes().begin(), writer.bytes().end());
  return block;
}

}  // namespace media
