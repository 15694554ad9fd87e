// The warp image loaders over streams: which chunk they pick, what they leave open, and
// damaged files.
#include <gtest/gtest.h>

#include <vector>

#include "data/stream.h"
#include "media/warp_file.h"
#include "media/warp_writer.h"
#include "tests/media/test_pictures.h"

namespace {

using media::DctLayout;
using media_test::CodedPicture;

// Buffers start filled with this value, so a pixel that still holds it shows that the loader did
// not write there.
constexpr uint16_t kUntouched = 0x1234;

// A memory stream that records whether it was left open and can refuse to open.
class TrackedStream : public Stream {
 public:
  explicit TrackedStream(const std::vector<uint8_t>& bytes, bool opens = true)
      : inner_(bytes.data(), static_cast<uint32_t>(bytes.size())), opens_(opens) {}
  bool open(unsigned mode) override {
    // A refused open returns before the flag is set, so isOpen stays false unless an open was
    // really attempted.
    if (!opens_) return false;
    isOpen = true;
    return inner_.open(mode);
  }
  // Only the flag changes; inner_ is not closed, and a later open() calls its open again.
  void close() override { isOpen = false; }
  uint32_t size() override { return inner_.size(); }
  uint32_t tell() override { return inner_.tell(); }
  void setPosition(uint32_t offset) override { inner_.setPosition(offset); }
  uint32_t read(void* buffer, uint32_t count) override { return inner_.read(buffer, count); }
  uint32_t write(const void* buffer, uint32_t count) override {
    return inner_.write(buffer, count);
  }
  uint32_t seek(int32_t offset, int origin) override { return inner_.seek(offset, origin); }

  bool isOpen = false;

 private:
  MemoryStream inner_;
  bool opens_;
};

struct Buffers {
  // 256 x 6144 pixels are 32 x 768 blocks of 8 x 8, the total the damage test expects. The
  // picture's 640 x 480 are 80 x 60 blocks.
  std::vector<uint16_t> cube = std::vector<uint16_t>(256 * 6144, kUntouched);
  std::vector<uint16_t> picture = std::vector<uint16_t>(640 * 480, kUntouched);
};

std::vector<uint8_t> ImageChunk(DctLayout layout, int32_t quality) {
  // The reference keeps the array type: four letters and the terminating zero make five
  // characters, and both literals have that length.
  const char(&tag)[5] = layout == DctLayout::Cube ? "STWP" : "STPC";
  return media::MakeChunk(tag, media::MakeImageChunkBody(quality, CodedPicture(layout, quality)));
}

std::vector<uint8_t> AnimationChunk() {
  // A 36-byte body head is followed by a complete nested chunk, so a loader that looks for an
  // image has to step over a chunk with another one inside it.
  std::vector<uint8_t> body(36, 0);
  body[0] = 'd';
  const std::vector<uint8_t> jump = media::MakeChunk("JUMP", std::vector<uint8_t>(4, 0));
  body.insert(body.end(), jump.begin(), jump.end());
  return media::MakeChunk("ANWP", body);
}

// Decodes the same payload without any file around it, so a comparison with a loader's buffer
// checks the file handling and not the picture quality.
std::vector<uint16_t> Expected(DctLayout layout, int32_t quality, int bits) {
  return media_test::Decode(CodedPicture(layout, quality), quality, layout, bits);
}

// Both loaders run on the same stream one after the other, so the second one also shows that the
// first left the stream in a state that can be opened again, even after a refusal.
TEST(WarpFile, CubeAndPictureChunks) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> chunks;
    bool cube, picture;  // which loader accepts the file
  };
  const Case cases[] = {
      {"cube only", {ImageChunk(DctLayout::Cube, 75)}, true, false},
      {"picture only", {ImageChunk(DctLayout::Picture, 70)}, false, true},
      {"image after other chunks",
       {AnimationChunk(), media::MakeChunk("ABCD", {1, 2, 3}), ImageChunk(DctLayout::Cube, 75)},
       true,
       false},
      {"both, picture first",
       {ImageChunk(DctLayout::Picture, 70), ImageChunk(DctLayout::Cube, 75)},
       true,
       true},
      {"no image", {AnimationChunk()}, false, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = media::MakeWarpFile(c.chunks);
    for (int bits : {15, 16}) {
      Buffers buffers;
      TrackedStream stream(file);
      EXPECT_EQ(media::ReadCubeWarpImage(stream, buffers.cube.data(), bits, nullptr), c.cube)
          << c.what;
      EXPECT_FALSE(stream.isOpen) << c.what;
      EXPECT_EQ(media::ReadPictureWarpImage(stream, buffers.picture.data(), bits, nullptr),
                c.picture)
          << c.what;
      EXPECT_FALSE(stream.isOpen) << c.what;
      // Pixels are compared only where the loader should accept the file; for a refusal the return
      // value and the closed stream are what counts.
      if (c.cube) {
        EXPECT_EQ(buffers.cube, Expected(DctLayout::Cube, 75, bits)) << c.what;
      }
      if (c.picture) {
        EXPECT_EQ(buffers.picture, Expected(DctLayout::Picture, 70, bits)) << c.what;
      }
    }
  }
}

// Three refusals: a wrong file tag, a stream that does not open, and a file of no bytes. Both cube
// attempts share one buffer, so the single check at the end covers them together.
TEST(WarpFile, RefusedFiles) {
  Buffers buffers;
  std::vector<uint8_t> notHead = media::MakeWarpFile({ImageChunk(DctLayout::Cube, 75)});
  notHead[0] = 'X';
  TrackedStream wrongTag(notHead);
  EXPECT_FALSE(media::ReadCubeWarpImage(wrongTag, buffers.cube.data(), 16, nullptr));
  EXPECT_FALSE(wrongTag.isOpen);
  TrackedStream unopenable(media::MakeWarpFile({ImageChunk(DctLayout::Cube, 75)}), false);
  EXPECT_FALSE(media::ReadCubeWarpImage(unopenable, buffers.cube.data(), 16, nullptr));
  TrackedStream empty({});
  EXPECT_FALSE(media::ReadPictureWarpImage(empty, buffers.picture.data(), 16, nullptr));
  EXPECT_EQ(buffers.cube[0], kUntouched);
}

// A payload that declares too many symbols is reported, yet the loader returns true and leaves the
// buffer alone. The first load counts calls of the message callback; the second passes none and
// reads the same outcome from the report.
TEST(WarpFile, CapacityMessageStillCountsAsLoaded) {
  std::vector<uint8_t> file = media::MakeWarpFile({ImageChunk(DctLayout::Picture, 70)});
  // The payload's declared symbol count sits 16 + 4 bytes into the image chunk.
  const size_t at = 8 + 8 + 8 + 4;
  const uint32_t tooMany = 5000001;
  // Stored low byte first: 5000001 is 0x4C4B41, so the bytes become 41 4B 4C 00.
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(tooMany >> (8 * i));
  int boxes = 0;
  Buffers buffers;
  TrackedStream stream(file);
  EXPECT_TRUE(
      media::ReadPictureWarpImage(stream, buffers.picture.data(), 16,
                                  [&boxes](const std::string&, const std::string&) { ++boxes; }));
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(buffers.picture[0], kUntouched);
  media::WarpImageReport report;
  TrackedStream again(file);
  EXPECT_TRUE(media::ReadPictureWarpImage(again, buffers.picture.data(), 16, nullptr, &report));
  EXPECT_EQ(report.status, media::DctStatus::CapacityExceeded);
  EXPECT_EQ(report.decodedBlocks, 0);
}

// Cuts the file at growing lengths within the payload. More bytes may never yield fewer blocks,
// and the loader returns true each time, with the damage visible only in the report.
TEST(WarpFile, APayloadThatStopsEarlyIsReportedWithTheBlocksBeforeIt) {
  const std::vector<uint8_t> file = media::MakeWarpFile({ImageChunk(DctLayout::Cube, 70)});
  const size_t payloadAt = 8 + 8 + 8;
  // Starts below zero because the first cut leaves no payload at all, where zero decoded blocks is
  // a valid result.
  int previous = -1;
  // Steps are a seventh of the payload, rounded down. If the division leaves a remainder, the last
  // cut lacks only those one to six bytes and must still count as damaged.
  for (size_t cut = payloadAt; cut < file.size(); cut += (file.size() - payloadAt) / 7) {
    const std::vector<uint8_t> part(file.begin(), file.begin() + cut);
    Buffers buffers;
    TrackedStream stream(part);
    media::WarpImageReport report;
    ASSERT_TRUE(media::ReadCubeWarpImage(stream, buffers.cube.data(), 16, nullptr, &report));
    SCOPED_TRACE(cut);
    EXPECT_EQ(report.totalBlocks, 32 * 768);
    EXPECT_GE(report.decodedBlocks, previous);
    EXPECT_LT(report.decodedBlocks, report.totalBlocks);
    EXPECT_EQ(report.status, media::DctStatus::Damaged);
    // The blocks before the damage are written, the rest keeps its content.
    const size_t row = static_cast<size_t>(report.decodedBlocks / 32) * 8 * 256;
    // Looks at the last pixel of the block row in which decoding stopped. With 1234 blocks, 1234 /
    // 32 is row 38, and the pixel lies in that row's last block, number 38 * 32 + 31 = 1247, which
    // was not reached. It exists because decodedBlocks is below the total.
    EXPECT_EQ(buffers.cube[row + 7 * 256 + 255], kUntouched);
    previous = report.decodedBlocks;
  }
  // Without this the loop would also pass if no cut ever decoded a block.
  EXPECT_GT(previous, 0);
  Buffers buffers;
  TrackedStream whole(file);
  media::WarpImageReport report;
  ASSERT_TRUE(media::ReadCubeWarpImage(whole, buffers.cube.data(), 16, nullptr, &report));
  EXPECT_EQ(report.status, media::DctStatus::Complete);
  EXPECT_EQ(report.decodedBlocks, report.totalBlocks);
  // The report is filled in by hand here, so the wording is checked independently of any decoding.
  report = {media::DctStatus::Damaged, 1234, 24576};
  EXPECT_EQ(media::DamagedPictureMessage("hall.vr", report),
            "hall.vr is damaged: its picture stops after 1234 of 24576 blocks");
}

TEST(WarpFile, TruncatedAndOversizedFiles) {
  const std::vector<uint8_t> file =
      media::MakeWarpFile({AnimationChunk(), ImageChunk(DctLayout::Picture, 70)});
  // The image chunk follows the file's 8-byte head and the whole animation chunk.
  const size_t imageAt = 8 + AnimationChunk().size();
  // Every length is tried up to 64 bytes into the image chunk, so each field of the heads is cut
  // at each of its bytes; beyond that, steps of 997 keep the number of decodes small.
  for (size_t cut = 0; cut < file.size(); cut += (cut < imageAt + 64 ? 1 : 997)) {
    const std::vector<uint8_t> part(file.begin(), file.begin() + cut);
    Buffers buffers;
    TrackedStream stream(part);
    const bool loaded = media::ReadPictureWarpImage(stream, buffers.picture.data(), 16, nullptr);
    // Until the image chunk's head (tag, size, quality, length) is complete nothing loads.
    EXPECT_EQ(loaded, cut >= imageAt + 16) << cut;
    EXPECT_FALSE(stream.isOpen);
  }
  // A payload length far past the end of the file is cut to what is there.
  std::vector<uint8_t> oversized = file;
  // Bytes 12 to 15 of the chunk hold the payload length, after tag, size and quality. Setting all
  // their bits leaves the chunk's own size field as it was, and the picture must still decode
  // completely.
  for (int i = 0; i < 4; ++i) oversized[imageAt + 12 + i] = 0xFF;
  Buffers buffers;
  TrackedStream stream(oversized);
  EXPECT_TRUE(media::ReadPictureWarpImage(stream, buffers.picture.data(), 16, nullptr));
  EXPECT_EQ(buffers.picture, Expected(DctLayout::Picture, 70, 16));
}

}  // namespace
