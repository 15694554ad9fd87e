// The chunk cursor over linear and circular buffers.

#include "movie/chunk_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "movie/movie_writer.h"

namespace movie {
namespace {

// RIFF KINE { "odd_" (3 bytes), "even" (4 bytes) }.
std::vector<uint8_t> OddAndEven() {
  RiffBuilder riff;
  riff.BeginList("RIFF", "KINE");
  riff.Chunk("odd_", "abc", 3);
  riff.Chunk("even", "defg", 4);
  riff.End();
  return riff.bytes();
}

// The expected offset follows from the layout: a 12-byte list header, then 8 bytes of chunk
// header, 3 of data and 1 of padding put "even" at 24. A cursor that ignored the pad would look
// for the next header at 23.
TEST(ChunkCursor, OddSizedChunkIsFollowedByAPadByte) {
  const std::vector<uint8_t> bytes = OddAndEven();
  ChunkCursor cursor;
  cursor.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.current().id, FourCc("KINE"));
  EXPECT_EQ(cursor.current().list, FourCc("RIFF"));
  cursor.Enter();
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.current().id, FourCc("odd_"));
  EXPECT_EQ(cursor.current().size, 3u);
  ASSERT_TRUE(cursor.Next());
  EXPECT_EQ(cursor.current().id, FourCc("even"));
  EXPECT_EQ(cursor.current().headerOffset, 12u + 8 + 4);  // 3 bytes and the pad
  EXPECT_EQ(cursor.current().headerOffset % 2, 0u);
  EXPECT_FALSE(cursor.Next());
}

TEST(ChunkCursor, FindGivesAnotherIdentifierWhenTheLevelEnds) {
  const std::vector<uint8_t> bytes = OddAndEven();
  ChunkCursor cursor;
  cursor.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // Enter follows Init directly here, without a Next in between, and the Find below must still
  // reach the children of "KINE".
  cursor.Enter();
  EXPECT_EQ(cursor.Find(FourCc("even")), FourCc("even"));
  cursor.Enter();
  char text[4];
  ASSERT_EQ(cursor.Read(text, 4), 0);
  EXPECT_EQ(std::memcmp(text, "defg", 4), 0);
  // Back on the level of "even", which is its last chunk. "odd_" lies behind that position, and
  // Find must not turn back for it.
  cursor.Leave();
  EXPECT_NE(cursor.Find(FourCc("odd_")), FourCc("odd_"));
}

TEST(ChunkCursor, LinearReadPastTheEndChangesNothing) {
  const std::vector<uint8_t> bytes = OddAndEven();
  ChunkCursor cursor;
  cursor.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // This stops at byte 34 of 36. Two bytes are left, so a request for four has to fail as a whole,
  // with the offset still at 34.
  cursor.Skip(bytes.size() - 2);
  uint8_t out[4];
  EXPECT_EQ(cursor.Read(out, 4), ChunkCursor::ReadFailed);
  EXPECT_EQ(cursor.streamOffset(), bytes.size() - 2);
  EXPECT_EQ(cursor.GetData(4), nullptr);
}

TEST(ChunkCursor, ChunkClaimingMoreThanItsParentEndsTheLevel) {
  RiffBuilder riff;
  riff.BeginList("RIFF", "KINE");
  riff.Chunk("good", "ab", 2);
  riff.BeginChunk("huge");
  riff.U32(0);
  riff.End();
  riff.End();
  std::vector<uint8_t> bytes = riff.bytes();
  // "huge" starts at 12 + 10 = 22, so its size field is at 26, low byte first. The write turns 4
  // into 255, while the list ends 4 bytes after the chunk's header.
  bytes[12 + 10 + 4] = 0xFF;  // the size of "huge" now reaches far past "KINE"
  ChunkCursor cursor;
  cursor.Init(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  cursor.Enter();
  EXPECT_TRUE(cursor.Next());
  EXPECT_FALSE(cursor.Next());
  EXPECT_EQ(cursor.current().id, 0u);
}

struct WrapCase {
  const char* name;
  uint32_t start;   // stream offset of the read
  uint32_t length;  // bytes asked for
  bool copied;      // whether the data wraps and comes as a copy
};
// A failing case is printed by its name.
void PrintTo(const WrapCase& c, std::ostream* out) {
  *out << c.name;
}

class CircularGetData : public testing::TestWithParam<WrapCase> {};

TEST_P(CircularGetData, GivesTheStreamBytesContiguously) {
  const WrapCase& c = GetParam();
  constexpr uint32_t Ring = 16;
  // The ring holds stream byte s at s % 16; stream byte s has the value s.
  std::vector<uint8_t> ring(Ring);
  // With start 12, slots 12 to 15 get 12 to 15 and slots 0 to 11 get 16 to 27, so a read across
  // the end has to continue at slot 0.
  for (uint32_t s = c.start; s < c.start + Ring; ++s) ring[s % Ring] = static_cast<uint8_t>(s);
  ChunkCursor cursor;
  cursor.Init(ring.data(), Ring, true);
  cursor.Skip(c.start);
  // The limit is a stream offset, not a slot. One full ring past the start is just enough for the
  // case that reads all 16 bytes.
  cursor.SetReadLimit(c.start + Ring);
  const uint8_t* data = cursor.GetData(c.length);
  ASSERT_NE(data, nullptr);
  for (uint32_t i = 0; i < c.length; ++i) EXPECT_EQ(data[i], static_cast<uint8_t>(c.start + i));
  // A pointer into the ring means the bytes were handed out in place. A read from 8 to 16 ends
  // exactly at the ring's end and still counts as that.
  const bool inRing = data >= ring.data() && data < ring.data() + Ring;
  EXPECT_EQ(!inRing, c.copied);
  EXPECT_EQ(cursor.streamOffset(), c.start + c.length);
  cursor.ReleaseData();
}

INSTANTIATE_TEST_SUITE_P(Ring, CircularGetData,
                         testing::Values(WrapCase{"inside", 2, 8, false},
                                         WrapCase{"up_to_the_end", 8, 8, false},
                                         WrapCase{"across_the_end", 12, 8, true},
                                         WrapCase{"second_lap_across", 30, 6, true},
                                         WrapCase{"whole_ring_from_middle", 5, 16, true}),
                         [](const testing::TestParamInfo<WrapCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ChunkCursor, CircularReadsStopAtTheReadLimit) {
  std::vector<uint8_t> ring(16);
  std::iota(ring.begin(), ring.end(), 0);
  ChunkCursor cursor;
  cursor.Init(ring.data(), 16, true);
  cursor.SetReadLimit(10);
  uint8_t out[12];
  // The ring has 16 bytes, so it is the limit of 10 that refuses 11. The next read gets all 10
  // only because this one consumed nothing.
  EXPECT_EQ(cursor.Read(out, 11), ChunkCursor::ReadFailed);
  EXPECT_EQ(cursor.Read(out, 10), 0);
}

}  // namespace
}  // namespace movie
