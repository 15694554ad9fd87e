// WAV samples made playable: the coding read from the tag or the extensible sub-format, the
// exact 16-bit values of 24 and 32-bit integer and float samples, what is played unchanged,
// and what is refused with which words.
#include "sound/sample_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/sound/wave_builder.h"

using namespace wave_test;

namespace {

// Each case goes through a whole file and parseWave, so the coding is checked as read from real
// "fmt " bytes. The empty vector given for the float and a-law formats adds an extra-size field of
// 0 and nothing after it, while nullopt leaves that field out. The twelve zero bytes of data only
// make the file complete; no sample value matters here.
TEST(WaveCoding, ComesFromTheTagOrTheExtensibleSubFormat) {
  const std::vector<uint8_t> samples(12, 0);
  struct Case {
    const char* what;
    Chunk format;
    sound::SampleCoding coding;
  };
  const Case cases[] = {
      {"PCM", fmt(1, 2, 44100, 24), sound::SampleCoding::Integer},
      {"float", fmt(3, 1, 44100, 32, std::vector<uint8_t>{}), sound::SampleCoding::Float},
      {"a-law", fmt(6, 1, 8000, 8, std::vector<uint8_t>{}), sound::SampleCoding::Other},
      {"extensible PCM", fmt(0xFFFE, 2, 48000, 24, extensible(1, 24)),
       sound::SampleCoding::Integer},
      {"extensible float", fmt(0xFFFE, 2, 48000, 32, extensible(3, 32)),
       sound::SampleCoding::Float},
      {"extensible a-law", fmt(0xFFFE, 1, 8000, 8, extensible(6, 8)), sound::SampleCoding::Other},
      {"extensible with a foreign sub-format", fmt(0xFFFE, 2, 48000, 16, extensible(1, 16, false)),
       sound::SampleCoding::Other},
      {"extensible without room for a sub-format",
       fmt(0xFFFE, 2, 48000, 16, std::vector<uint8_t>{16, 0}), sound::SampleCoding::Other},
  };
  for (const Case& c : cases) {
    const auto file = riff({c.format, data(samples)});
    const auto wave = sound::parseWave(file.data(), file.size());
    // Stops the test when parsing fails, because the next line dereferences the optional.
    ASSERT_TRUE(wave.has_value()) << c.what;
    EXPECT_EQ(wave->coding, c.coding) << c.what;
  }
}

// Builds the parser's result by hand, so a conversion test can name codings and depths without
// writing a file. The result only points into the caller's vector, which must outlive it and stay
// unresized.
sound::WaveSound waveOf(sound::SampleCoding coding, uint16_t bits, uint16_t channels,
                        const std::vector<uint8_t>& samples) {
  sound::WaveSound wave;
  wave.coding = coding;
  // The refusal test relies on this mapping: Other becomes tag 2, which its expected text repeats
  // as "uses format 2".
  wave.formatTag = coding == sound::SampleCoding::Float   ? 3
                   : coding == sound::SampleCoding::Other ? 2
                                                          : 1;
  wave.format = {22050, bits, channels};
  wave.samples = samples.data();
  wave.sampleBytes = uint32_t(samples.size());
  return wave;
}

// For inputs that must come out as 16-bit samples; 8-bit input is passed on unchanged and would
// fail the depth check. The rate and the channel count must survive the conversion.
std::vector<int16_t> convert(sound::SampleCoding coding, uint16_t bits, uint16_t channels,
                             const std::vector<uint8_t>& samples) {
  std::string refusal;
  const auto playable = sound::toPlayableSamples(waveOf(coding, bits, channels, samples), refusal);
  EXPECT_TRUE(playable.has_value()) << refusal;
  // An empty result makes the caller's comparison fail too, instead of dereferencing a missing
  // value.
  if (!playable) return {};
  EXPECT_EQ(playable->format.bits, 16);
  EXPECT_EQ(playable->format.rate, 22050u);
  EXPECT_EQ(playable->format.channels, channels);
  std::vector<int16_t> out(playable->size / 2);
  // Copied out before the converted sound goes out of scope, and by memcpy because the bytes need
  // not be aligned for int16_t.
  std::memcpy(out.data(), playable->bytes, out.size() * 2);
  return out;
}

// Packs the low bytes of each value, least significant first: -128 in three bytes is 80 FF FF.
// Shifting as unsigned keeps this well defined for negative values.
std::vector<uint8_t> integers(int bytes, std::initializer_list<int64_t> values) {
  std::vector<uint8_t> out;
  for (const int64_t v : values)
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
  return out;
}

template <typename Float>
std::vector<uint8_t> floats(std::initializer_list<Float> values) {
  std::vector<uint8_t> out(values.size() * sizeof(Float));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

// For 24 bits the divisor is 256: 0x80 is exactly one half and becomes 1, 0x7F becomes 0, -128 is
// minus one half and goes up to 0, and -129 becomes -1. 0x7FFFFF would round to 32768, so it is
// held at 32767.
TEST(SampleConversion, WideSamplesBecomeRoundedSixteenBitOnes) {
  using sound::SampleCoding;
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  // 24 bits: full scale, halves rounded upward, the most negative value.
  EXPECT_EQ(convert(SampleCoding::Integer, 24, 1,
                    integers(3, {0x7FFFFF, 0x000080, 0x00007F, -128, -129, -0x800000, 0x123456})),
            (std::vector<int16_t>{32767, 1, 0, 0, -1, -32768, 0x1234}));
  // The divisor is now 65536, so 0x8000 is the half. In 0x12345678 the low part 0x5678 lies below
  // it and 0x1234 remains.
  EXPECT_EQ(convert(SampleCoding::Integer, 32, 2,
                    integers(4, {0x7FFFFFFF, 0x8000, 0x7FFF, -0x80000000LL, -0x8001, 0x12345678})),
            (std::vector<int16_t>{32767, 1, 0, -32768, -1, 0x1234}));
  // Floats: full scale is 1; beyond it clamps; NaN is silence.
  EXPECT_EQ(convert(SampleCoding::Float, 32, 1,
                    floats<float>({1.0f, -1.0f, 2.5f, -7.0f, 0.5f, -0.25f, 1.0f / 32768})),
            (std::vector<int16_t>{32767, -32768, 32767, -32768, 16384, -8192, 1}));
  // 1e300 fits no integer type, so it has to be limited while still a floating-point value.
  EXPECT_EQ(convert(SampleCoding::Float, 64, 2, floats<double>({0.25, -0.5, NaN, 1e300})),
            (std::vector<int16_t>{8192, -16384, 0, 32767}));
  // Another coding of 24 bits is taken as integer PCM.
  EXPECT_EQ(convert(SampleCoding::Other, 24, 1, integers(3, {0x010000})),
            (std::vector<int16_t>{256}));
  // A partial stereo frame at the end is dropped.
  EXPECT_EQ(convert(SampleCoding::Integer, 24, 2, integers(3, {0x100, 0x200, 0x300})),
            (std::vector<int16_t>{1, 2}));
}

// The result must point at the input itself, with nothing in the converted storage.
TEST(SampleConversion, EightAndSixteenBitIntegersArePlayedAsTheyAre) {
  const std::vector<uint8_t> samples{1, 2, 3, 4, 5};
  // The first pair fixes the element type; the braced ones after it are converted to that type.
  for (const auto& [coding, bits] : {std::pair{sound::SampleCoding::Integer, uint16_t(8)},
                                     {sound::SampleCoding::Integer, uint16_t(16)},
                                     {sound::SampleCoding::Other, uint16_t(8)}}) {
    std::string refusal;
    const auto playable = sound::toPlayableSamples(waveOf(coding, bits, 1, samples), refusal);
    ASSERT_TRUE(playable.has_value()) << bits;
    EXPECT_EQ(playable->bytes, samples.data()) << bits;
    // Five bytes are two and a half 16-bit samples, and the odd byte is still counted: nothing is
    // trimmed on this path.
    EXPECT_EQ(playable->size, samples.size()) << bits;
    EXPECT_EQ(playable->format.bits, bits);
    EXPECT_TRUE(playable->converted.empty());
  }
}

// Each case breaks one rule.
TEST(SampleConversion, RefusesChannelCountsAndDepthsItCannotPlay) {
  const std::vector<uint8_t> samples(48, 0);
  struct Case {
    sound::SampleCoding coding;
    uint16_t bits, channels;
    const char* refusal;
  };
  const Case cases[] = {
      {sound::SampleCoding::Integer, 16, 6,
       "has 6 channels; only mono and stereo sounds are played"},
      {sound::SampleCoding::Float, 32, 0, "has 0 channels; only mono and stereo sounds are played"},
      {sound::SampleCoding::Integer, 12, 1, "has 12-bit samples, which are not played"},
      {sound::SampleCoding::Other, 4, 1, "uses format 2 with 4-bit samples, which are not played"},
      {sound::SampleCoding::Float, 16, 2,
       "has 16-bit floating-point samples, which are not played"},
  };
  for (const Case& c : cases) {
    std::string refusal;
    EXPECT_FALSE(sound::toPlayableSamples(waveOf(c.coding, c.bits, c.channels, samples), refusal)
                     .has_value())
        << c.refusal;
    // The text starts with a verb because the sound system puts the sound's name in front of it,
    // as in "sound 'six.wav' has 6 channels".
    EXPECT_EQ(refusal, c.refusal);
  }
}

}  // namespace
