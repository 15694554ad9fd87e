// Animation blocks: the square decoder against hand-built payloads and the plain reference,
// and the frame walk (listing, opening, frames, "JUMP") over hand-built warp files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/stream.h"
#include "media/animation_block.h"
#include "media/bit_writer.h"
#include "media/dct_blocks.h"
#include "media/dct_encoder.h"
#include "media/huffman_decoder.h"
#include "media/huffman_encoder.h"
#include "media/warp_writer.h"
#include "tests/media/reference_decoder.h"

namespace {

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The DC stream's byte for a value: fields are read from the top bit down, bit 0 first.
uint8_t DcByte(int8_t value) {
  media::BitWriter writer;
  writer.PutField(static_cast<uint8_t>(value), 8);
  return writer.bytes()[0];
}

// A payload from its parts: the Huffman block, the number of symbols, the AC bits and the DC
// bytes.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& huffman, uint32_t symbols,
                             const std::vector<uint8_t>& acBits, const std::vector<uint8_t>& dc) {
  std::vector<uint8_t> out;
  PutLe32(out, static_cast<uint32_t>(huffman.size()));
  PutLe32(out, symbols);
  out.insert(out.end(), huffman.begin(), huffman.end());
  PutLe32(out, static_cast<uint32_t>(acBits.size()));
  out.insert(out.end(), acBits.begin(), acBits.end());
  PutLe32(out, static_cast<uint32_t>(dc.size()));
  out.insert(out.end(), dc.begin(), dc.end());
  return out;
}

// Squares with only DC values (luma, first chroma, second chroma each), written byte by
// byte: the Huffman block counts symbol 0x00 twice, which gives the end symbol the code 0
// and 0x00 the code 1; every component is one 0x00.
std::vector<uint8_t> DcOnlyPayload(const std::vector<std::array<int8_t, 3>>& squares) {
  std::vector<uint8_t> huffman = {0x00, 0x00, 0x02, 0x00};  // counts of 0 ... 0: {2}; end
  const size_t symbols = squares.size() * 3;
  std::vector<uint8_t> codes((symbols + 1 + 7) / 8, 0);
  for (size_t i = 0; i < symbols; ++i) codes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  huffman.insert(huffman.end(), codes.begin(), codes.end());
  std::vector<uint8_t> dc;
  for (const auto& square : squares)
    for (int8_t value : square) dc.push_back(DcByte(value));
  return Payload(huffman, static_cast<uint32_t>(symbols), {}, dc);
}

// One square whose luma has one AC value at zig-zag position 1 (symbol `symbol`, field
// `bits`), its chroma flat.
std::vector<uint8_t> OneAcPayload(uint8_t symbol, uint32_t bits) {
  const std::vector<uint8_t> symbols = {symbol, 0x00, 0x00, 0x00};
  media::BitWriter ac;
  ac.PutField(bits, symbol & 15);
  return Payload(media::EncodeHuffmanBlock(symbols.data(), symbols.size()), 4, ac.bytes(),
                 {DcByte(5), DcByte(-3), DcByte(7)});
}

// Decodes into an image of `pixels` filled with `fill`.
std::vector<uint16_t> DecodeInto(size_t pixels, int pitch, const std::vector<uint32_t>& positions,
                                 const std::vector<uint8_t>& payload, int32_t quality, int bits,
                                 media::DctBlocksStatus* status = nullptr, uint16_t fill = 0x1234) {
  std::vector<uint16_t> image(pixels, fill);
  const media::DctBlocksStatus got = media::DecodeDctBlocks(
      image.data(), image.size(), positions.data(), static_cast<int>(positions.size()), pitch,
      payload.data(), payload.size(), quality, bits);
  if (status) *status = got;
  return image;
}

std::vector<uint16_t> Square(const std::vector<uint16_t>& image, int pitch, uint32_t position) {
  std::vector<uint16_t> square;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) square.push_back(image[position + r * pitch + c]);
  return square;
}

// ---- The square decoder ------------------------------------------------------------------

struct FormatCase {
  int bits;
  const char* name;
};
// A failing case is printed by its name.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.name;
}
class SquareFormatTest : public testing::TestWithParam<FormatCase> {};

// Luma DC 10 at quality 50: step 32, so every sample is 2 x 10 and Y = 148; no chroma. The
// first pixel is 148 in each channel before any error reaches it.
TEST_P(SquareFormatTest, FlatSquareStartsWithItsExactColourAndMatchesTheReference) {
  const std::vector<uint8_t> payload = DcOnlyPayload({{10, 0, 0}});
  const std::vector<uint16_t> image = DecodeInto(64, 8, {0}, payload, 50, GetParam().bits);
  const uint16_t first =
      GetParam().bits == 16 ? (18 << 11 | 37 << 5 | 18) : (18 << 10 | 18 << 5 | 18);
  EXPECT_EQ(image[0], first);
  EXPECT_EQ(image, media_test::ReferenceDecodeSquares(payload, 50, 1, GetParam().bits)[0]);
}

// Squares of natural-looking content through the encoder, then the fast decoder against the
// plain one, at several qualities.
TEST_P(SquareFormatTest, CodedSquaresMatchTheReference) {
  std::mt19937 random(7);
  std::vector<media::RgbSquare> squares(40);
  for (size_t s = 0; s < squares.size(); ++s)
    for (int i = 0; i < 64; ++i)
      for (int ch = 0; ch < 3; ++ch)
        squares[s][static_cast<size_t>(i * 3 + ch)] = static_cast<uint8_t>(
            (s * 37 + static_cast<size_t>(i % 8) * 20 * (ch + 1) + random() % 60) & 0xFF);
  for (int32_t quality : {0, 30, 50, 75, 100}) {
    const std::vector<uint8_t> payload = media::EncodeDctBlocks(squares, quality);
    std::vector<uint32_t> positions;
    for (uint32_t s = 0; s < squares.size(); ++s)
      positions.push_back((s / 8) * 8 * 64 + (s % 8) * 8);
    const std::vector<uint16_t> image =
        DecodeInto(64 * 40, 64, positions, payload, quality, GetParam().bits);
    const auto reference = media_test::ReferenceDecodeSquares(
        payload, quality, static_cast<int>(squares.size()), GetParam().bits);
    for (size_t s = 0; s < squares.size(); ++s)
      ASSERT_EQ(Square(image, 64, positions[s]), reference[s])
          << "square " << s << " at quality " << quality;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, SquareFormatTest,
                         testing::Values(FormatCase{16, "rgb565"}, FormatCase{15, "rgb555"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Squares with one coded value each, at zig-zag position k of one component (the others
// flat): every extent of coefficients, in rows and columns, that a square can have.
std::vector<uint8_t> OneValueSquaresPayload(const std::vector<std::array<int, 2>>& places) {
  std::vector<uint8_t> symbols, dc;
  media::BitWriter ac;
  for (size_t s = 0; s < places.size(); ++s) {
    const auto [component, k] = places[s];
    for (int c = 0; c < 3; ++c) {
      dc.push_back(DcByte(static_cast<int8_t>(c * 20 - 20 + static_cast<int>(s % 7))));
      if (c != component) {
        symbols.push_back(0x00);
        continue;
      }
      int run = k - 1;
      for (; run >= 16; run -= 16) symbols.push_back(0xF0);
      // A 7-bit field: -100 ... -64 and 64 ... 100, so that the sign and the size both count.
      const uint32_t field = s % 2 ? 100 : 27;
      symbols.push_back(static_cast<uint8_t>(run << 4 | 7));
      ac.PutField(field, 7);
      if (k != 63) symbols.push_back(0x00);
    }
  }
  return Payload(media::EncodeHuffmanBlock(symbols.data(), symbols.size()),
                 static_cast<uint32_t>(symbols.size()), ac.bytes(), dc);
}

// Every zig-zag position of every component, in squares of their own and side by side in
// one frame (where neighbours of other extents share a batch), matches the reference.
TEST(DctBlocksTest, EveryExtentOfCoefficientsMatchesTheReference) {
  std::vector<std::array<int, 2>> places;
  for (int component = 0; component < 3; ++component)
    for (int k = 1; k < 64; ++k) places.push_back({component, k});
  for (const auto& place : places) {
    const std::vector<uint8_t> payload = OneValueSquaresPayload({place});
    ASSERT_EQ(DecodeInto(64, 8, {0}, payload, 40, 16),
              media_test::ReferenceDecodeSquares(payload, 40, 1, 16)[0])
        << "component " << place[0] << ", position " << place[1];
  }
  const std::vector<uint8_t> payload = OneValueSquaresPayload(places);
  std::vector<uint32_t> positions;
  for (uint32_t s = 0; s < places.size(); ++s) positions.push_back(s * 8);
  const std::vector<uint16_t> image = DecodeInto(
      places.size() * 64, static_cast<int>(places.size()) * 8, positions, payload, 40, 15);
  const auto reference =
      media_test::ReferenceDecodeSquares(payload, 40, static_cast<int>(places.size()), 15);
  for (size_t s = 0; s < places.size(); ++s)
    ASSERT_EQ(Square(image, static_cast<int>(places.size()) * 8, positions[s]), reference[s])
        << "square " << s;
}

// A coded 200 keeps only its low byte: the same square as a coded -56 (a 6-bit field 7).
TEST(DctBlocksTest, CodedValuesKeepOnlyTheirLowByte) {
  const std::vector<uint8_t> big = OneAcPayload(0x08, 200), small = OneAcPayload(0x06, 7);
  const std::vector<uint16_t> fromBig = DecodeInto(64, 8, {0}, big, 50, 16);
  EXPECT_EQ(fromBig, DecodeInto(64, 8, {0}, small, 50, 16));
  EXPECT_EQ(fromBig, media_test::ReferenceDecodeSquares(big, 50, 1, 16)[0]);
  EXPECT_NE(fromBig, DecodeInto(64, 8, {0}, OneAcPayload(0x08, 0x7F), 50, 16));
}

// Each square lands at its position with the image's pitch; the pixels around it keep their
// content, and a square that would reach past the image is not painted.
TEST(DctBlocksTest, SquaresGoToTheirPositionsAndStayInsideTheImage) {
  constexpr int kPitch = 256;
  constexpr size_t kPixels = 256 * 32;
  const std::vector<uint8_t> payload = DcOnlyPayload({{10, 0, 0}, {-40, 20, -20}, {60, 0, 0}});
  const std::vector<uint32_t> positions = {8 * kPitch + 16, 0, kPixels - 7 * kPitch - 4};
  const std::vector<uint16_t> image = DecodeInto(kPixels, kPitch, positions, payload, 50, 16);
  const auto reference = media_test::ReferenceDecodeSquares(payload, 50, 3, 16);
  EXPECT_EQ(Square(image, kPitch, positions[0]), reference[0]);
  EXPECT_EQ(Square(image, kPitch, positions[1]), reference[1]);
  size_t untouched = 0;
  for (uint16_t p : image) untouched += p == 0x1234;
  EXPECT_EQ(untouched, kPixels - 128);
}

// A payload cut anywhere paints the squares before the cut and reports the damage.
TEST(DctBlocksTest, CutPayloadsStayInsideTheirBuffers) {
  const std::vector<uint8_t> whole = DcOnlyPayload({{10, 0, 0}, {-40, 20, -20}});
  const std::vector<uint16_t> complete = DecodeInto(128, 16, {0, 8}, whole, 50, 16);
  for (size_t length = 0; length < whole.size(); ++length) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
    media::DctBlocksStatus status;
    const std::vector<uint16_t> image = DecodeInto(128, 16, {0, 8}, cut, 50, 16, &status);
    EXPECT_EQ(status, media::DctBlocksStatus::Damaged) << "cut at " << length;
  }
  const std::vector<uint8_t> lastDcMissing(whole.begin(), whole.end() - 1);
  EXPECT_EQ(Square(DecodeInto(128, 16, {0, 8}, lastDcMissing, 50, 16), 16, 0),
            Square(complete, 16, 0));
}

// A payload whose Huffman block keeps only its first `huffmanKept` bytes and whose AC-bits
// stream keeps only its first `acKept`, the other parts as they were.
std::vector<uint8_t> CutStreams(const std::vector<uint8_t>& payload, size_t huffmanKept,
                                size_t acKept) {
  auto le32 = [&](size_t at) {
    return static_cast<size_t>(payload[at]) | static_cast<size_t>(payload[at + 1]) << 8 |
           static_cast<size_t>(payload[at + 2]) << 16 | static_cast<size_t>(payload[at + 3]) << 24;
  };
  const size_t huffman = le32(0), acAt = 12 + huffman, ac = le32(8 + huffman);
  const auto from = [&](size_t at) { return payload.begin() + static_cast<long>(at); };
  return Payload(std::vector<uint8_t>(from(8), from(8 + huffmanKept)),
                 static_cast<uint32_t>(le32(4)),
                 std::vector<uint8_t>(from(acAt), from(acAt + acKept)),
                 std::vector<uint8_t>(from(acAt + ac + 4), payload.end()));
}

// Symbols or AC bits that end early: the squares before the one that runs out are painted as
// from the whole payload, the others not at all, and the damage is reported.
TEST(DctBlocksTest, StreamsCutShortPaintOnlyTheSquaresBeforeTheCut) {
  std::mt19937 random(11);
  std::vector<media::RgbSquare> squares(24);
  for (auto& square : squares)
    for (uint8_t& value : square) value = static_cast<uint8_t>(random());
  const std::vector<uint8_t> payload = media::EncodeDctBlocks(squares, 90);
  std::vector<uint32_t> positions;
  for (uint32_t s = 0; s < squares.size(); ++s) positions.push_back(s * 8);
  const int pitch = static_cast<int>(squares.size()) * 8;
  const size_t pixels = squares.size() * 64;
  const std::vector<uint16_t> whole = DecodeInto(pixels, pitch, positions, payload, 90, 16);
  const uint32_t huffman = static_cast<uint32_t>(payload[0] | payload[1] << 8);
  const uint32_t ac = static_cast<uint32_t>(payload[8 + huffman] | payload[9 + huffman] << 8);
  ASSERT_GT(ac, 0u);
  for (int stream = 0; stream < 2; ++stream) {
    const uint32_t length = stream == 0 ? huffman : ac;
    for (uint32_t kept = 0; kept < length; ++kept) {
      const std::vector<uint8_t> cut =
          stream == 0 ? CutStreams(payload, kept, ac) : CutStreams(payload, huffman, kept);
      media::DctBlocksStatus status;
      const std::vector<uint16_t> image =
          DecodeInto(pixels, pitch, positions, cut, 90, 16, &status, 0x1234);
      size_t painted = 0;
      while (painted < squares.size() &&
             Square(image, pitch, positions[painted]) != std::vector<uint16_t>(64, 0x1234))
        ++painted;
      for (size_t s = 0; s < squares.size(); ++s)
        ASSERT_EQ(Square(image, pitch, positions[s]), s < painted
                                                          ? Square(whole, pitch, positions[s])
                                                          : std::vector<uint16_t>(64, 0x1234))
            << "stream " << stream << " cut to " << kept << " bytes, square " << s;
      // Only the bits of the end symbol may be missing from a payload that paints it all.
      EXPECT_EQ(status == media::DctBlocksStatus::Damaged, painted < squares.size())
          << "stream " << stream << " cut to " << kept << " bytes";
    }
  }
}

// ---- The frame walk --------------------------------------------------------------------

std::vector<uint8_t> FrameChunk(const std::vector<uint32_t>& positions,
                                const std::vector<std::array<int8_t, 3>>& dcs) {
  std::vector<uint8_t> body;
  PutLe32(body, static_cast<uint32_t>(positions.size()));
  for (uint32_t p : positions) PutLe32(body, p);
  const std::vector<uint8_t> payload = DcOnlyPayload(dcs);
  PutLe32(body, 50);
  PutLe32(body, static_cast<uint32_t>(payload.size()));
  body.insert(body.end(), payload.begin(), payload.end());
  return media::MakeChunk("FRAM", body);
}

std::vector<uint8_t> BlockChunk(const char* name, int32_t frameCount,
                                const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body(32, 0);
  for (size_t i = 0; name[i]; ++i) body[i] = static_cast<uint8_t>(name[i]);
  PutLe32(body, static_cast<uint32_t>(frameCount));
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  return media::MakeChunk("ANWP", body);
}

std::vector<uint8_t> JumpChunk(int32_t target) {
  std::vector<uint8_t> body;
  PutLe32(body, static_cast<uint32_t>(target));
  return media::MakeChunk("JUMP", body);
}

std::vector<uint8_t> OtherChunk() {
  return media::MakeChunk("NOTE", {1, 2, 3});
}

// A file's bytes in a stream, and the 64 x 16 image (pitch 64) frames are decoded into.
struct Played {
  explicit Played(std::vector<uint8_t> file)
      : bytes(std::move(file)), stream(bytes.data(), static_cast<uint32_t>(bytes.size())) {}
  bool next() {
    return media::DecodeNextAnimationFrame(stream, position, image.data(), image.size(), 64, 16);
  }
  std::vector<uint8_t> bytes;
  MemoryStream stream;
  media::AnimPlayPosition position;
  std::vector<uint16_t> image = std::vector<uint16_t>(64 * 16, 0);
};

TEST(AnimationBlockTest, CountsAndNamesTheBlocksInFileOrder) {
  std::vector<uint8_t> file =
      media::MakeWarpFile({BlockChunk("candle", 1, {FrameChunk({0}, {{1, 0, 0}})}), OtherChunk(),
                           BlockChunk("Clock", 0, {}), BlockChunk("candle", 0, {})});
  MemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
  ASSERT_EQ(media::CountAnimationBlocks(stream, nullptr), 3);
  std::vector<media::AnimBlockName> names(3);
  ASSERT_EQ(media::CountAnimationBlocks(stream, names.data()), 3);
  EXPECT_STREQ(names[0].data(), "candle");
  EXPECT_STREQ(names[1].data(), "Clock");
  EXPECT_STREQ(names[2].data(), "candle");

  std::vector<uint8_t> noHead = file;
  noHead[0] = 'X';
  MemoryStream broken(noHead.data(), static_cast<uint32_t>(noHead.size()));
  EXPECT_EQ(media::CountAnimationBlocks(broken, nullptr), 0);
  FileStream missing("/nonexistent/warp.vr");
  EXPECT_EQ(media::CountAnimationBlocks(missing, nullptr), 0);
}

TEST(AnimationBlockTest, OpensTheFirstBlockOfExactlyThatName) {
  const std::vector<uint8_t> file =
      media::MakeWarpFile({OtherChunk(), BlockChunk("clock", 4, {}), BlockChunk("clock", 9, {})});
  MemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
  media::AnimPlayPosition position{7, 7, 7, 7};
  EXPECT_FALSE(media::OpenAnimationBlock(stream, "Clock", position));
  EXPECT_EQ(position.frameCount, 7) << "a failed open leaves the record as it was";
  ASSERT_TRUE(media::OpenAnimationBlock(stream, "clock", position));
  EXPECT_EQ(position.frameCount, 4);
  EXPECT_EQ(position.frameIndex, 0);
  // HEAD, the other chunk (11 bytes), the block's header, name and count.
  EXPECT_EQ(position.firstFramePosition, 8 + 11 + 8 + 36);
  EXPECT_EQ(position.framePosition, position.firstFramePosition);
}

// Frames, an empty frame and a foreign chunk, then "JUMP" to frame 1: the foreign chunk
// costs a call and no frame, and counts in the jump's skip.
TEST(AnimationBlockTest, WalksFramesAndFollowsTheJump) {
  Played played(media::MakeWarpFile(
      {BlockChunk("flame", 3,
                  {FrameChunk({0}, {{10, 0, 0}}), media::MakeChunk("FRAM", {}), OtherChunk(),
                   FrameChunk({8}, {{-20, 0, 0}}), JumpChunk(1)})}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "flame", played.position));
  const int32_t first = played.position.firstFramePosition;
  const int32_t emptyAt = first + 24 + static_cast<int32_t>(DcOnlyPayload({{10, 0, 0}}).size());
  struct Step {
    int32_t frameIndex;
    bool paintsSecond;
  };
  const Step steps[] = {{1, false}, {2, false}, {2, false}, {1, true},
                        {2, false}, {2, false}, {1, true}};
  for (size_t call = 0; call < std::size(steps); ++call) {
    std::fill(played.image.begin() + 8, played.image.begin() + 16, 0);
    ASSERT_TRUE(played.next()) << "call " << call;
    EXPECT_EQ(played.position.frameIndex, steps[call].frameIndex) << "call " << call;
    EXPECT_EQ(played.image[8] != 0, steps[call].paintsSecond) << "call " << call;
  }
  EXPECT_EQ(played.position.framePosition, emptyAt) << "the jump goes on at frame 1";
  EXPECT_NE(played.image[0], 0) << "frame 0 painted the first square";
}

struct EndingCase {
  const char* name;
  std::vector<std::vector<uint8_t>> after;  // chunks after the two frames
  bool loops;
};
// A failing case is printed by its name.
void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class BlockEndingTest : public testing::TestWithParam<EndingCase> {};

// The call that shows the last frame also looks at what follows: a "JUMP" to one of the
// block's frames goes on, anything else ends the block.
TEST_P(BlockEndingTest, TheCallThatShowsTheLastFrameDecides) {
  std::vector<std::vector<uint8_t>> chunks = {FrameChunk({0}, {{10, 0, 0}}),
                                              FrameChunk({8}, {{30, 0, 0}})};
  for (const auto& chunk : GetParam().after) chunks.push_back(chunk);
  Played played(media::MakeWarpFile({BlockChunk("b", 2, chunks), OtherChunk()}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "b", played.position));
  EXPECT_TRUE(played.next());
  EXPECT_EQ(played.next(), GetParam().loops);
  EXPECT_NE(played.image[8], 0) << "the last frame is shown in either case";
  if (GetParam().loops) {
    EXPECT_EQ(played.position.frameIndex, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, BlockEndingTest,
    testing::Values(EndingCase{"JumpToFirstFrame", {JumpChunk(0)}, true},
                    EndingCase{"NoJump", {}, false},
                    EndingCase{"ForeignChunkBeforeJump", {OtherChunk(), JumpChunk(0)}, false},
                    EndingCase{"JumpPastTheLastFrame", {JumpChunk(2)}, false},
                    EndingCase{"NegativeJump", {JumpChunk(-1)}, false},
                    EndingCase{"JumpWithoutTarget", {media::MakeChunk("JUMP", {})}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationBlockTest, OneFrameWithAJumpToItselfRedrawsOnEveryCall) {
  Played played(
      media::MakeWarpFile({BlockChunk("tick", 1, {FrameChunk({0}, {{10, 0, 0}}), JumpChunk(0)})}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "tick", played.position));
  for (int call = 0; call < 4; ++call) {
    std::fill(played.image.begin(), played.image.end(), 0);
    ASSERT_TRUE(played.next());
    EXPECT_NE(played.image[0], 0) << "call " << call;
    EXPECT_EQ(played.position.frameIndex, 0);
  }
}

// Frames decode alike whether the one before shared their Huffman counts or quality or not:
// each frame as a lone decode paints it, on the first pass and on the looped one.
TEST(AnimationBlockTest, EachFrameDecodesAsAloneWhenItsCountsOrQualityChange) {
  const auto codedSquares = [](uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<media::RgbSquare> squares(16);
    for (auto& square : squares)
      for (uint8_t& sample : square) sample = static_cast<uint8_t>(random() % (seed * 40));
    return squares;
  };
  std::vector<uint32_t> positions;
  for (uint32_t s = 0; s < 16; ++s) positions.push_back((s / 8) * 8 * 64 + (s % 8) * 8);
  const std::vector<uint8_t> first = media::EncodeDctBlocks(codedSquares(1), 75);
  const std::vector<uint8_t> second = media::EncodeDctBlocks(codedSquares(6), 30);
  std::array<uint8_t, 256> firstCounts, secondCounts;
  ASSERT_NE(media::ReadHuffmanCounts(first.data() + 8, first.size() - 8, firstCounts), 0u);
  ASSERT_NE(media::ReadHuffmanCounts(second.data() + 8, second.size() - 8, secondCounts), 0u);
  ASSERT_NE(firstCounts, secondCounts);
  struct Frame {
    const std::vector<uint8_t>& payload;
    int32_t quality;
  };
  // New counts and quality, the same counts at a new quality, the first counts again.
  const Frame frames[] = {{first, 75}, {second, 30}, {second, 90}, {first, 75}};
  std::vector<std::vector<uint8_t>> chunks;
  for (const Frame& frame : frames)
    chunks.push_back(media::MakeFrameChunk(positions, frame.quality, frame.payload));
  chunks.push_back(JumpChunk(0));
  Played played(media::MakeWarpFile({BlockChunk("flame", 4, chunks)}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "flame", played.position));
  for (int call = 0; call < 8; ++call) {
    const Frame& frame = frames[call % 4];
    ASSERT_TRUE(played.next()) << "call " << call;
    EXPECT_EQ(played.image, DecodeInto(64 * 16, 64, positions, frame.payload, frame.quality, 16))
        << "call " << call;
  }
}

// An open block holds its chunks: it plays on when its file is gone, the same frames as
// from the file; once closed it reads the file again.
TEST(AnimationBlockTest, AnOpenBlockPlaysWithoutItsFile) {
  const std::vector<uint8_t> file =
      media::MakeWarpFile({BlockChunk("tick", 2,
                                      {FrameChunk({0}, {{10, 0, 0}}), OtherChunk(),
                                       FrameChunk({8}, {{30, 0, 0}}), JumpChunk(1)}),
                           OtherChunk()});
  const std::string path = testing::TempDir() + "panoplay_held_block.vr";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  FileStream stream(path);
  media::AnimPlayPosition position;
  ASSERT_TRUE(media::OpenAnimationBlock(stream, "tick", position));
  std::filesystem::remove(path);
  Played fromFile(file);
  ASSERT_TRUE(media::OpenAnimationBlock(fromFile.stream, "tick", fromFile.position));
  media::CloseAnimationBlock(fromFile.position);
  std::vector<uint16_t> image(64 * 16, 0);
  for (int call = 0; call < 7; ++call) {
    ASSERT_TRUE(
        media::DecodeNextAnimationFrame(stream, position, image.data(), image.size(), 64, 16))
        << "call " << call;
    ASSERT_TRUE(fromFile.next());
    EXPECT_EQ(position.frameIndex, fromFile.position.frameIndex) << "call " << call;
    EXPECT_EQ(position.framePosition, fromFile.position.framePosition) << "call " << call;
    EXPECT_EQ(image, fromFile.image) << "call " << call;
  }
  media::CloseAnimationBlock(position);
  EXPECT_FALSE(
      media::DecodeNextAnimationFrame(stream, position, image.data(), image.size(), 64, 16));
}

// A block whose frame count promises more frames than the file holds ends where the file
// does, instead of playing on without frames.
TEST(AnimationBlockTest, ABlockThatRunsToTheEndOfTheFileEnds) {
  Played played(media::MakeWarpFile({BlockChunk("long", 5, {FrameChunk({0}, {{10, 0, 0}})})}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "long", played.position));
  EXPECT_TRUE(played.next());
  EXPECT_FALSE(played.next());
}

struct CutBodyCase {
  const char* name;
  uint32_t missing;  // bytes the last frame declares beyond the end of the file
};
// A failing case is printed by its name.
void PrintTo(const CutBodyCase& c, std::ostream* out) {
  *out << c.name;
}
class CutFrameBodyTest : public testing::TestWithParam<CutBodyCase> {};

// A last frame that declares more than the file holds paints what is there (here all of
// it), and the walk goes on at the end of the file, where the block ends.
TEST_P(CutFrameBodyTest, ALastFrameCutByTheEndOfTheFilePaintsAndEnds) {
  std::vector<uint8_t> file = media::MakeWarpFile(
      {BlockChunk("c", 2, {FrameChunk({0}, {{10, 0, 0}}), FrameChunk({8}, {{30, 0, 0}})})});
  Played whole(file);
  ASSERT_TRUE(media::OpenAnimationBlock(whole.stream, "c", whole.position));
  ASSERT_TRUE(whole.next());
  const size_t second = static_cast<size_t>(whole.position.framePosition);
  file.resize(second + FrameChunk({8}, {{30, 0, 0}}).size());
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(file[second + 4 + i]) << (8 * i);
  stored += GetParam().missing;
  for (int i = 0; i < 4; ++i) file[second + 4 + i] = static_cast<uint8_t>(stored >> (8 * i));

  Played cut(file);
  ASSERT_TRUE(media::OpenAnimationBlock(cut.stream, "c", cut.position));
  ASSERT_TRUE(cut.next());
  EXPECT_EQ(static_cast<size_t>(cut.position.framePosition), second);
  EXPECT_FALSE(cut.next()) << "no JUMP after the last frame";
  Played reference(media::MakeWarpFile({BlockChunk("r", 1, {FrameChunk({8}, {{30, 0, 0}})})}));
  ASSERT_TRUE(media::OpenAnimationBlock(reference.stream, "r", reference.position));
  reference.next();
  EXPECT_EQ(Square(cut.image, 64, 8), Square(reference.image, 64, 8));
  EXPECT_EQ(static_cast<size_t>(cut.position.framePosition), file.size());
}

INSTANTIATE_TEST_SUITE_P(Bodies, CutFrameBodyTest,
                         testing::Values(CutBodyCase{"ABitShort", 5},
                                         CutBodyCase{"FarBeyondTheFile", 1u << 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// Square lists and payloads that do not fit their chunk, cut files: no frame reaches
// outside its buffers, and the walk goes on.
TEST(AnimationBlockTest, DamagedFramesStayInsideTheirBuffers) {
  std::vector<uint8_t> tooMany;
  PutLe32(tooMany, 1000000);
  PutLe32(tooMany, 0);
  std::vector<uint8_t> farAway = FrameChunk({0xFFFFFFF0u}, {{10, 0, 0}});
  Played played(media::MakeWarpFile(
      {BlockChunk("d", 3,
                  {media::MakeChunk("FRAM", tooMany), farAway, FrameChunk({0}, {{10, 0, 0}})}),
       JumpChunk(0)}));
  ASSERT_TRUE(media::OpenAnimationBlock(played.stream, "d", played.position));
  EXPECT_TRUE(played.next());
  EXPECT_TRUE(played.next());
  for (uint16_t p : played.image) EXPECT_EQ(p, 0);
  const std::vector<uint8_t> whole = played.bytes;
  for (size_t length = 0; length < whole.size(); length += 3) {
    Played cut(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
    if (!media::OpenAnimationBlock(cut.stream, "d", cut.position)) continue;
    for (int call = 0; call < 6 && cut.next(); ++call) {
    }
  }
}

}  // namespace
