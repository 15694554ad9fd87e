// The RIFF/WAVE parser: where chunks may be, what their sizes may say, what is refused.
#include "sound/wave_file.h"

#include <gtest/gtest.h>

#include "tests/sound/wave_builder.h"

using namespace wave_test;

namespace {

// Eight bytes are a whole number of frames in each format below that uses them.
const std::vector<uint8_t> Samples = {1, 2, 3, 4, 5, 6, 7, 8};

struct Accepted {
  const char* what;
  std::vector<uint8_t> file;
  uint16_t tag, channels, bits;
  uint32_t rate;
  std::vector<uint8_t> samples;
};

// The padded LIST chunk shows that the pad byte is skipped: otherwise the search would read the
// next chunk id one byte early. Odd data keeps its true size of 3, without the pad byte. A RIFF
// size beyond the file is not an error, as the file's own end limits the search.
TEST(WaveFile, FindsFormatAndSamplesWhereverTheyAre) {
  const Chunk list{"LIST", {'I', 'N', 'F', 'O', 'x'}};  // odd size: padded
  const Accepted cases[] = {
      {"plain", riff({fmt(1, 2, 44100, 16), data(Samples)}), 1, 2, 16, 44100, Samples},
      {"data before fmt", riff({data(Samples), fmt(1, 1, 22050, 8)}), 1, 1, 8, 22050, Samples},
      {"odd chunks between", riff({list, fmt(1, 1, 11025, 16), list, data(Samples)}), 1, 1, 16,
       11025, Samples},
      {"fmt with extra bytes",
       riff({fmt(1, 2, 48000, 16, std::vector<uint8_t>{9, 9}), data(Samples)}), 1, 2, 16, 48000,
       Samples},
      {"non-PCM tag with extra size and fact",
       riff({fmt(6, 1, 8000, 8, std::vector<uint8_t>{}), Chunk{"fact", {4, 0, 0, 0}},
             data(Samples)}),
       6, 1, 8, 8000, Samples},
      {"odd data at the end",
       riff({fmt(1, 1, 11025, 8), data({1, 2, 3})}),
       1,
       1,
       8,
       11025,
       {1, 2, 3}},
      {"riff size beyond the file", riff({fmt(1, 1, 11025, 8), data(Samples)}, 0xFFFFFFF0u), 1, 1,
       8, 11025, Samples},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(c.what);
    const auto wave = sound::parseWave(c.file.data(), c.file.size());
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->formatTag, c.tag);
    EXPECT_EQ(wave->format.channels, c.channels);
    EXPECT_EQ(wave->format.bits, c.bits);
    EXPECT_EQ(wave->format.rate, c.rate);
    // Must stop the test on a mismatch, since the comparison below reads as many bytes as are
    // expected.
    ASSERT_EQ(wave->sampleBytes, c.samples.size());
    EXPECT_TRUE(std::equal(c.samples.begin(), c.samples.end(), wave->samples));
  }
}

TEST(WaveFile, RiffSizeEndsTheSearch) {
  // A "data" chunk after the end the form declares belongs to nothing.
  auto file = riff({fmt(1, 1, 11025, 8)});
  // Skipping 12 bytes drops the second file's RIFF header and form type, so only its "data" chunk
  // is appended. The first header still declares 28 bytes, which end the form at offset 36, just
  // where that chunk begins.
  const auto stray = riff({data(Samples)});
  file.insert(file.end(), stray.begin() + 12, stray.end());
  EXPECT_FALSE(sound::parseWave(file.data(), file.size()).has_value());
}

TEST(WaveFile, RefusesDamagedFiles) {
  const auto good = riff({fmt(1, 2, 44100, 16), data(Samples)});
  auto notRiff = good;
  notRiff[0] = 'X';
  auto notWave = good;
  notWave[11] = 'X';
  auto shortFormat = riff({Chunk{"fmt ", std::vector<uint8_t>(14, 1)}, data(Samples)});
  // Five of the eight declared data bytes remain; such data is refused, not shortened.
  auto truncated = std::vector<uint8_t>(good.begin(), good.end() - 3);
  auto huge = good;
  // The size field lies just before the samples, low byte first, so these two writes make it
  // 0x7F0000FF. Added to an offset in signed 32-bit arithmetic, it would overflow.
  huge[good.size() - Samples.size() - 4] = 0xFF;  // data size far past the end
  huge[good.size() - Samples.size() - 1] = 0x7F;
  struct Refused {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Refused cases[] = {
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"no fmt", riff({data(Samples)})},
      {"fmt shorter than 16 bytes", shortFormat},
      {"no data", riff({fmt(1, 2, 44100, 16)})},
      {"truncated data", truncated},
      {"data size past the end", huge},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"empty", {}},
  };
  for (const Refused& c : cases)
    EXPECT_FALSE(sound::parseWave(c.file.data(), c.file.size()).has_value()) << c.what;
}

// Cuts the 64-byte file at each length from 0 to 63, through headers, sizes, padding and samples.
// A cut may be refused, but an accepted one must keep its samples within the bytes given.
TEST(WaveFile, EveryTruncationIsRefusedOrStaysInside) {
  const auto good = riff({Chunk{"LIST", {1, 2, 3}}, fmt(1, 2, 44100, 16), data(Samples)});
  for (size_t n = 0; n < good.size(); ++n) {
    // A separate copy of exactly n bytes, so that the end of the vector is the end of the data.
    const std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(n));
    const auto wave = sound::parseWave(cut.data(), cut.size());
    if (!wave) continue;
    EXPECT_GE(wave->samples, cut.data());
    EXPECT_LE(wave->samples + wave->sampleBytes, cut.data() + cut.size()) << n;
  }
}

}  // namespace
