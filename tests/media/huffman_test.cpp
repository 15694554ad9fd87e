// The Huffman stage: the count header, the tree rule, the table-driven expansion against a
// plain bit-by-bit walk, and damaged blocks.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "media/huffman_decoder.h"
#include "media/huffman_encoder.h"
#include "tests/media/reference_decoder.h"

namespace {

using media::HuffmanDecoder;

std::vector<uint8_t> Expand(const std::vector<uint8_t>& block, size_t capacity,
                            HuffmanDecoder::Result* result = nullptr) {
  std::vector<uint8_t> out(capacity + 16, 0xEE);
  HuffmanDecoder decoder;
  const HuffmanDecoder::Result r = decoder.Expand(block.data(), block.size(), out.data(), capacity);
  for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "write past capacity";
  if (result) *result = r;
  out.resize(r.count);
  return out;
}

TEST(HuffmanCounts, HeaderRuns) {
  struct Case {
    std::vector<uint8_t> header;
    size_t length;
    std::vector<std::pair<int, int>> counts;  // symbol, count
  };
  const Case cases[] = {
      {{0, 2, 5, 0, 7, 0}, 6, {{0, 5}, {1, 0}, {2, 7}}},            // first run starts at 0
      {{0, 0, 4, 10, 11, 1, 2, 0}, 8, {{0, 4}, {10, 1}, {11, 2}}},  // two runs
      {{5, 3, 0}, 3, {{3, 0}, {4, 0}, {5, 0}}},                     // first above last: no counts
      {{0, 255, 0}, 0, {}},                                         // cut inside the run
      {{7}, 0, {}},                                                 // cut after first
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 256> counts;
    EXPECT_EQ(media::ReadHuffmanCounts(c.header.data(), c.header.size(), counts), c.length);
    for (auto [symbol, count] : c.counts) EXPECT_EQ(counts[symbol], count) << symbol;
  }
}

TEST(HuffmanTree, EqualCountsFavourTheLowerNode) {
  // A:3, B:1, end:1. B and the end symbol merge first (B is the lower node), then A.
  std::array<uint8_t, 256> counts{};
  counts['A'] = 3;
  counts['B'] = 1;
  const media::HuffmanTree tree = media::BuildHuffmanTree(counts);
  EXPECT_EQ(tree.root, 258);
  EXPECT_EQ(tree.child[257][0], 'B');
  EXPECT_EQ(tree.child[257][1], 256);
  EXPECT_EQ(tree.child[258][0], 257);
  EXPECT_EQ(tree.child[258][1], 'A');
}

// The tree rule as written: for each new node, a scan of all nodes below it for the two
// smallest non-zero counts (strictly smaller wins, so ties go to the lower node), which are
// merged and set to 0; when no second one is found the last node is the root.
media::HuffmanTree ScannedTree(const std::array<uint8_t, 256>& counts) {
  std::array<int64_t, 514> count{};
  for (int i = 0; i < 256; ++i) count[static_cast<size_t>(i)] = counts[static_cast<size_t>(i)];
  count[256] = 1;
  count[513] = 0x7FFFFFFF;
  media::HuffmanTree tree;
  for (int next = 257; next < 513; ++next) {
    int smallest = 513, second = 513;
    for (int node = 0; node < next; ++node) {
      const int64_t c = count[static_cast<size_t>(node)];
      if (c == 0) continue;
      if (c < count[static_cast<size_t>(smallest)]) {
        second = smallest;
        smallest = node;
      } else if (c < count[static_cast<size_t>(second)]) {
        second = node;
      }
    }
    if (second == 513) {
      tree.root = next - 1;
      return tree;
    }
    count[static_cast<size_t>(next)] =
        count[static_cast<size_t>(smallest)] + count[static_cast<size_t>(second)];
    tree.child[static_cast<size_t>(next)] = {static_cast<uint16_t>(smallest),
                                             static_cast<uint16_t>(second)};
    count[static_cast<size_t>(smallest)] = count[static_cast<size_t>(second)] = 0;
  }
  tree.root = 512;
  return tree;
}

// Counts of every kind, many of them equal, give the tree of the plain scan.
TEST(HuffmanTree, MatchesTheScanOfTheRule) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 400; ++trial) {
    std::array<uint8_t, 256> counts{};
    const int used = trial % 4 == 0 ? 256 : static_cast<int>(random() % 40);
    const uint32_t largest = trial % 3 == 0 ? 3 : trial % 3 == 1 ? 20 : 255;
    for (int i = 0; i < used; ++i)
      counts[random() % 256] = static_cast<uint8_t>(random() % (largest + 1));
    const media::HuffmanTree built = media::BuildHuffmanTree(counts), scanned = ScannedTree(counts);
    ASSERT_EQ(built.root, scanned.root) << "trial " << trial;
    for (int node = 257; node <= built.root; ++node)
      ASSERT_EQ(built.child[static_cast<size_t>(node)], scanned.child[static_cast<size_t>(node)])
          << "trial " << trial << ", node " << node;
  }
}

TEST(HuffmanExpand, KnownBlocks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    std::vector<uint8_t> symbols;
  };
  const Case cases[] = {
      // A = 1, B = 00, end = 01: "ABA" then the end, 1 00 1 01.
      {"two symbols", {'A', 'B', 3, 1, 0, 0x94}, {'A', 'B', 'A'}},
      // Only one byte value: it and the end symbol get one-bit codes, end = 0, A = 1.
      {"one byte value", {'A', 'A', 9, 0, 0xE0}, {'A', 'A', 'A'}},
      // No symbol at all: the end symbol is the root and takes no bits.
      {"empty", {1, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    HuffmanDecoder::Result result;
    EXPECT_EQ(Expand(c.block, 100, &result), c.symbols) << c.what;
    EXPECT_TRUE(result.complete) << c.what;
  }
}

TEST(HuffmanExpand, DamagedBlocksStopInsideTheirBuffers) {
  HuffmanDecoder::Result result;
  // The code bits end before the end symbol.
  EXPECT_EQ(Expand({'A', 'B', 3, 1, 0}, 100, &result), std::vector<uint8_t>{});
  EXPECT_FALSE(result.complete);
  // Cut inside the header.
  EXPECT_EQ(Expand({'A', 'B', 3}, 100, &result), std::vector<uint8_t>{});
  EXPECT_FALSE(result.complete);
  // More symbols than the destination holds.
  EXPECT_EQ(Expand({'A', 'B', 3, 1, 0, 0x94}, 2, &result), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_FALSE(result.complete);
}

std::vector<uint8_t> RandomSymbols(std::mt19937& random, size_t count, double skew) {
  // A geometric spread of symbols: with a large skew some codes are far longer than the
  // lookup table's width.
  std::geometric_distribution<int> pick(skew);
  std::vector<uint8_t> symbols(count);
  for (auto& s : symbols) s = static_cast<uint8_t>(pick(random) % 256);
  return symbols;
}

TEST(HuffmanExpand, TableDrivenMatchesTreeWalk) {
  std::mt19937 random(7);
  for (double skew : {0.01, 0.2, 0.5, 0.7}) {
    const std::vector<uint8_t> symbols = RandomSymbols(random, 20000, skew);
    const std::vector<uint8_t> block = media::EncodeHuffmanBlock(symbols.data(), symbols.size());
    EXPECT_EQ(media_test::ReferenceExpand(block.data(), block.size()), symbols) << skew;
    HuffmanDecoder::Result result;
    EXPECT_EQ(Expand(block, symbols.size(), &result), symbols) << skew;
    EXPECT_TRUE(result.complete);
  }
  // Arbitrary bytes: both stop at the same place with the same output.
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> block(1 + random() % 300);
    for (auto& b : block) b = static_cast<uint8_t>(random());
    block[0] = static_cast<uint8_t>(random() % 4);  // short headers most of the time
    EXPECT_EQ(Expand(block, 1 << 20), media_test::ReferenceExpand(block.data(), block.size()));
  }
}

}  // namespace
