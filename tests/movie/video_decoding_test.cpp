// The movie video coding: the block offset table, intra and predicted frames (from
// hand-built payloads and through the encoders), and the display conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "movie/block_offsets.h"
#include "movie/frame_blit.h"
#include "movie/frame_encoders.h"
#include "movie/intra_frame.h"
#include "movie/movie_huffman.h"
#include "movie/predicted_frame.h"
#include "tests/media/natural_picture.h"

namespace movie {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST(BlockOffsetTable, FirstAndLastEntries) {
  const auto& table = BlockDisplacements();
  const std::vector<std::pair<int, int>> first = {{0, 0},   {0, -1}, {-1, 0}, {1, 0}, {0, 1},
                                                  {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -2},
                                                  {-2, 0},  {2, 0},  {0, 2}};
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].dx, first[i].first);
    EXPECT_EQ(table[i].dy, first[i].second);
  }
  EXPECT_EQ(table.back().dx, -32);
  EXPECT_EQ(table.back().dy, -32);
  const auto offsets = BlockOffsets(640);
  EXPECT_EQ(offsets[0], 0);
  EXPECT_EQ(offsets[1], -640);
  EXPECT_EQ(offsets[255], -32 * 640 - 32);
}

TEST(IntraQuant, FirstRow) {
  const auto& q = IntraQuant();
  const int32_t row[8] = {16, 15, 13, 19, 24, 31, 28, 17};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(q[static_cast<size_t>(i)], row[i]) << i;
}

TEST(IntraPixel, GreyAndTheWrapCase) {
  EXPECT_EQ(IntraPixel(0, 0, 0), 0x8410);  // Y 128: red 16, green 32, blue 16
  // Luma and red chroma above 255 wrap the red field to 0 and leave the others as added.
  const uint16_t wrapped = IntraPixel(127, 0, 10);  // Y + V = 265
  EXPECT_EQ(wrapped >> 11, (265 & 0xF8) >> 3);
  EXPECT_EQ(IntraPixel(127, 0, 0), 0xFFFF);
  // Blue beyond 255 spills into green, whose carry runs through red: white becomes black.
  EXPECT_EQ(IntraPixel(127, 1, 0), 0x0000);
}

// One grey 16 x 16 macroblock written by hand: all twelve symbols are 0 (DC of 0 bits,
// end of block). Counts: symbol 0 twelve times; the tree gives symbol 0 the code 1 and the
// end symbol the code 0, so the code bits are twelve 1s and a 0 in one 32-bit word.
std::vector<uint8_t> HandBuiltGreyIntra() {
  std::vector<uint8_t> p;
  PutU32(p, 0);  // no coefficient bits
  PutU32(p, 0);  // unused
  PutU32(p, 12);
  for (uint8_t b : {0x00, 0x00, 0x0C, 0x00}) p.push_back(b);  // counts: 0..0 = 12, end
  PutU32(p, 0xFFF00000u);
  return p;
}

TEST(IntraFrame, HandBuiltGreyMacroblock) {
  std::vector<uint16_t> picture(256, 0x1234);
  std::vector<uint8_t> symbols;
  const auto payload = HandBuiltGreyIntra();
  ASSERT_TRUE(DecodeIntraPayload(payload.data(), payload.size(), picture.data(), 16, 16, symbols));
  for (uint16_t p : picture) ASSERT_EQ(p, 0x8410);
}

TEST(IntraFrame, DamagedPayloadsStayInsideTheirBuffers) {
  const auto good = HandBuiltGreyIntra();
  std::vector<uint8_t> symbols;
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> damaged(good.begin(), good.begin() + static_cast<long>(cut));
    std::vector<uint16_t> picture(256);
    DecodeIntraPayload(damaged.data(), damaged.size(), picture.data(), 16, 16, symbols);
  }
  std::vector<uint8_t> huge = good;
  huge[0] = 0xFF;  // coefficient bits longer than the payload
  std::vector<uint16_t> picture(256);
  EXPECT_FALSE(DecodeIntraPayload(huge.data(), huge.size(), picture.data(), 16, 16, symbols));
}

TEST(MovieHuffman, RoundTripWithWordPacking) {
  std::vector<uint8_t> symbols;
  for (int i = 0; i < 1000; ++i) symbols.push_back(static_cast<uint8_t>((i * i) % 37));
  const auto block = EncodeMovieHuffman(symbols.data(), symbols.size());
  std::vector<uint8_t> out(symbols.size());
  EXPECT_EQ(ExpandMovieHuffman(block.data(), block.size(), out.data(), out.size()),
            static_cast<long>(symbols.size()));
  EXPECT_EQ(out, symbols);
}

// A predicted payload from code bits (as a string of '0' and '1'), words and indexes.
std::vector<uint8_t> Predicted(const std::string& bits, const std::vector<uint16_t>& words,
                               const std::vector<uint8_t>& indexes) {
  std::vector<uint32_t> codeWords((bits.size() + 31) / 32, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') codeWords[i / 32] |= 0x80000000u >> (i % 32);
  std::vector<uint8_t> p;
  PutU32(p, 0);
  PutU32(p, 0);
  PutU32(p, static_cast<uint32_t>(codeWords.size() * 4));
  PutU32(p, static_cast<uint32_t>(words.size() * 2));
  PutU32(p, 0);
  for (uint32_t w : codeWords) PutU32(p, w);
  for (uint16_t w : words) {
    p.push_back(static_cast<uint8_t>(w));
    p.push_back(static_cast<uint8_t>(w >> 8));
  }
  p.insert(p.end(), indexes.begin(), indexes.end());
  return p;
}

TEST(PredictedFrame, KeepLeavesTheBackPictureFromTwoFramesBefore) {
  const auto offsets = BlockOffsets(16);
  std::vector<uint16_t> reference(16 * 8, 0x8410), back(16 * 8, 0x0001);
  // Block 0: fill (11111) with red; block 1: keep (1110).
  const auto payload = Predicted(
      "11111"
      "1110",
      {0xF800}, {});
  ASSERT_TRUE(DecodePredictedPayload(payload.data(), payload.size(), reference.data(), back.data(),
                                     16, 8, offsets.data()));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(back[y * 16 + x], x < 8 ? 0xF800 : 0x0001);
}

TEST(PredictedFrame, CorrectionCarriesAcrossAPixelPair) {
  const auto offsets = BlockOffsets(8);
  std::vector<uint16_t> reference(64), target(64);
  for (int i = 0; i < 64; i += 2) {
    reference[static_cast<size_t>(i)] = 0xFFFF;
    reference[static_cast<size_t>(i) + 1] = 0x0000;
  }
  // Motion copy with correction (11110), index 0, w = 1.
  const auto payload = Predicted("11110", {1}, {0});
  ASSERT_TRUE(DecodePredictedPayload(payload.data(), payload.size(), reference.data(),
                                     target.data(), 8, 8, offsets.data()));
  EXPECT_EQ(target[0], 0x0000);
  EXPECT_EQ(target[1], 0x0002);
}

TEST(PredictedFrame, SplitsDownToPixelPairs) {
  const auto offsets = BlockOffsets(8);
  std::vector<uint16_t> reference(64, 7), target(64, 0);
  // 8x8 split top/bottom (10); top 8x4 split left/right... here: top half 8x4 is a copy (0),
  // bottom 8x4 split top/bottom (10) into 8x2 fill (11111, w 9) and 8x2 split top/bottom
  // (10) into two 8x1: first split left/right (10) into 4x1 copy (0) and 4x1 split (10) into
  // 2x1 two pixels (1111: 5, 6) and 2x1 fill (1110: 8); last 8x1 keep (110).
  const auto payload = Predicted(
      "10"
      "0"
      "10"
      "11111"
      "10"
      "10"
      "0"
      "10"
      "1111"
      "1110"
      "110",
      {9, 5, 6, 8}, {0, 0});
  ASSERT_TRUE(DecodePredictedPayload(payload.data(), payload.size(), reference.data(),
                                     target.data(), 8, 8, offsets.data()));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(target[static_cast<size_t>(i)], 7);
  for (int i = 32; i < 48; ++i) EXPECT_EQ(target[static_cast<size_t>(i)], 9);
  const std::vector<uint16_t> row6 = {7, 7, 7, 7, 5, 6, 8, 8};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(target[static_cast<size_t>(48 + x)], row6[static_cast<size_t>(x)]);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(target[static_cast<size_t>(56 + x)], 0);
}

TEST(PredictedFrame, MotionSourceOutsideThePictureIsDamage) {
  const auto offsets = BlockOffsets(8);
  std::vector<uint16_t> reference(64, 7), target(64, 0);
  const auto payload = Predicted("0", {}, {1});  // (0, -1) from the top row
  EXPECT_FALSE(DecodePredictedPayload(payload.data(), payload.size(), reference.data(),
                                      target.data(), 8, 8, offsets.data()));
  EXPECT_EQ(target[0], 0);
}

struct ConversionCase {
  const char* name;
  int conversion;
  uint16_t source;
  uint32_t expected;
};
// A failing case is printed by its name.
void PrintTo(const ConversionCase& c, std::ostream* out) {
  *out << c.name;
}

class BlitConversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(BlitConversion, ConvertsOnePixel) {
  const ConversionCase& c = GetParam();
  uint32_t out = 0xDEADBEEF;
  ASSERT_TRUE(BlitPixels(&out, 4, &c.source, 2, 1, 1, c.conversion));
  const uint32_t mask = c.conversion == ConvertTo32 ? 0xFFFFFFFFu : 0xFFFFu;
  EXPECT_EQ(out & mask, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, BlitConversion,
    testing::Values(ConversionCase{"white_to_555", ConvertTo555, 0xFFFF, 0x7FFF},
                    ConversionCase{"green_low_bit_dropped", ConvertTo555, 0x0020, 0x0000},
                    ConversionCase{"unchanged", ConvertNone, 0x1234, 0x1234},
                    ConversionCase{"red_to_32", ConvertTo32, 0xF800, 0x00F80000},
                    ConversionCase{"white_to_32", ConvertTo32, 0xFFFF, 0x00F8FCF8}),
    [](const testing::TestParamInfo<ConversionCase>& info) {
      return std::string(info.param.name);
    });

TEST(Blit, OtherConversionsCopyNothing) {
  uint16_t source = 1, out = 9;
  EXPECT_FALSE(BlitPixels(&out, 2, &source, 2, 1, 1, 4));
  EXPECT_EQ(out, 9);
}

double Psnr(const std::vector<uint16_t>& a, const RgbPicture& b) {
  double error = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int r = (a[i] >> 11) << 3, g = (a[i] >> 5 & 63) << 2, bl = (a[i] & 31) << 3;
    const int dr = r - b.rgb[3 * i], dg = g - b.rgb[3 * i + 1], db = bl - b.rgb[3 * i + 2];
    error += dr * dr + dg * dg + db * db;
  }
  error /= 3.0 * static_cast<double>(a.size());
  return error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / error);
}

RgbPicture Natural(int width, int height, uint32_t seed) {
  return RgbPicture{width, height, media_test::MakeNaturalPicture(width, height, seed)};
}

struct QualityCase {
  int quality;
  double minimumPsnr;
};
// A failing case is printed by its quality.
void PrintTo(const QualityCase& c, std::ostream* out) {
  *out << "quality " << c.quality;
}

class IntraRoundTrip : public testing::TestWithParam<QualityCase> {};

TEST_P(IntraRoundTrip, DecodesWithinTheQuality) {
  const RgbPicture picture = Natural(64, 48, 7);
  const auto payload = EncodeIntraFrame(picture, GetParam().quality);
  std::vector<uint16_t> decoded(64 * 48);
  std::vector<uint8_t> symbols;
  ASSERT_TRUE(DecodeIntraPayload(payload.data(), payload.size(), decoded.data(), 64, 48, symbols));
  EXPECT_GE(Psnr(decoded, picture), GetParam().minimumPsnr);
}

INSTANTIATE_TEST_SUITE_P(Qualities, IntraRoundTrip,
                         testing::Values(QualityCase{95, 27}, QualityCase{75, 26},
                                         QualityCase{50, 24}),
                         [](const testing::TestParamInfo<QualityCase>& info) {
                           return "quality_" + std::to_string(info.param.quality);
                         });

TEST(PredictedRoundTrip, EveryPixelWithinTheTolerance) {
  const RgbPicture first = Natural(64, 48, 3);
  RgbPicture second = first;
  // The second picture moves by 3 pixels and gets a brighter square.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) {
        const int sx = std::max(0, x - 3);
        uint8_t v = first.rgb[3 * (static_cast<size_t>(y) * 64 + sx) + c];
        if (x > 20 && x < 40 && y > 10 && y < 30) v = static_cast<uint8_t>(std::min(255, v + 40));
        second.rgb[3 * (static_cast<size_t>(y) * 64 + x) + c] = v;
      }
  const std::vector<uint16_t> current = ToRgb565(first), target = ToRgb565(second);
  std::vector<uint16_t> back(64 * 48, 0);
  for (int tolerance : {0, 8, 24}) {
    SCOPED_TRACE(tolerance);
    std::vector<uint16_t> out = back;
    const auto payload =
        EncodePredictedFrame(target.data(), current.data(), out.data(), 64, 48, tolerance);
    const auto offsets = BlockOffsets(64);
    ASSERT_TRUE(DecodePredictedPayload(payload.data(), payload.size(), current.data(), out.data(),
                                       64, 48, offsets.data()));
    int worst = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      const uint16_t a = out[i], b = target[i];
      worst = std::max({worst, std::abs((a >> 11) - (b >> 11)) << 3,
                        std::abs((a >> 5 & 63) - (b >> 5 & 63)) << 2,
                        std::abs((a & 31) - (b & 31)) << 3});
    }
    EXPECT_LE(worst, tolerance);
  }
}

}  // namespace
}  // namespace movie
