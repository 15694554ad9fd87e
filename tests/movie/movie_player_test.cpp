// The movie object: opening from memory and from files through the reader's ring, options,
// dispatch of each chunk kind, timing with dropping, looping, and the reader thread's life.

#include "movie/movie_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/movie/movie_fixtures.h"

namespace movie {
namespace {

using movie_test::Checksum;
using movie_test::NaturalMovie;
using movie_test::WriteTemporary;

// The current picture of video track 0, as DrawFrame copies it.
std::vector<uint16_t> Picture(MoviePlayer& player) {
  // The track header is read as plain 32-bit words, with the picture's width and height in words 8
  // and 9. The buffer has two bytes per pixel, hence the pitch of width * 2.
  const uint32_t* header = player.GetTrackHeader(0, KindVideo);
  const int width = static_cast<int>(header[1 + 7]), height = static_cast<int>(header[1 + 8]);
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  player.DrawFrame(0, 0, 0, width, height, width * 2, pixels.data(), ConvertNone);
  return pixels;
}

// Checksums of every frame played to the end.
std::vector<uint32_t> PlayAll(MoviePlayer& player) {
  // Opening already leaves frame 0 as the current one, so it is summed before the first Advance. A
  // movie of 40 frames thus gives 40 sums from 39 successful calls.
  std::vector<uint32_t> sums{Checksum(Picture(player))};
  while (player.Advance()) sums.push_back(Checksum(Picture(player)));
  return sums;
}

// A movie with one frame of each chunk kind, payloads built by hand: a grey intra frame,
// a predicted frame filling red, a "cfrm" predicted frame filling blue sent in two
// fragments (the first one frame ahead), and PCM sound in two "snd_" chunks in frame 1.
std::vector<uint8_t> EachChunkKind() {
  MovieWriter writer(10, "kinds", "");
  writer.AddVideoTrack({1, 16, 16, 16, 16, ""});
  writer.AddSoundTrack({2, CodecPcm, 1, 8000, 8, ""});
  const auto blue = movie_test::FillPayload(4, 0x001F);
  // The payload is 32 bytes, so each fragment carries 16. The cut falls inside the 20-byte header,
  // and neither half could be decoded alone.
  const size_t half = blue.size() / 2;
  const auto total = static_cast<uint32_t>(blue.size());
  writer.AddFrame({IntraChunk(1, movie_test::GreyIntraPayload()), SoundChunk(2, 3, {1, 2, 3})});
  // The first half of blue travels with the red frame and must not disturb it. Two sound chunks of
  // different lengths show that the second is appended and does not replace the first.
  writer.AddFrame({PredictedChunk(1, movie_test::FillPayload(4, 0xF800)),
                   FragmentChunk(1, 2, total, blue.data(), half), SoundChunk(2, 2, {4, 5}),
                   SoundChunk(2, 3, {6, 7, 8})});
  // The second length is the rest, not half again, so that no byte is lost if the payload's size
  // is ever odd.
  writer.AddFrame({FragmentChunk(1, 2, total, blue.data() + half, blue.size() - half)});
  writer.AddFrame({SoundChunk(9, 3, {9, 9, 9})});  // a track id that no track has
  return writer.Build();
}

// The size is asked for first, and belongs to the current frame only; after an Advance both calls
// speak of the next frame's sound.
std::vector<uint8_t> Sound(MoviePlayer& player) {
  std::vector<uint8_t> bytes(static_cast<size_t>(player.GetSoundSize(0)));
  player.CopySound(0, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, 0);
  return bytes;
}

TEST(MoviePlayer, DecodesEachChunkKind) {
  const auto bytes = EachChunkKind();
  MoviePlayer player;
  ASSERT_EQ(player.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
  EXPECT_STREQ(player.GetName(), "kinds");
  // The movie was written with an empty info text, which comes back as a null pointer rather than
  // an empty string.
  EXPECT_EQ(player.GetInfo(), nullptr);
  EXPECT_EQ(player.CountTracks(KindAny), 2);
  EXPECT_EQ(player.GetTrackHeader(0, KindSound)[1], 2u);
  // Both tracks are enabled before the first Advance, as video needs; a later call would have no
  // effect on it.
  player.EnableTrack(0, KindVideo);
  player.EnableTrack(0, KindSound);
  EXPECT_EQ(Picture(player), std::vector<uint16_t>(256, 0x8410));
  EXPECT_EQ(Sound(player), (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(player.Advance());
  EXPECT_EQ(Picture(player), std::vector<uint16_t>(256, 0xF800));
  EXPECT_EQ(Sound(player), (std::vector<uint8_t>{4, 5, 6, 7, 8}));  // appended in the frame
  ASSERT_TRUE(player.Advance());
  // Blue shows only now, one frame after its first fragment, since the second fragment completes
  // it.
  EXPECT_EQ(Picture(player), std::vector<uint16_t>(256, 0x001F));
  EXPECT_EQ(player.GetSoundSize(0), 0);  // a frame without sound hands out none
  // Frame 3 holds nothing but sound for track id 9. The player must pass over it without failing
  // and without giving it to track 0.
  ASSERT_TRUE(player.Advance());
  EXPECT_EQ(player.GetSoundSize(0), 0);
  EXPECT_FALSE(player.Advance());
  MovieStatistics statistics;
  player.GetStatistics(statistics);
  EXPECT_GT(statistics.peakFragmentBytes, 0u);
}

TEST(MoviePlayer, VideoTracksAreEnabledOnlyBeforeTheFirstAdvance) {
  const auto bytes = EachChunkKind();
  MoviePlayer player;
  ASSERT_EQ(player.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
  // This Advance goes by with no track enabled, which settles it for video. Sound has no such rule
  // and can still be switched on below.
  ASSERT_TRUE(player.Advance());
  player.EnableTrack(0, KindVideo);
  EXPECT_FALSE(player.IsTrackEnabled(0, KindVideo));
  // A disabled video track is not decoded after the first frame: the grey stays.
  EXPECT_EQ(Picture(player), std::vector<uint16_t>(256, 0x8410));
  player.EnableTrack(0, KindSound);
  EXPECT_TRUE(player.IsTrackEnabled(0, KindSound));
}

struct RingCase {
  const char* name;
  uint32_t sectors;
  uint32_t expected;
};
// A failing case is printed by its name.
void PrintTo(const RingCase& c, std::ostream* out) {
  *out << c.name;
}

class RingSizes : public testing::TestWithParam<RingCase> {};

// The cases fix the range at 128 to 4096 sectors, both ends included. A size outside it is not
// moved to the nearest end: 100 and 5000 both give 1024.
TEST_P(RingSizes, OutOfRangeGivesTheDefault) {
  const auto movie = NaturalMovie(2, 32, 32, 15, 1);
  const std::string path =
      WriteTemporary(std::string("ring-") + GetParam().name + ".kine", movie.bytes);
  MovieOptions options;
  options.ringSectors = GetParam().sectors;
  MoviePlayer player;
  ASSERT_EQ(player.OpenFile(path.c_str(), &options), 0);
  // A sector is 2048 bytes, so the default of 1024 sectors is a ring of 2097152 bytes and the
  // smallest ring has 262144.
  EXPECT_EQ(player.ringSize(), GetParam().expected * 2048);
}

INSTANTIATE_TEST_SUITE_P(Options, RingSizes,
                         testing::Values(RingCase{"zero", 0, 1024}, RingCase{"below", 100, 1024},
                                         RingCase{"above", 5000, 1024},
                                         RingCase{"smallest", 128, 128},
                                         RingCase{"largest", 4096, 4096}),
                         [](const testing::TestParamInfo<RingCase>& info) {
                           return std::string(info.param.name);
                         });

struct RateCase {
  const char* name;
  float option;
  float expected;
};
// A failing case is printed by its name.
void PrintTo(const RateCase& c, std::ostream* out) {
  *out << c.name;
}

class FrameRateOption : public testing::TestWithParam<RateCase> {};

// The option overrides the rate only when it is above zero. The rates 12.5 and 24 have exact float
// values, so they can be compared with EXPECT_EQ.
TEST_P(FrameRateOption, NotAboveZeroTakesTheFilesRate) {
  const auto movie = NaturalMovie(1, 16, 16, 12.5f, 1);
  MovieOptions options;
  options.framesPerSecond = GetParam().option;
  MoviePlayer player;
  ASSERT_EQ(
      player.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), &options),
      0);
  EXPECT_EQ(player.frameRate(), GetParam().expected);
  // The header keeps the file's own rate even where the option has replaced it for playing.
  EXPECT_EQ(player.GetHeader()->framesPerSecond, 12.5f);
}

INSTANTIATE_TEST_SUITE_P(Options, FrameRateOption,
                         testing::Values(RateCase{"zero", 0, 12.5f},
                                         RateCase{"negative", -3, 12.5f},
                                         RateCase{"given", 24, 24}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                           return std::string(info.param.name);
                         });

// The file says 0 and there are no options to replace it, so no frame duration can be worked out
// and the open has to return 1.
TEST(MoviePlayer, NoFrameRateAnywhereFailsTheOpen) {
  auto movie = NaturalMovie(1, 16, 16, 0, 1);
  std::string logged;
  // The empty first argument leaves out the clock. The lambda keeps just the last message, and its
  // string is declared before the player so that it outlives it.
  MoviePlayer player({}, [&](const std::string& m) { logged = m; });
  EXPECT_EQ(
      player.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), nullptr), 1);
  EXPECT_NE(logged.find("frame rate"), std::string::npos);
}

struct SourceCase {
  const char* name;
  uint32_t ringSectors;
  bool thread;
};
// A failing case is printed by its name.
void PrintTo(const SourceCase& c, std::ostream* out) {
  *out << c.name;
}

class FileSource : public testing::TestWithParam<SourceCase> {};

// 40 frames with 30 kB of padding each: the file wraps a 256 kB ring several times.
TEST_P(FileSource, PlaysTheSameFramesAsMemory) {
  // The movie is static so that the cases running in one process encode it once. An odd padding
  // size of 30001 also brings a pad byte into every frame, which makes 30010 bytes with the chunk
  // header.
  static const auto movie = NaturalMovie(40, 96, 64, 15, 5, 30001);
  MoviePlayer fromMemory;
  ASSERT_EQ(
      fromMemory.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), nullptr),
      0);
  const auto expected = PlayAll(fromMemory);
  ASSERT_EQ(expected.size(), 40u);
  // Guards the test itself: the file must be longer than three laps of the 128-sector ring, or the
  // wrapping would not be exercised. The padding alone comes to 40 * 30010 = 1200400 bytes against
  // 786432.
  ASSERT_GT(movie.bytes.size(), 3u * 128 * 2048);
  const std::string path = WriteTemporary(std::string(GetParam().name) + ".kine", movie.bytes);
  MovieOptions options;
  options.ringSectors = GetParam().ringSectors;
  // The option is stated the other way round from the case: 1 turns the thread off.
  options.noReaderThread = GetParam().thread ? 0 : 1;
  MoviePlayer fromFile;
  ASSERT_EQ(fromFile.OpenFile(path.c_str(), &options), 0);
  EXPECT_EQ(fromFile.threaded(), GetParam().thread);
  EXPECT_EQ(PlayAll(fromFile), expected);
  fromFile.Close();
  // Holds for the case without a thread as well, where there was none to stop.
  EXPECT_FALSE(fromFile.readerRunning());
}

INSTANTIATE_TEST_SUITE_P(Rings, FileSource,
                         testing::Values(SourceCase{"small_ring_thread", 128, true},
                                         SourceCase{"small_ring_no_thread", 128, false},
                                         SourceCase{"default_ring_thread", 1024, true}),
                         [](const testing::TestParamInfo<SourceCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(MoviePlayer, FrameLargerThanTheRingIsRefusedWithAMessage) {
  MovieWriter writer(15, "", "");
  writer.AddVideoTrack({1, 16, 16, 16, 16, ""});
  writer.AddFrame({IntraChunk(1, movie_test::GreyIntraPayload())});
  // With 300000 bytes of padding, frame 1 can't fit into the 262144 bytes of the smallest ring,
  // while its neighbours are tiny.
  writer.AddFrame({IntraChunk(1, movie_test::GreyIntraPayload()),
                   {{'p', 'a', 'd', ' ', 0}, std::vector<uint8_t>(300000, 0)}});
  writer.AddFrame({IntraChunk(1, movie_test::GreyIntraPayload())});
  const std::string path = WriteTemporary("big-frame.kine", writer.Build());
  for (bool thread : {true, false}) {
    SCOPED_TRACE(thread);
    std::string logged;
    MoviePlayer player({}, [&](const std::string& m) { logged = m; });
    MovieOptions options;
    options.ringSectors = 128;
    options.noReaderThread = thread ? 0 : 1;
    // Frame 0 fits, so the open succeeds and the refusal comes with the first Advance, both with
    // and without the reader thread.
    ASSERT_EQ(player.OpenFile(path.c_str(), &options), 0);
    EXPECT_FALSE(player.Advance());
    // Only the leading digits are compared. The full number also includes headers and the intra
    // chunk, and this test does not depend on how they add up.
    EXPECT_NE(logged.find("frame 1 takes 300"), std::string::npos) << logged;
    EXPECT_NE(logged.find("ring of 262144 bytes"), std::string::npos) << logged;
  }
}

TEST(MoviePlayer, TruncatedFileEndsTheMovieWithAMessage) {
  auto movie = NaturalMovie(6, 32, 32, 15, 1);
  // The cut removes the last third of the file, so the header and the first frames stay whole and
  // the open still succeeds.
  movie.bytes.resize(movie.bytes.size() * 2 / 3);
  const std::string path = WriteTemporary("cut.kine", movie.bytes);
  std::string logged;
  MoviePlayer player({}, [&](const std::string& m) { logged = m; });
  ASSERT_EQ(player.OpenFile(path.c_str(), nullptr), 0);
  int frames = 1;
  while (player.Advance()) ++frames;
  // How many frames survive depends on their encoded sizes, so the test asks only that fewer than
  // 6 are played and that the end is reported.
  EXPECT_LT(frames, 6);
  EXPECT_NE(logged.find("ends inside frame"), std::string::npos) << logged;
}

struct LoopCase {
  const char* name;
  int32_t loops;
  bool fromFile;
};
// A failing case is printed by its name.
void PrintTo(const LoopCase& c, std::ostream* out) {
  *out << c.name;
}

class Looping : public testing::TestWithParam<LoopCase> {};

// The count is of repeats, not plays: 2 loops of 4 frames give 3 plays and 12 entries, with the
// counters running 0 1 2 3 three times.
TEST_P(Looping, PlaysLoopCountPlusOneTimes) {
  const auto movie = NaturalMovie(4, 32, 32, 15, 2);
  MovieOptions options;
  options.loopCount = GetParam().loops;
  MoviePlayer player;
  if (GetParam().fromFile) {
    const std::string path = WriteTemporary(std::string(GetParam().name) + ".kine", movie.bytes);
    ASSERT_EQ(player.OpenFile(path.c_str(), &options), 0);
  } else {
    ASSERT_EQ(
        player.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), &options),
        0);
  }
  std::vector<int> counters{player.GetFrameCounter()};
  std::vector<uint32_t> sums{Checksum(Picture(player))};
  while (player.Advance()) {
    counters.push_back(player.GetFrameCounter());
    sums.push_back(Checksum(Picture(player)));
  }
  const size_t plays = static_cast<size_t>(GetParam().loops) + 1;
  // This has to stop the test on a mismatch, because the loop below indexes both vectors on the
  // strength of it.
  ASSERT_EQ(counters.size(), 4 * plays);
  for (size_t i = 0; i < counters.size(); ++i) {
    EXPECT_EQ(counters[i], static_cast<int>(i % 4));
    // A repeated frame must match its first showing. With an intra frame at every second position,
    // frames 1 and 3 also depend on the pictures before them being restored after the jump back.
    EXPECT_EQ(sums[i], sums[i % 4]);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, Looping,
                         testing::Values(LoopCase{"none", 0, false},
                                         LoopCase{"twice_memory", 2, false},
                                         LoopCase{"twice_file", 2, true}),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                           return std::string(info.param.name);
                         });

class Dropping : public testing::TestWithParam<float> {};

// With the clock far behind, frames are dropped (decoded, not drawn), but never more in a
// row than the frame rate.
TEST_P(Dropping, AtMostTheFrameRateInARow) {
  const float fps = GetParam();
  // An interval of 100 leaves frame 0 as the only intra frame, so each later frame builds on its
  // predecessors, dropped ones included.
  const auto movie = NaturalMovie(40, 16, 16, fps, 100);
  uint32_t now = 0;
  MoviePlayer player([&] { return now; });
  ASSERT_EQ(
      player.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), nullptr), 0);
  std::vector<uint16_t> pixels(256);
  std::string drawn;
  EXPECT_TRUE(player.IsFrameDue());
  while (true) {
    // Each frame gets one mark, D if DrawFrame drew it and a dash if it was dropped, so the run of
    // dashes can be compared as text.
    drawn += player.DrawFrame(0, 0, 0, 16, 16, 32, pixels.data(), ConvertNone) ? 'D' : '-';
    if (!player.Advance()) break;
    // The first Advance has already started the clock at 0. At 5 frames per second a frame lasts
    // 200 ms, so the player falls further behind with each step and cannot catch up.
    now += 5000;  // every frame comes five seconds late
    ASSERT_TRUE(player.IsFrameDue());
  }
  const int rate = static_cast<int>(fps);
  const std::string pattern = "D" + std::string(static_cast<size_t>(rate), '-');
  // For a rate of 5 the first 13 marks must be D-----D-----D. The check covers two full runs and
  // the frame drawn after them, well within the 40 frames.
  EXPECT_EQ(drawn.substr(0, 1 + 2 * (rate + 1)), pattern + pattern + "D") << drawn;
  MovieStatistics statistics;
  player.GetStatistics(statistics);
  // Frame 0 comes from the open and is not counted, which leaves 39 for the 40 frames.
  EXPECT_EQ(statistics.frames, 39);
  EXPECT_GT(statistics.framesNotDrawn, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, Dropping, testing::Values(5.0f, 10.0f),
                         [](const testing::TestParamInfo<float>& info) {
                           return "fps_" + std::to_string(static_cast<int>(info.param));
                         });

TEST(MoviePlayer, FramesComeDueOnTheClockAndPauseHoldsThem) {
  const auto movie = NaturalMovie(5, 16, 16, 10, 1);
  uint32_t now = 1000;
  MoviePlayer player([&] { return now; });
  ASSERT_EQ(
      player.OpenMemory(movie.bytes.data(), static_cast<uint32_t>(movie.bytes.size()), nullptr), 0);
  EXPECT_TRUE(player.IsFrameDue());  // before the start
  ASSERT_TRUE(player.Advance());     // starts the clock at 1000, frame 1 is due at 0.2 s
  now = 1150;
  EXPECT_FALSE(player.IsFrameDue());
  // Pausing at 1150 freezes the playing time at 150 ms. The 3850 ms until the second toggle must
  // not count, or the frame would be due at once.
  player.TogglePause();
  now = 5000;
  EXPECT_TRUE(player.IsPaused());
  player.TogglePause();
  now = 5020;
  EXPECT_FALSE(player.IsFrameDue());  // 0.170 s of playing
  // Playing time is now 5050 - 1000 - 3850 = 200 ms, exactly the due time, so reaching it is
  // enough.
  now = 5050;
  EXPECT_TRUE(player.IsFrameDue());
}

TEST(MoviePlayer, NoReaderThreadIsLeftAfterAFailedOpen) {
  const std::string notMovie = WriteTemporary("not-a-movie.kine", std::vector<uint8_t>(5000, 'x'));
  MovieWriter writer(15, "", "");
  writer.AddVideoTrack({1, 16, 16, 16, 16, ""});
  auto noFrames = writer.Build();
  // Renaming "MOVI" leaves a movie without frames: the open fails after the header.
  const auto at = std::search(noFrames.begin(), noFrames.end(), "MOVI", "MOVI" + 4);
  ASSERT_NE(at, noFrames.end());
  *at = 'X';
  const std::string noMovi = WriteTemporary("no-movi.kine", noFrames);
  // The three paths fail at different stages: the content is no movie, the header is read but no
  // frames follow, and the file does not open.
  for (const std::string& path : {notMovie, noMovi, std::string("/nonexistent/movie.kine")}) {
    SCOPED_TRACE(path);
    std::string logged;
    MoviePlayer player({}, [&](const std::string& m) { logged = m; });
    EXPECT_EQ(player.OpenFile(path.c_str(), nullptr), 1);
    EXPECT_FALSE(player.readerRunning());
    EXPECT_NE(logged.find(path), std::string::npos) << logged;
    // Close is called after the failed open too, and the destructor follows it, so neither may
    // count on a successful open.
    player.Close();
  }
}

TEST(MoviePlayer, ReaderThreadLivesFromOpenToClose) {
  const auto movie = NaturalMovie(3, 16, 16, 15, 1);
  const std::string path = WriteTemporary("life.kine", movie.bytes);
  MoviePlayer player;
  ASSERT_EQ(player.OpenFile(path.c_str(), nullptr), 0);
  EXPECT_TRUE(player.readerRunning());
  // Rewinding must not end the thread; the reader is still running afterwards and stops at Close.
  EXPECT_EQ(player.Rewind(), 0);
  EXPECT_TRUE(player.readerRunning());
  player.Close();
  EXPECT_FALSE(player.readerRunning());
  // Opening again after Close works, and the destructor stops the thread.
  ASSERT_EQ(player.OpenFile(path.c_str(), nullptr), 0);
  EXPECT_EQ(PlayAll(player).size(), 3u);
}

// A bad track does not fail the open, which returns 0 with no video tracks. The size in the
// message is how the damage becomes known.
TEST(MoviePlayer, DamagedVideoTrackIsLeftOutWithAMessage) {
  MovieWriter writer(15, "", "");
  writer.AddVideoTrack({1, 20, 16, 20, 16, ""});  // not a multiple of 16
  writer.AddFrame({IntraChunk(1, movie_test::GreyIntraPayload())});
  const auto bytes = writer.Build();
  std::string logged;
  MoviePlayer player({}, [&](const std::string& m) { logged = m; });
  ASSERT_EQ(player.OpenMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
  EXPECT_EQ(player.CountTracks(KindVideo), 0);
  EXPECT_NE(logged.find("20 x 16"), std::string::npos) << logged;
}

}  // namespace
}  // namespace movie
