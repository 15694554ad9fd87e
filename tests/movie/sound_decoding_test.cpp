// The movie sound codings: PCM, 4-bit and 2-bit ADPCM, the frame buffer and its copy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "movie/frame_encoders.h"
#include "movie/sound_decoder.h"

namespace movie {
namespace {

// Checks the sound decoder against payloads built by hand and against the output of the encoder. A
// hand-built payload is a header of little-endian 16-bit values, predictor before step index,
// followed by 32-bit words of codes. Decode16 turns such a payload into samples, and the tests
// compare these with sums of Adpcm4Delta worked out beside them. The round trips instead measure
// how far the decoded sound is from a sine wave, and the copy test needs no decoding at all.
std::vector<uint8_t> MonoPayload(int16_t predictor, int16_t index, std::vector<uint32_t> words) {
  std::vector<uint8_t> p;
  // Predictor 100 and index 20 become the bytes 64 00 14 00.
  for (int16_t v : {predictor, index}) {
    p.push_back(static_cast<uint8_t>(v));
    p.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  // The low byte goes first, so the first code, in the lowest nibble, is in the first byte:
  // 0xFFFFF321 is stored as 21 F3 FF FF.
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return p;
}

// The byte count is that of the decoded sound, not of the payload: 6 bytes give 3 samples. It
// suits 16-bit formats only.
std::vector<int16_t> Decode16(const SoundFormat& format, const std::vector<uint8_t>& payload,
                              uint32_t bytes) {
  std::vector<uint8_t> out(bytes);
  DecodeSoundPayload(format, payload.data(), payload.size(), bytes, out.data());
  std::vector<int16_t> samples(bytes / 2);
  std::memcpy(samples.data(), out.data(), samples.size() * 2);
  return samples;
}

TEST(AdpcmTables, StepTableEndsAndDeltas) {
  EXPECT_EQ(kAdpcmSteps.front(), 7);
  EXPECT_EQ(kAdpcmSteps.back(), 32767);
  // Codec 1: (c * s + s / 2) / 8, negative for c >= 8; codec 2: s / 2, s / 2 + s, ...
  EXPECT_EQ(Adpcm4Delta(0, 0), 0);  // (0 + 3) / 8
  EXPECT_EQ(Adpcm4Delta(0, 7), 6);  // (49 + 3) / 8
  // Code 15 is code 7 with the sign bit: (229369 + 16383) / 8 = 30719, negated.
  EXPECT_EQ(Adpcm4Delta(88, 15), -(7 * 32767 + 16383) / 8);
  // 19 / 2 = 9 for code 0 and 9 + 19 = 28 for code 1; codes 2 and 3 are the same two values
  // negated.
  EXPECT_EQ(Adpcm2Delta(10, 0), 9);  // step 19
  EXPECT_EQ(Adpcm2Delta(10, 1), 28);
  EXPECT_EQ(Adpcm2Delta(10, 2), -9);
  EXPECT_EQ(Adpcm2Delta(10, 3), -28);
}

TEST(AdpcmDecoding, SixBytesOfMonoAreTheThreeLowestNibbles) {
  const SoundFormat format{CodecAdpcm4, 1, 16};
  // Codes 1, 2, 3, then 0xF in the nibbles that must not be read.
  const auto samples = Decode16(format, MonoPayload(100, 20, {0xFFFFF321u}), 6);
  ASSERT_EQ(samples.size(), 3u);
  // Follows the decoder by hand. Each delta uses the index as it was before its own code moves it.
  int predictor = 100, index = 20;
  for (uint32_t code : {1u, 2u, 3u}) {
    predictor += Adpcm4Delta(index, code);
    index += kAdpcm4IndexChange[code];
    if (index < 0) index = 0;
  }
  // The predictor adds up, so the last sample depends on all three codes.
  EXPECT_EQ(samples[2], predictor);
}

TEST(AdpcmDecoding, PredictorWrapsWithoutSaturation) {
  // Find a code whose delta is 10 at some step index.
  int index = -1;
  uint32_t code = 0;
  // The break leaves only the inner loop; the outer one stops because index is no longer negative.
  // Codes from 8 up give negative deltas and are not searched.
  for (int i = 0; i < StepCount && index < 0; ++i)
    for (uint32_t c = 0; c < 8; ++c)
      if (Adpcm4Delta(i, c) == 10) {
        index = i;
        code = c;
        break;
      }
  ASSERT_GE(index, 0);
  const auto samples =
      Decode16({CodecAdpcm4, 1, 16}, MonoPayload(32767, static_cast<int16_t>(index), {code}), 2);
  // 32767 + 10 = 32777, which is -32759 in 16 bits; a saturating decoder would give 32767.
  EXPECT_EQ(samples[0], -32759);
}

// The index has no output of its own, so each case gives the value it should have after one code
// and the test checks it through the next delta.
struct ClampCase {
  const char* name;
  int16_t index;
  uint32_t firstCode;  // moves the index
  int expectedIndex;   // index for the second sample
};
// A failing case is printed by its name.
void PrintTo(const ClampCase& c, std::ostream* out) {
  *out << c.name;
}

class StepIndexClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(StepIndexClamp, IndexStaysInTheTable) {
  // The shift binds before the or: firstCode is in the lowest nibble and 7 in the one above it.
  const ClampCase& c = GetParam();
  // The second code (7) reveals the index through its delta.
  const auto samples =
      Decode16({CodecAdpcm4, 1, 16}, MonoPayload(0, c.index, {c.firstCode | 7u << 4}), 4);
  const int first = Adpcm4Delta(c.index, c.firstCode);
  EXPECT_EQ(samples[0], static_cast<int16_t>(first));
  // The cast wraps as the predictor does. For top_stays_88 both deltas are 30719, and their sum
  // 61438 becomes -4098.
  EXPECT_EQ(samples[1], static_cast<int16_t>(first + Adpcm4Delta(c.expectedIndex, 7)));
}

// Code 7 cannot push the index above 88, nor code 0 push it below 0. The damaged 500 counts as 88,
// and code 0 then lowers it to 87.
INSTANTIATE_TEST_SUITE_P(Adpcm4, StepIndexClamp,
                         testing::Values(ClampCase{"top_stays_88", 88, 7, 88},
                                         ClampCase{"bottom_stays_0", 0, 0, 0},
                                         ClampCase{"damaged_index_clamped", 500, 0, 87}),
                         [](const testing::TestParamInfo<ClampCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(AdpcmDecoding, StereoRightCodesStartAtTheNextWholeWord) {
  // 3 sample frames of 16-bit stereo: 12 bytes; left codes in one word, right in the next.
  std::vector<uint8_t> p;
  // Both predictors come first, left 0 and right 1000, then both indexes.
  for (int16_t v : {int16_t{0}, int16_t{1000}, int16_t{10}, int16_t{10}}) {
    p.push_back(static_cast<uint8_t>(v));
    p.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  // Three codes fill only 12 bits, and the rest of the left word is padding. Code C is code 4 with
  // the sign bit, so the right side falls as the left rises.
  for (uint32_t w : {0x00000444u, 0x00000CCCu})
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(w >> (8 * i)));
  const auto samples = Decode16({CodecAdpcm4, 2, 16}, p, 12);
  ASSERT_EQ(samples.size(), 6u);
  EXPECT_GT(samples[4], samples[0]);  // left rises
  EXPECT_LT(samples[5], 1000);        // right falls
  // Samples alternate left and right. At step 19 code 4 gives (76 + 9) / 8 = 10, so the first pair
  // is 10 and 990.
  EXPECT_EQ(samples[0], Adpcm4Delta(10, 4));
  EXPECT_EQ(samples[1], 1000 + Adpcm4Delta(10, 12));
}

TEST(SoundDecoding, EightBitOutputIsClampedAndOffset) {
  const auto out = [] {
    std::vector<uint8_t> bytes(2);
    // Index 0 and code 0 give a delta of 0, so the predictor is still 1000 when it is cut to 8
    // bits; 127 + 128 = 255.
    const auto payload = MonoPayload(1000, 0, {0x00000000u});
    DecodeSoundPayload({CodecAdpcm4, 1, 8}, payload.data(), payload.size(), 2, bytes.data());
    return bytes;
  }();
  EXPECT_EQ(out[0], 255);  // 1000 clamps to 127
}

TEST(SoundDecoding, UnknownCodecAndMissingBytesAreSilence) {
  // The filler shows any byte that the decoder fails to write.
  std::vector<uint8_t> out(8, 0x55);
  const uint8_t payload[4] = {1, 2, 3, 4};
  DecodeSoundPayload({7, 1, 16}, payload, 4, 8, out.data());
  EXPECT_EQ(out, std::vector<uint8_t>(8, 0));
  // Unsigned 8-bit sound rests at 0x80, so the four missing bytes take that value and not 0.
  DecodeSoundPayload({CodecPcm, 1, 8}, payload, 4, 8, out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 0x80, 0x80, 0x80, 0x80}));
}

TEST(SoundDecoding, CopySplitsOverTwoAreas) {
  std::vector<uint8_t> sound(150);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> first(100, 0xEE), second(100, 0xEE);
  // Bytes 0 to 99 fill the first area and 100 to 149 the start of the second; the 0xEE after them
  // shows that the copy stops there.
  SplitCopy(sound.data(), 150, first.data(), 100, second.data(), 100);
  EXPECT_EQ(first[99], 99);
  EXPECT_EQ(second[0], 100);
  EXPECT_EQ(second[49], 149);
  EXPECT_EQ(second[50], 0xEE);
}

struct RoundTripCase {
  const char* name;
  uint32_t codec, channels, bits;
  double minimumSnrDb;
};
// A failing case is printed by its name.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.name;
}

class SoundRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(SoundRoundTrip, EncoderOutputDecodesCloseToTheSource) {
  const RoundTripCase& c = GetParam();
  const SoundFormat format{c.codec, c.channels, c.bits};
  const uint32_t frames = 2205, sampleBytes = c.bits / 8;
  std::vector<uint8_t> pcm(frames * c.channels * sampleBytes);
  std::vector<double> wanted;
  for (uint32_t i = 0; i < frames; ++i)
    for (uint32_t ch = 0; ch < c.channels; ++ch) {
      // Each channel has its own frequency, so swapped channels would show as noise.
      const double v = std::sin(i * (0.05 + 0.03 * ch)) * (c.bits == 8 ? 100 : 12000);
      wanted.push_back(v);
      // Channels are interleaved: the right sample of frame 2 in 16-bit stereo starts at byte (2 *
      // 2 + 1) * 2 = 10.
      uint8_t* at = &pcm[(i * c.channels + ch) * sampleBytes];
      if (c.bits == 8) {
        at[0] = static_cast<uint8_t>(std::lround(v) + 128);
      } else {
        const auto s = static_cast<int16_t>(std::lround(v));
        std::memcpy(at, &s, 2);
      }
    }
  AdpcmEncoderState state;
  const auto payload =
      EncodeSoundPayload(format, pcm.data(), static_cast<uint32_t>(pcm.size()), state);
  std::vector<uint8_t> decoded(pcm.size());
  DecodeSoundPayload(format, payload.data(), payload.size(), static_cast<uint32_t>(pcm.size()),
                     decoded.data());
  double signal = 0, noise = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    double got;
    if (c.bits == 8) {
      got = decoded[i] - 128.0;
    } else {
      int16_t s;
      std::memcpy(&s, &decoded[2 * i], 2);
      got = s;
    }
    signal += wanted[i] * wanted[i];
    // Measured against the sine before rounding, so even PCM has a little noise.
    noise += (got - wanted[i]) * (got - wanted[i]);
  }
  // Without noise the ratio would divide by zero, so a value above every minimum stands in.
  const double snr = noise == 0 ? 200 : 10 * std::log10(signal / noise);
  EXPECT_GE(snr, c.minimumSnrDb);
}

// 20 dB allows noise with a hundredth of the signal's power. The 2-bit codec has the lowest
// minimum.
INSTANTIATE_TEST_SUITE_P(Codecs, SoundRoundTrip,
                         testing::Values(RoundTripCase{"pcm16_mono", CodecPcm, 1, 16, 80},
                                         RoundTripCase{"adpcm4_mono16", CodecAdpcm4, 1, 16, 20},
                                         RoundTripCase{"adpcm4_stereo16", CodecAdpcm4, 2, 16, 20},
                                         RoundTripCase{"adpcm2_mono16", CodecAdpcm2, 1, 16, 8},
                                         RoundTripCase{"adpcm4_mono8", CodecAdpcm4, 1, 8, 15}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace movie
