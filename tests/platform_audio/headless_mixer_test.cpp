// The mixer run on the virtual clock: levels, pan, looping, the two-region lock, format and
// rate conversion and mixing, checked on the output that would have been heard.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"
#include "tests/platform_audio/audio_test_support.h"

using namespace audio_test;
using platform::PcmFormat;
using platform::SoundBuffer;

namespace {

// Each test drives a sound device whose only source of time is a virtual clock, so nothing waits
// and the same frames come out on every run. A test fills a buffer, starts it, moves the clock on,
// then reads the mixed stereo samples back. Output is interleaved, so frame n sits at samples 2n
// (left) and 2n + 1 (right). Frame numbers count from the creation of the device, which is why
// tests that play several sounds note framesMixed() before play and measure from there.
constexpr uint32_t Rate = 44100;

class HeadlessMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    device = platform::createHeadlessSoundDevice({Rate, 16, 2}, clock);
    ASSERT_NE(device, nullptr);
  }
  // Moves virtual time on by whole output frames.
  void advanceFrames(uint64_t frames) {
    // The target counts from the frames already mixed, so successive calls add up. The division
    // rounds down and the extra microsecond makes up for it: frame 1000 falls at 22675.7 us, and
    // 22675 would still lie in frame 999, while 22676 reaches 1000. A frame lasts about 22.7 us,
    // so the extra one cannot reach the next frame.
    clock->microseconds = (device->framesMixed() + frames) * 1000000 / Rate + 1;
  }
  // Uses EXPECT because gtest's ASSERT macros return without a value and do not compile in a
  // function that returns one.
  std::unique_ptr<SoundBuffer> buffer(const std::vector<uint8_t>& bytes, PcmFormat format) {
    auto made = device->createBuffer(uint32_t(bytes.size()), format);
    EXPECT_NE(made, nullptr);
    if (made) {
      EXPECT_TRUE(fill(*made, bytes));
    }
    return made;
  }
  // The steady level of one side over output frames [first, first + frames).
  double level(int side, size_t first, size_t frames) {
    // For a constant signal the RMS is its absolute value, so the sign is lost here; tests that
    // care about sign read the samples directly.
    return rms(channelOf(device->output(), side, first, frames));
  }

  std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
  std::unique_ptr<platform::HeadlessSoundDevice> device;
};

TEST_F(HeadlessMixer, VolumeAndPanAttenuateInHundredthsOfADecibel) {
  struct Case {
    int32_t volume, pan;
    double left, right;  // expected gains
  };
  // Gain is 10^(hundredths / 2000): -600 gives 10^-0.3 = 0.50119. A positive pan lowers the left
  // side and a negative one the right, while the other side keeps its level. Volume and pan
  // multiply, so {-600, 2000} gives 0.50119 * 0.1 on the left. The ends of the range, -10000 and
  // 10000, are expected to be fully silent.
  const Case cases[] = {
      {0, 0, 1.0, 1.0},
      {-600, 0, 0.50119, 0.50119},
      {-2000, 0, 0.1, 0.1},
      {-10000, 0, 0.0, 0.0},
      {0, -10000, 1.0, 0.0},
      {0, 10000, 0.0, 1.0},
      {0, 600, 0.50119, 1.0},
      {0, -2000, 1.0, 0.1},
      {-600, 2000, 0.050119, 0.50119},
      {-5000, 0, 0.0031623, 0.0031623},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    auto sound = buffer(constant16(4410, 2, 20000), {Rate, 16, 2});
    // Set before play, so the levels must hold from the first frame; a change during playback
    // glides and would spoil the measurement.
    sound->setVolume(c.volume);
    sound->setPan(c.pan);
    const size_t start = device->framesMixed();
    sound->play(true);
    advanceFrames(2000);
    EXPECT_NEAR(level(0, start, 2000), 20000 * c.left, 1.0);
    EXPECT_NEAR(level(1, start, 2000), 20000 * c.right, 1.0);
  }
}

TEST_F(HeadlessMixer, OutOfRangeVolumeAndPanAreClamped) {
  auto sound = buffer(constant16(4410, 2, 20000), {Rate, 16, 2});
  sound->setVolume(-20000);
  sound->play(true);
  advanceFrames(1000);
  EXPECT_EQ(level(0, 0, 1000), 0.0);
  sound->stop();
  // Clamped to 0, full level; taken as a gain, +500 would be about 1.78 and drive 20000 into
  // clipping. The pan of 30000 counts as 10000, which silences the left. Both are set while the
  // sound is stopped, so no glide from the earlier silence may show after play.
  sound->setVolume(500);
  sound->setPan(30000);
  const size_t start = device->framesMixed();
  sound->play(true);
  advanceFrames(1000);
  EXPECT_EQ(level(0, start, 1000), 0.0);
  EXPECT_NEAR(level(1, start, 1000), 20000, 1.0);
}

TEST_F(HeadlessMixer, VolumeChangeWhilePlayingGlidesToItsTarget) {
  auto sound = buffer(constant16(44100, 2, 20000), {Rate, 16, 2});
  sound->play(true);
  advanceFrames(1000);
  sound->setVolume(-2000);
  advanceFrames(2000);
  const auto& out = device->output();
  EXPECT_EQ(out[2 * 999], 20000);
  // The change falls at frame 1000. Frame 1100 must lie strictly between the two levels, and the
  // measurement from frame 1400 must be at the target, so the glide has to last more than 100
  // frames and be over within about 400 (9 ms).
  EXPECT_GT(out[2 * 1100], 2000);  // still on its way down
  EXPECT_LT(out[2 * 1100], 20000);
  EXPECT_NEAR(level(0, 1400, 1000), 2000, 1.0);
}

TEST_F(HeadlessMixer, NonLoopingBufferStopsAtItsEndAndRestartsFromItsStart) {
  std::vector<int16_t> ramp(2 * 1000);
  // Both channels of source frame i hold i + 1, so an output value tells which frame it came from,
  // and 0 can only be silence.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i / 2 + 1);
  auto sound = buffer(pcm16(ramp), {Rate, 16, 2});
  sound->play(false);
  advanceFrames(999);
  EXPECT_TRUE(sound->isPlaying());
  advanceFrames(1001);
  // No output is asked for between moving the clock and this check, so isPlaying itself has to
  // take the elapsed time into account.
  EXPECT_FALSE(sound->isPlaying());
  // A copy, since the device goes on adding to its output when the sound is played again below.
  const auto out = device->output();
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], int16_t(i + 1)) << i;
  for (size_t i = 1000; i < 2000; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  sound->play(false);
  advanceFrames(10);
  EXPECT_EQ(device->output()[2 * 2000], 1);
}

TEST_F(HeadlessMixer, LoopingBufferRepeatsUntilStoppedAndResumesWhereItStopped) {
  std::vector<int16_t> ramp(2 * 300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i / 2 + 1);
  auto sound = buffer(pcm16(ramp), {Rate, 16, 2});
  sound->play(true);
  advanceFrames(1000);
  EXPECT_TRUE(sound->isPlaying());
  sound->stop();
  advanceFrames(100);
  sound->play(true);
  advanceFrames(10);
  const auto& out = device->output();
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], int16_t(i % 300 + 1)) << i;
  for (size_t i = 1000; i < 1100; ++i) ASSERT_EQ(out[2 * i], 0) << i;
  // Stopping keeps the position: after 1000 frames of a 300-frame loop the next source frame is
  // 100, whose value is 101. The 100 silent frames between do not move it.
  EXPECT_EQ(out[2 * 1100], int16_t(1000 % 300 + 1));
}

TEST_F(HeadlessMixer, SoundStartsAtTheFrameOfThePlayCall) {
  auto sound = buffer(constant16(100, 2, 1000), {Rate, 16, 2});
  advanceFrames(441);
  sound->play(false);
  advanceFrames(200);
  const auto& out = device->output();
  // Play takes effect at the current virtual time, not at the edge of some mixing block: 100
  // frames started at 441 fill exactly 441 to 540.
  EXPECT_EQ(out[2 * 440], 0);
  EXPECT_EQ(out[2 * 441], 1000);
  EXPECT_EQ(out[2 * 540], 1000);
  EXPECT_EQ(out[2 * 541], 0);
}

TEST_F(HeadlessMixer, TwoRegionLockWrapsAtTheEnd) {
  auto sound = device->createBuffer(1000, {Rate, 16, 2});
  ASSERT_NE(sound, nullptr);
  void *r1 = nullptr, *r2 = nullptr;
  uint32_t s1 = 0, s2 = 0;
  ASSERT_TRUE(sound->lock(900, 200, &r1, &s1, &r2, &s2, 0));
  // From offset 900 only 100 of the 200 bytes fit before the end of the 1000-byte buffer; the
  // other 100 continue at byte 0 as the second region.
  EXPECT_EQ(s1, 100u);
  EXPECT_EQ(s2, 100u);
  ASSERT_NE(r2, nullptr);
  std::memset(r1, 0x11, s1);
  std::memset(r2, 0x22, s2);
  sound->unlock(r1, s1, r2, s2);

  // With LockEntireBuffer the offset and length are ignored; without the flag a length of 0 is
  // refused. The whole buffer is one region, so the second is empty and its pointer null. The
  // untouched bytes 100 to 899 show that a new buffer starts zeroed.
  ASSERT_TRUE(sound->lock(0, 0, &r1, &s1, &r2, &s2, platform::LockEntireBuffer));
  ASSERT_EQ(s1, 1000u);
  EXPECT_EQ(s2, 0u);
  EXPECT_EQ(r2, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(r1);
  EXPECT_EQ(bytes[0], 0x22);
  EXPECT_EQ(bytes[99], 0x22);
  EXPECT_EQ(bytes[100], 0x00);
  EXPECT_EQ(bytes[899], 0x00);
  EXPECT_EQ(bytes[900], 0x11);
  EXPECT_EQ(bytes[999], 0x11);
  // One lock at a time.
  void *other1 = nullptr, *other2 = nullptr;
  EXPECT_FALSE(sound->lock(0, 4, &other1, &s1, &other2, &s2, 0));
  // The size is written out because the refused lock above was handed s1 and s2 and may have
  // changed them.
  sound->unlock(r1, 1000, nullptr, 0);
}

TEST_F(HeadlessMixer, LockRejectsInvalidRanges) {
  auto sound = device->createBuffer(1000, {Rate, 16, 2});
  ASSERT_NE(sound, nullptr);
  struct Case {
    uint32_t offset, bytes;
  };
  // In turn: an offset just past the last byte, an empty range, a length one byte over the buffer,
  // and an offset far outside. Wrapping applies to the length alone, not to the offset.
  for (const Case c : {Case{1000, 4}, Case{0, 0}, Case{0, 1001}, Case{5000, 10}}) {
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t s1 = 0, s2 = 0;
    EXPECT_FALSE(sound->lock(c.offset, c.bytes, &r1, &s1, &r2, &s2, 0))
        << c.offset << " " << c.bytes;
  }
}

TEST_F(HeadlessMixer, LockFromWriteCursorStartsAtThePlayPosition) {
  auto sound = buffer(constant16(1000, 2, 0), {Rate, 16, 2});
  sound->play(true);
  advanceFrames(250);
  void *r1 = nullptr, *r2 = nullptr;
  uint32_t s1 = 0, s2 = 0;
  ASSERT_TRUE(sound->lock(0, 4000, &r1, &s1, &r2, &s2, platform::LockFromWriteCursor));
  // 250 frames of 4 bytes put the cursor at byte 1000, so 3000 bytes remain before the end and the
  // last 1000 wrap to the start. The offset argument plays no part with this flag.
  EXPECT_EQ(s1, 3000u);
  EXPECT_EQ(s2, 1000u);
  sound->unlock(r1, s1, r2, s2);
}

TEST_F(HeadlessMixer, RejectsFormatsItCannotPlay) {
  const PcmFormat bad[] = {
      {44100, 24, 2}, {44100, 16, 3}, {44100, 16, 0}, {50, 16, 2}, {1000000, 16, 2}};
  for (const PcmFormat& format : bad)
    EXPECT_EQ(device->createBuffer(4000, format), nullptr) << format.rate << " " << format.bits;
  // One byte is less than a single 4-byte frame of 16-bit stereo.
  EXPECT_EQ(device->createBuffer(1, {Rate, 16, 2}), nullptr);
}

TEST_F(HeadlessMixer, ConvertsSampleFormatsToSignedStereo) {
  struct Case {
    PcmFormat format;
    std::vector<uint8_t> frame;  // one source frame
    int16_t left, right;
  };
  // 8-bit samples are unsigned around 0x80: 0xC0 becomes (192 - 128) * 256 = 16384. 16-bit samples
  // are little-endian and signed: 0x10, 0x27 is 0x2710 = 10000. Mono goes to both sides at full
  // level.
  const Case cases[] = {
      {{Rate, 8, 1}, {0xC0}, 16384, 16384},
      {{Rate, 8, 1}, {0x40}, -16384, -16384},
      {{Rate, 8, 2}, {0xC0, 0x80}, 16384, 0},
      {{Rate, 16, 1}, {0x10, 0x27}, 10000, 10000},
      {{Rate, 16, 2}, {0xF0, 0xD8, 0x10, 0x27}, -10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format.bits << " bits, " << c.format.channels);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 500; ++i) bytes.insert(bytes.end(), c.frame.begin(), c.frame.end());
    auto sound = buffer(bytes, c.format);
    const size_t start = device->framesMixed();
    sound->play(false);
    advanceFrames(600);
    const auto& out = device->output();
    EXPECT_EQ(out[2 * (start + 100)], c.left);
    EXPECT_EQ(out[2 * (start + 100) + 1], c.right);
    // The sound must end after 500 source frames whatever their size in bytes, from 500 bytes in
    // 8-bit mono to 2000 in 16-bit stereo.
    EXPECT_EQ(out[2 * (start + 500)], 0);
  }
}

TEST_F(HeadlessMixer, MixesBuffersBySummingAndClips) {
  auto a = buffer(constant16(1000, 2, 12000), {Rate, 16, 2});
  auto b = buffer(constant16(1000, 1, -2000), {Rate, 16, 1});
  auto c = buffer(constant16(1000, 2, 25000), {Rate, 16, 2});
  a->play(false);
  b->play(false);
  advanceFrames(100);
  c->play(false);
  advanceFrames(1000);
  const auto& out = device->output();
  EXPECT_EQ(out[2 * 50], 10000);
  // 12000 - 2000 + 25000 = 35000 is past the 16-bit range and must stop at 32767 instead of
  // wrapping to a negative value. The pair below sums to -60000 and tests the lower limit.
  EXPECT_EQ(out[2 * 150], 32767);
  c->stop();
  b->stop();
  auto d = buffer(constant16(1000, 2, -30000), {Rate, 16, 2});
  auto e = buffer(constant16(1000, 2, -30000), {Rate, 16, 2});
  const size_t start = device->framesMixed();
  d->play(false);
  e->play(false);
  advanceFrames(100);
  EXPECT_EQ(device->output()[2 * (start + 50)], -32768);
}

TEST_F(HeadlessMixer, AScaledSampleOnAHalfRoundsUpward) {
  // At -1 dB, 32529 and -32529 scale to exactly 28991.5 and -28991.5 in the mixer's single
  // precision; rounding halves upward gives 28992 and -28991 (to even, away from zero,
  // toward zero or downward would each give another pair).
  const float gain = float(std::pow(10.0, -100 / 2000.0));
  // The premise is checked first, in float: if these products were not exact halves, the expected
  // values below would say nothing about rounding.
  ASSERT_EQ(32529 * (1.0f / 32768.0f) * gain * 32768.0f, 28991.5f);
  ASSERT_EQ(-32529 * (1.0f / 32768.0f) * gain * 32768.0f, -28991.5f);
  std::vector<int16_t> samples;
  for (int frame = 0; frame < 500; ++frame) samples.insert(samples.end(), {32529, -32529});
  auto sound = buffer(pcm16(samples), {Rate, 16, 2});
  sound->setVolume(-100);
  sound->play(false);
  advanceFrames(200);
  const auto& out = device->output();
  EXPECT_EQ(out[2 * 100], 28992);
  EXPECT_EQ(out[2 * 100 + 1], -28991);
}

TEST_F(HeadlessMixer, ReleasedBufferFallsSilentAtOnce) {
  auto sound = buffer(constant16(44100, 2, 5000), {Rate, 16, 2});
  sound->play(true);
  advanceFrames(100);
  sound.reset();
  advanceFrames(100);
  const auto& out = device->output();
  EXPECT_EQ(out[2 * 99], 5000);
  // The buffer loops, so releasing it is the only thing that can end it. The very next frame must
  // be silent, with no fade.
  EXPECT_EQ(out[2 * 100], 0);
}

// Old games' 11 and 22 kHz sounds are raised to 44.1 kHz: the tone keeps its pitch and its
// length, and the images a poor resampler leaves (at multiples of the source rate, plus and
// minus the tone) stay far below it.
TEST_F(HeadlessMixer, RateConversionKeepsPitchWithoutAliasingImages) {
  struct Case {
    uint32_t rate;
    double tone;
  };
  for (const Case c : {Case{11025, 1000}, Case{22050, 3000}, Case{48000, 5000}, Case{8000, 700}}) {
    SCOPED_TRACE(c.rate);
    auto sound = buffer(pcm16(sine16(c.rate, c.rate, c.tone, 0.5)), {c.rate, 16, 1});
    const size_t start = device->framesMixed();
    sound->play(false);
    advanceFrames(Rate / 2);
    EXPECT_TRUE(sound->isPlaying());
    // The extra 200 frames leave room for the converter to run out past the nominal end.
    advanceFrames(Rate / 2 + 200);
    EXPECT_FALSE(sound->isPlaying());  // a second of sound lasts a second

    // Skipping 2000 frames leaves out the start, and 2000 + 32768 stays within the 44100 frames of
    // sound, so only the steady tone is measured.
    const auto left = channelOf(device->output(), 0, start + 2000, 32768);
    const double tone = powerAt(left, c.tone, Rate);
    EXPECT_NEAR(rms(left), 0.5 * 32767 / std::sqrt(2.0), 200);
    for (int k = 1; k <= 3; ++k) {
      for (double image : {k * double(c.rate) - c.tone, k * double(c.rate) + c.tone}) {
        // Images at or above half the output rate cannot appear at their own frequency, and one
        // close to the tone would measure the tone itself. For 11025 Hz and a 1000 Hz tone this
        // leaves 10025, 12025 and 21050.
        if (image >= Rate / 2.0 || std::abs(image - c.tone) < 200) continue;
        EXPECT_LT(decibels(powerAt(left, image, Rate) / tone), -60) << "image at " << image;
      }
    }
    for (double off : {c.tone * 0.9, c.tone * 1.1})
      EXPECT_LT(decibels(powerAt(left, off, Rate) / tone), -40) << "pitch off at " << off;
  }
}

// A looping buffer at another rate joins its end to its start without a seam: a tone of
// whole periods stays clean across many loops.
TEST_F(HeadlessMixer, ResampledLoopIsSeamless) {
  auto sound = buffer(pcm16(sine16(2205, 22050, 500, 0.5)), {22050, 16, 1});  // 50 periods
  sound->play(true);
  advanceFrames(Rate);
  EXPECT_TRUE(sound->isPlaying());
  const auto left = channelOf(device->output(), 0, 4000, 32768);
  const double tone = powerAt(left, 500, Rate);
  // The loop lasts 0.1 s, so a click at the join would repeat ten times a second and put power at
  // multiples of 10 Hz. All these frequencies are such multiples, and the measured span crosses
  // eight joins.
  for (double other : {250.0, 1000.0, 4410.0 - 500, 10000.0, 22050.0 - 500})
    EXPECT_LT(decibels(powerAt(left, other, Rate) / tone), -70) << other;
}

TEST_F(HeadlessMixer, OutputFollowsTheVirtualClockAndCanBeDiscarded) {
  clock->microseconds = 500000;
  EXPECT_EQ(device->output().size(), size_t(Rate / 2) * 2);
  device->discardOutput();
  clock->microseconds = 1000000;
  // Discarding empties the stored samples but not the frame count: the output holds just the
  // second half second, while framesMixed still counts from the start. After a discard, output
  // indexes no longer match frame numbers.
  EXPECT_EQ(device->output().size(), size_t(Rate / 2) * 2);
  EXPECT_EQ(device->framesMixed(), uint64_t(Rate));
}

TEST_F(HeadlessMixer, BuffersOutliveTheirDevice) {
  auto sound = buffer(constant16(1000, 2, 5000), {Rate, 16, 2});
  sound->play(true);
  device.reset();
  // Time moves on by 4410 frames with no device left to mix them. The buffer must still answer and
  // accept stop without reaching for the device.
  clock->microseconds += 100000;
  EXPECT_TRUE(sound->isPlaying());
  sound->stop();
  EXPECT_FALSE(sound->isPlaying());
}

}  // namespace
