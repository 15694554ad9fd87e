// The chunk walk of the engine's chunked formats.
#include "data/chunk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A chunk whose stored size counts its 8-byte header.
void addChunk(std::vector<uint8_t>& out, const char (&id)[5], const std::string& payload,
              int64_t storedSize = -1) {
  // A negative storedSize means the true size, so "abcd" is stored as 12. Other values are written
  // unchanged, which lets a test state a size its payload does not have; the wider signed type
  // keeps 0xFFFFFFFF apart from the -1 default.
  uint32_t size = storedSize < 0 ? uint32_t(payload.size() + 8) : uint32_t(storedSize);
  out.insert(out.end(), id, id + 4);
  // Least significant byte first, so 12 becomes 0C 00 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
}

std::unique_ptr<Stream> streamOf(const std::vector<uint8_t>& bytes) {
  return createMemoryStream(bytes.data(), uint32_t(bytes.size()));
}

TEST(Chunks, WalkPeekAndRead) {
  std::vector<uint8_t> bytes;
  addChunk(bytes, "HEAD", "abcd");
  addChunk(bytes, "STWP", "");
  auto stream = streamOf(bytes);
  uint32_t id, size;
  peekChunk(*stream, id, size);
  EXPECT_EQ(id, chunkId("HEAD"));
  // The size handed back is the payload's: 12 stored less the 8-byte header.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(stream->tell(), 0u);
  char data[8] = {};
  EXPECT_EQ(peekChunkData(*stream, data, 3), 3u);
  EXPECT_EQ(std::string(data), "abc");
  EXPECT_EQ(stream->tell(), 0u);
  ASSERT_TRUE(skipChunk(*stream));
  EXPECT_EQ(stream->tell(), 12u);
  ASSERT_TRUE(readChunkHeader(*stream, id, size));
  EXPECT_EQ(id, chunkId("STWP"));
  EXPECT_EQ(size, 0u);
  // The header alone is consumed: 12 + 8 = 20, which is also the end, as this chunk has no
  // payload.
  EXPECT_EQ(stream->tell(), 20u);
  // At the end: no header, nothing moves.
  peekChunk(*stream, id, size);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(skipChunk(*stream));
  EXPECT_EQ(stream->tell(), 20u);
  EXPECT_FALSE(readChunkHeader(*stream, id, size));
}

TEST(Chunks, ShortDataLeavesTheStreamWhereItWas) {
  std::vector<uint8_t> bytes;
  // 100 stored claims 92 payload bytes, but 2 follow.
  addChunk(bytes, "HEAD", "ab", 100);  // claims more than there is
  auto stream = streamOf(bytes);
  char data[16];
  EXPECT_EQ(peekChunkData(*stream, data, 16), 2u);
  EXPECT_EQ(stream->tell(), 0u);
  auto partial = createMemoryStream("HEA", 3);
  // Starting from 1 shows that the peek itself sets id to zero when the header is incomplete.
  uint32_t id = 1, size = 1;
  peekChunk(*partial, id, size);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(partial->tell(), 0u);
}

TEST(Chunks, DamagedSizesStillEndTheWalk) {
  // Stored sizes below the header and beyond any stream: every skip moves forward.
  for (int64_t stored : {0ll, 7ll, 0x7FFFFFFFll, 0xFFFFFFFFll}) {
    std::vector<uint8_t> bytes;
    addChunk(bytes, "ANWP", "", stored);
    addChunk(bytes, "FRAM", "xyz");
    auto stream = streamOf(bytes);
    // Two chunks need few skips; the limit of 10 turns a walk that never ends into a failure.
    int steps = 0;
    while (skipChunk(*stream) && steps < 10) ++steps;
    EXPECT_LT(steps, 10) << "stored size " << stored;
    EXPECT_EQ(stream->tell(), stream->size()) << "stored size " << stored;
  }
}

}  // namespace
