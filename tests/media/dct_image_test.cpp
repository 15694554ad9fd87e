// Whole-image decoding: quantisation set-up, round trips through the encoder checked
// pixel for pixel against the plain reference decoder, the capacity check, and damaged
// payloads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "media/bit_writer.h"
#include "media/dct_encoder.h"
#include "media/dct_image.h"
#include "media/dct_quant.h"
#include "media/dct_tables.h"
#include "media/huffman_decoder.h"
#include "media/huffman_encoder.h"
#include "tests/case_names.h"
#include "tests/media/reference_decoder.h"
#include "tests/media/test_pictures.h"

namespace {

using media::DctLayout;
using media::DctStatus;
using media_test::CodedPicture;
using media_test::Decode;
using media_test::LayoutPicture;

constexpr uint16_t kUntouched = 0xABCD;

TEST(Quantisation, QualityEdgeValues) {
  const media::QuantSteps base = media::MakeQuantSteps(50);
  for (int i = 0; i < 64; ++i) {
    // The base tables, except that no step is finer than 8.
    EXPECT_EQ(base.luma[i], std::max<int>(8, media::kBaseLumaQuant[i]));
    EXPECT_EQ(base.chroma[i], std::max<int>(8, media::kBaseChromaQuant[i]));
  }
  for (int quality : {100, 101, 1000}) {
    const media::QuantSteps steps = media::MakeQuantSteps(quality);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(steps.luma[i], 8) << quality;
  }
  for (int quality : {0, -7}) {
    const media::QuantSteps steps = media::MakeQuantSteps(quality);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(steps.chroma[i], 255) << quality;
  }
  // The decoder's steps: step * scale >> 13; at quality 50 the first is 16 * 16384 >> 13.
  EXPECT_EQ(media::MakeScaledQuantTables(50).luma[0], 32);
  EXPECT_EQ(media::MakeScaledQuantTables(50).luma[9], (12 * 31521) >> 13);
}

TEST(Quantisation, ScaleFactorsFollowTheirFormula) {
  const auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(media::kAanScale[i], std::lround(16384 * s(i / 8) * s(i % 8))) << i;
}

struct RoundTrip {
  DctLayout layout;
  int32_t quality;
  int pixelBits;
  double minimumPsnr;
};

void PrintTo(const RoundTrip& c, std::ostream* out) {
  *out << (c.layout == DctLayout::Cube ? "cube" : "picture") << " quality " << c.quality << " "
       << c.pixelBits << " bits";
}

class DctRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The encoder's output decodes completely, the fast decoder gives the reference decoder's
// pixels exactly, and the picture comes back as well as its quality promises.
TEST_P(DctRoundTrip, MatchesReferenceAndSource) {
  const RoundTrip& c = GetParam();
  const std::vector<uint8_t>& payload = CodedPicture(c.layout, c.quality);
  DctStatus status;
  const std::vector<uint16_t> pixels = Decode(payload, c.quality, c.layout, c.pixelBits, &status);
  EXPECT_EQ(status, DctStatus::Complete);
  const int width = media::LayoutWidth(c.layout), strips = media::LayoutHeight(c.layout) / 8;
  EXPECT_EQ(pixels, media_test::ReferenceDecode(payload, c.quality, width, strips, c.pixelBits));
  EXPECT_GE(media_test::Psnr(LayoutPicture(c.layout), pixels, c.pixelBits), c.minimumPsnr);
}

INSTANTIATE_TEST_SUITE_P(
    Qualities, DctRoundTrip,
    testing::Values(
        RoundTrip{DctLayout::Picture, -3, 16, 19.5}, RoundTrip{DctLayout::Picture, 0, 15, 19.5},
        RoundTrip{DctLayout::Picture, 1, 16, 19.5}, RoundTrip{DctLayout::Picture, 50, 15, 28},
        RoundTrip{DctLayout::Picture, 75, 16, 29.5}, RoundTrip{DctLayout::Picture, 75, 15, 29.2},
        RoundTrip{DctLayout::Picture, 100, 16, 33.5}, RoundTrip{DctLayout::Picture, 101, 15, 32.8},
        RoundTrip{DctLayout::Cube, 0, 16, 19.5}, RoundTrip{DctLayout::Cube, 75, 16, 29.5},
        RoundTrip{DctLayout::Cube, 75, 15, 29.2}, RoundTrip{DctLayout::Cube, 100, 16, 33.5}),
    casenames::byPrintedCase());

// What the encoder makes of the natural picture at quality 75, decoded to 5-6-5: at least
// 30 dB (it gives 30.3 dB in 76 kB; baseline 4:4:4 JPEG at quality 75 gives 31.7 dB in
// 72 kB for 8-bit output). A coder with a wrong sign, scale, order or colour matrix lands
// far below 20 dB.
TEST(DctEncoder, QualityOnANaturalPicture) {
  const std::vector<uint16_t> pixels =
      Decode(CodedPicture(DctLayout::Picture, 75), 75, DctLayout::Picture, 16);
  EXPECT_GE(media_test::Psnr(LayoutPicture(DctLayout::Picture), pixels, 16), 30.0);
}

// Builds payloads symbol by symbol for the hand-made cases.
// A Huffman block of `symbols` with the given counts (one run from symbol 0 to `last`)
// instead of the encoder's scaled frequencies.
std::vector<uint8_t> HuffmanBlockWithCounts(const std::vector<uint8_t>& symbols,
                                            const std::array<uint8_t, 256>& counts, int last) {
  std::vector<uint8_t> block = {0, static_cast<uint8_t>(last)};
  block.insert(block.end(), counts.begin(), counts.begin() + last + 1);
  block.push_back(0);
  const media::HuffmanTree tree = media::BuildHuffmanTree(counts);
  std::vector<std::vector<int>> codes(media::kEndOfStreamSymbol + 1);
  const auto walk = [&](auto& self, int node, std::vector<int>& path) -> void {
    if (node <= media::kEndOfStreamSymbol) {
      codes[node] = path;
      return;
    }
    for (int bit = 0; bit < 2; ++bit) {
      path.push_back(bit);
      self(self, tree.child[node][bit], path);
      path.pop_back();
    }
  };
  std::vector<int> path;
  walk(walk, tree.root, path);
  media::BitWriter writer;
  for (uint8_t symbol : symbols)
    for (int bit : codes[symbol]) writer.PutBit(static_cast<uint32_t>(bit));
  for (int bit : codes[media::kEndOfStreamSymbol]) writer.PutBit(static_cast<uint32_t>(bit));
  block.insert(block.end(), writer.bytes().begin(), writer.bytes().end());
  return block;
}

struct PayloadBuilder {
  std::vector<uint8_t> symbols;
  media::BitWriter acBits, dc;
  // When set, the Huffman block uses these counts (symbols 0 ... countsLast).
  const std::array<uint8_t, 256>* counts = nullptr;
  int countsLast = 0;

  void Component(int8_t dcValue, std::vector<uint8_t> blockSymbols = {0x00},
                 std::vector<std::pair<uint32_t, int>> fields = {}) {
    dc.PutField(static_cast<uint8_t>(dcValue), 8);
    symbols.insert(symbols.end(), blockSymbols.begin(), blockSymbols.end());
    for (auto [value, bits] : fields) acBits.PutField(value, bits);
  }
  // A flat 8 x 8 pixel block.
  void Flat(int8_t luma, int8_t cb, int8_t cr) {
    Component(luma);
    Component(cb);
    Component(cr);
  }
  std::vector<uint8_t> Build() const {
    const std::vector<uint8_t> huffman =
        counts ? HuffmanBlockWithCounts(symbols, *counts, countsLast)
               : media::EncodeHuffmanBlock(symbols.data(), symbols.size());
    std::vector<uint8_t> out;
    const auto put = [&out](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(huffman.size()));
    put(static_cast<uint32_t>(symbols.size()));
    out.insert(out.end(), huffman.begin(), huffman.end());
    put(static_cast<uint32_t>(acBits.bytes().size()));
    out.insert(out.end(), acBits.bytes().begin(), acBits.bytes().end());
    put(0);
    out.insert(out.end(), dc.bytes().begin(), dc.bytes().end());
    return out;
  }
};

constexpr int kPictureBlocks = 80 * 60;

// Flat blocks of varied colours for every pixel block from `first` on.
void FillFlat(PayloadBuilder& builder, int first) {
  for (int i = first; i < kPictureBlocks; ++i)
    builder.Flat(static_cast<int8_t>(i * 7 % 200 - 100), static_cast<int8_t>(i % 40 - 20),
                 static_cast<int8_t>(i % 30 - 15));
}

std::vector<uint16_t> ReferencePicture(const std::vector<uint8_t>& payload, int pixelBits) {
  return media_test::ReferenceDecode(payload, 60, 640, 60, pixelBits);
}

TEST(DctImage, CoefficientSixtyThreeEndsTheBlockWithoutEndSymbol) {
  PayloadBuilder builder;
  // Three runs of sixteen zeros reach position 49; 14 more zeros and a 1-bit value land on
  // position 63, which closes the block: the next symbol belongs to the first chroma block.
  builder.Component(10, {0xF0, 0xF0, 0xF0, 0xE1}, {{1, 1}});
  builder.Component(-5, {0x21, 0x00}, {{0, 1}});
  builder.Component(3);
  FillFlat(builder, 1);
  const std::vector<uint8_t> payload = builder.Build();
  for (int bits : {15, 16}) {
    DctStatus status;
    const std::vector<uint16_t> pixels = Decode(payload, 60, DctLayout::Picture, bits, &status);
    EXPECT_EQ(status, DctStatus::Complete);
    EXPECT_EQ(pixels, ReferencePicture(payload, bits));
  }
}

TEST(DctImage, CodesLongerThanTheLookupMatchReference) {
  // Counts that with the end symbol's 1 run 1, 1, 2, 3, 5, ... make each merge take the node
  // made before: a chain twelve deep, whose rare codes are longer than the decoder's lookup
  // and go on bit by bit, also on the unchecked path.
  const uint8_t chain[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};
  std::array<uint8_t, 256> counts{};
  counts[0x00] = 233;
  std::vector<uint8_t> acSymbols;
  for (int j = 0; j < 11; ++j) {
    const uint8_t symbol = static_cast<uint8_t>((j / 3) << 4 | (j % 3 + 1));
    counts[symbol] = chain[j];
    acSymbols.push_back(symbol);
  }
  PayloadBuilder builder;
  builder.counts = &counts;
  builder.countsLast = 0x33;
  for (int i = 0; i < kPictureBlocks * 3; ++i) {
    std::vector<uint8_t> symbols;
    std::vector<std::pair<uint32_t, int>> fields;
    for (int n = 0; n < 3; ++n) {
      const uint8_t symbol = acSymbols[static_cast<size_t>(i * 7 + n * 5) % acSymbols.size()];
      symbols.push_back(symbol);
      fields.push_back({static_cast<uint32_t>(i + n) & ((1u << (symbol & 15)) - 1), symbol & 15});
    }
    symbols.push_back(0x00);
    builder.Component(static_cast<int8_t>(i % 50 - 25), symbols, fields);
  }
  const std::vector<uint8_t> payload = builder.Build();

  media::HuffmanDecoder huffman;
  media::HuffmanDecoder::SymbolReader reader;
  const uint32_t huffmanLength = payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24;
  ASSERT_TRUE(huffman.Begin(payload.data() + 8, huffmanLength, reader));
  ASSERT_GT(reader.longestCode(), media::HuffmanDecoder::kLookupBits);
  for (int bits : {15, 16}) {
    DctStatus status;
    const std::vector<uint16_t> pixels = Decode(payload, 60, DctLayout::Picture, bits, &status);
    EXPECT_EQ(status, DctStatus::Complete);
    EXPECT_EQ(pixels, ReferencePicture(payload, bits));
  }
}

// Coded values at zig-zag positions (ascending), as the symbols and AC fields of a block.
struct CodedBlock {
  std::vector<uint8_t> symbols;
  std::vector<std::pair<uint32_t, int>> fields;
};
CodedBlock CodeBlock(const std::vector<std::pair<int, int>>& values) {
  CodedBlock block;
  int next = 1;
  for (auto [k, value] : values) {
    int run = k - next;
    for (; run >= 16; run -= 16) block.symbols.push_back(0xF0);
    int size = 0;
    while ((std::abs(value) >> size) != 0) ++size;
    block.symbols.push_back(static_cast<uint8_t>(run << 4 | size));
    block.fields.push_back(
        {static_cast<uint32_t>(value > 0 ? value : value + (1 << size) - 1), size});
    next = k + 1;
  }
  if (next < 64) block.symbols.push_back(0x00);
  return block;
}

// Chroma blocks whose coefficients all lie in their first four rows and columns are
// transformed two at a time; the pairs must give the pixels of one at a time, at the edges
// of that region, beside flat blocks and beside blocks that reach further.
TEST(DctImage, SmoothChromaPairsMatchReference) {
  // Zig-zag positions: 9 is row 3, column 0; 6 row 0, column 3; 24 row 3, column 3;
  // 10 row 4, column 0; 14 row 0, column 4; 63 the last.
  const std::vector<std::pair<int, int>> none,
      corner = {{9, -41}, {24, 37}}, top = {{1, 50}, {6, -29}, {12, 7}},
      row4 = {{2, 11}, {10, -33}}, column4 = {{3, -6}, {14, 25}}, last = {{5, 3}, {63, -17}};
  struct Case {
    const std::vector<std::pair<int, int>>& cb;
    const std::vector<std::pair<int, int>>& cr;
  };
  const Case cases[] = {
      {corner, top},  {top, corner}, {corner, none},  {none, top},    {none, none},
      {row4, corner}, {top, row4},   {column4, top},  {corner, last}, {last, column4},
      {row4, none},   {none, last},  {column4, row4}, {last, last},
  };
  const int count = static_cast<int>(std::size(cases));
  PayloadBuilder builder;
  for (int i = 0; i < kPictureBlocks; ++i) {
    const Case& c = cases[i % count];
    const CodedBlock luma = CodeBlock(i % 3 == 0 ? none : top), cb = CodeBlock(c.cb),
                     cr = CodeBlock(c.cr);
    builder.Component(static_cast<int8_t>(i * 7 % 200 - 100), luma.symbols, luma.fields);
    builder.Component(static_cast<int8_t>(i % 40 - 20), cb.symbols, cb.fields);
    builder.Component(static_cast<int8_t>(i % 30 - 15), cr.symbols, cr.fields);
  }
  const std::vector<uint8_t> payload = builder.Build();
  for (int bits : {15, 16}) {
    DctStatus status;
    const std::vector<uint16_t> pixels = Decode(payload, 60, DctLayout::Picture, bits, &status);
    EXPECT_EQ(status, DctStatus::Complete);
    EXPECT_EQ(pixels, ReferencePicture(payload, bits));
  }
}

TEST(DctImage, ErrorDiffusionMatchesReferenceOnFlatColours) {
  // Flat colours between the 5-bit levels: only the diffused error makes the pattern,
  // across block edges, row ends and strips.
  PayloadBuilder builder;
  FillFlat(builder, 0);
  const std::vector<uint8_t> payload = builder.Build();
  for (int bits : {15, 16})
    EXPECT_EQ(Decode(payload, 60, DctLayout::Picture, bits), ReferencePicture(payload, bits));
}

TEST(DctImage, CapacityCheck) {
  PayloadBuilder builder;
  FillFlat(builder, 0);
  std::vector<uint8_t> payload = builder.Build();
  const auto declare = [&payload](uint32_t count) {
    for (int i = 0; i < 4; ++i) payload[4 + i] = static_cast<uint8_t>(count >> (8 * i));
  };
  struct Member {
    DctLayout layout;
    int bits;
    const char* text;
  };
  const Member members[] = {
      {DctLayout::Cube, 15,
       "The module dct needs 5000001 bytes to continue. Contact Tessaly to correct the "
       "problem..."},
      {DctLayout::Cube, 16,
       "The module dct.dll need 5000001 bytes to continue. Contact Tessaly to correct the "
       "problem..."},
      {DctLayout::Picture, 15,
       "The module dct.dll need 5000001 bytes to continue. Contact Tessaly to correct the "
       "problem..."},
      {DctLayout::Picture, 16,
       "The module dct.dll need 5000001 bytes to continue. Contact Tessaly to correct the "
       "problem..."},
  };
  for (const Member& m : members) {
    std::vector<std::pair<std::string, std::string>> boxes;
    const media::MessageBoxCallback box = [&boxes](const std::string& text,
                                                   const std::string& caption) {
      boxes.emplace_back(text, caption);
    };
    std::vector<uint16_t> pixels(
        static_cast<size_t>(media::LayoutWidth(m.layout)) * media::LayoutHeight(m.layout),
        kUntouched);
    declare(5000001);
    EXPECT_EQ(media::DecodeDctImage(pixels.data(), payload.data(), payload.size(), 60, m.layout,
                                    m.bits, box),
              DctStatus::CapacityExceeded);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, m.text);
    EXPECT_EQ(boxes[0].second, "Dct.dll");
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kUntouched),
              static_cast<long>(pixels.size()));
    declare(5000000);
    boxes.clear();
    media::DecodeDctImage(pixels.data(), payload.data(), payload.size(), 60, m.layout, m.bits, box);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(pixels[0], kUntouched);
  }
}

// On damaged data the decoder keeps every block before the first inconsistency: strips
// before it equal the intact decode, the strip it is in is a mix of intact and untouched
// pixels, and everything after it is untouched.
void ExpectPrefixKept(const std::vector<uint16_t>& damaged, const std::vector<uint16_t>& intact,
                      int width, const std::string& what) {
  const size_t strip = static_cast<size_t>(width) * 8;
  size_t first = 0;
  while (
      first < damaged.size() &&
      std::equal(damaged.begin() + first, damaged.begin() + first + strip, intact.begin() + first))
    first += strip;
  for (size_t i = first; i < damaged.size(); ++i) {
    if (i < first + strip) {
      ASSERT_TRUE(damaged[i] == intact[i] || damaged[i] == kUntouched) << what << " at " << i;
    } else {
      ASSERT_EQ(damaged[i], kUntouched) << what << " at " << i;
    }
  }
}

TEST(DctImage, RunsPastCoefficientSixtyThreeStopTheDecode) {
  PayloadBuilder intact;
  FillFlat(intact, 0);
  const std::vector<uint16_t> expected =
      Decode(intact.Build(), 60, DctLayout::Picture, 16, nullptr, kUntouched);
  const std::vector<std::pair<std::vector<uint8_t>, std::vector<std::pair<uint32_t, int>>>> runs = {
      {{0xE1, 0xE1, 0xE1, 0xE1, 0xE1}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}},  // to 75
      {{0xF0, 0xF0, 0xF0, 0xF0}, {}},                                              // to 65
      {{0xF0, 0xF0, 0xF0, 0xF1}, {{1, 1}}},                                        // 63 passed
  };
  for (const auto& [symbols, fields] : runs) {
    PayloadBuilder damaged;
    for (int i = 0; i < 85; ++i)
      damaged.Flat(static_cast<int8_t>(i * 7 % 200 - 100), static_cast<int8_t>(i % 40 - 20),
                   static_cast<int8_t>(i % 30 - 15));
    damaged.Component(1, symbols, fields);  // pixel block 85: strip 1, column 40
    damaged.Component(0);
    damaged.Component(0);
    FillFlat(damaged, 86);
    DctStatus status;
    const std::vector<uint16_t> pixels =
        Decode(damaged.Build(), 60, DctLayout::Picture, 16, &status, kUntouched);
    EXPECT_EQ(status, DctStatus::Damaged);
    ExpectPrefixKept(pixels, expected, 640, "run");
    // Strip 0 and the first five blocks of strip 1 are there; the rest is not.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 640 * 8, expected.begin()));
    EXPECT_EQ(pixels[640 * 8 + 39], expected[640 * 8 + 39]);
    EXPECT_EQ(pixels[640 * 8 + 40], kUntouched);
  }
}

TEST(DctImage, TruncatedPayloadsKeepWhatCameBefore) {
  const std::vector<uint8_t>& payload = CodedPicture(DctLayout::Picture, 75);
  const std::vector<uint16_t> intact =
      Decode(payload, 75, DctLayout::Picture, 16, nullptr, kUntouched);
  std::vector<size_t> cuts = {0, 3, 8, 9, 20, payload.size() - 1};
  for (size_t i = 1; i < 40; ++i) cuts.push_back(payload.size() * i / 40);
  for (size_t cut : cuts) {
    const std::vector<uint8_t> cutPayload(payload.begin(), payload.begin() + cut);
    DctStatus status;
    const std::vector<uint16_t> pixels =
        Decode(cutPayload, 75, DctLayout::Picture, 16, &status, kUntouched);
    EXPECT_EQ(status, DctStatus::Damaged) << cut;
    ExpectPrefixKept(pixels, intact, 640, "cut at " + std::to_string(cut));
  }
}

TEST(DctImage, WrongLengthsStayInsideTheirBuffers) {
  const std::vector<uint8_t>& payload = CodedPicture(DctLayout::Picture, 75);
  const std::vector<uint16_t> intact =
      Decode(payload, 75, DctLayout::Picture, 16, nullptr, kUntouched);
  const uint32_t huffmanLength = payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24;
  const uint32_t symbolCount = payload[4] | payload[5] << 8 | payload[6] << 16 | payload[7] << 24;
  struct Patch {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Patch patches[] = {
      {"huge Huffman length", 0, 0xFFFFFFF0u},
      {"Huffman length one short", 0, huffmanLength - 1},
      {"half the symbols declared", 4, symbolCount / 2},
      {"no symbols declared", 4, 0},
      {"huge AC length", 8 + huffmanLength, 0xFFFFFFFFu},
      {"AC length zero", 8 + huffmanLength, 0},
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> damaged = payload;
    for (int i = 0; i < 4; ++i) damaged[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
    DctStatus status;
    const std::vector<uint16_t> pixels =
        Decode(damaged, 75, DctLayout::Picture, 16, &status, kUntouched);
    EXPECT_EQ(status, DctStatus::Damaged) << p.what;
    ExpectPrefixKept(pixels, intact, 640, p.what);
  }
}

}  // namespace
