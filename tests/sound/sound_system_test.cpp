// The sound channels over the headless mixer: the channel rules, play counts, StopSound,
// positional volume and pan, the applied-value caching and the music channel, checked on
// the channel records and on what would have been heard.
#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "data/stream.h"
#include "platform/audio/audio.h"
#include "tests/sound/wave_builder.h"

using namespace wave_test;
using sound::ViewDirection;

namespace {

// The test sounds and the device share this rate, so a frame of 10 ms is 441 sample frames with no
// resampling. The windows of 400 frames measured below fit inside one such step.
constexpr uint32_t Rate = 44100;
constexpr int16_t Level = 16000;  // the constant sample value of the test sounds
constexpr float Pi = 3.14159265f;
// The yaw is not 0, so a mix-up of absolute and relative angles shows in the results. A pitch of
// Pi / 2 is the horizon.
constexpr ViewDirection Ahead{1.0f, Pi / 2};

// What the buffer's attenuation makes of a volume and pan (the device's hundredths of dB).
double leftGain(float volume, float pan) {
  // Volume 1 gives 0 and volume 0 gives -5000, which is -50 dB or a factor of about 0.0032. Volume
  // 0 is therefore very quiet but not silent: a level of 16000 becomes about 51.
  const double v = std::pow(10.0, int32_t(5000 * std::clamp(volume, 0.f, 1.f) - 5000) / 2000.0);
  const int32_t p = int32_t(std::clamp(pan, -1.f, 1.f) * 10000);
  // A positive pan turns down the left side only: 0.3 is 3000, a factor of about 0.032. A pan of 0
  // or below leaves the left side alone.
  return v * (p > 0 ? std::pow(10.0, -p / 2000.0) : 1.0);
}
// The two sides mirror each other, so negating the pan gives the right one.
double rightGain(float volume, float pan) {
  return leftGain(volume, -pan);
}

// Runs a SoundSystem on a headless device whose time moves only when frame() is called. A test
// usually takes now() as a starting index, plays, calls frame() and then measures the new output
// with level(). The sound system owns the device, and the fixture keeps a plain pointer to read
// what was mixed.
class SoundChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    // 100 sample frames last about 2.3 ms, so this sound ends within a single 10 ms step.
    files["short.wav"] = riff({fmt(1, 2, Rate, 16), data(constantStereo16(100, Level))});
    // A quarter of a second, or 25 steps of 10 ms, so it is still playing after the few steps a
    // test takes.
    files["long.wav"] = riff({fmt(1, 2, Rate, 16), data(constantStereo16(Rate / 4, Level))});
    auto made = platform::createHeadlessSoundDevice({Rate, 16, 2}, clock);
    // Taken before the move below, which leaves `made` empty.
    device = made.get();
    ASSERT_TRUE(system.useSoundDevice(std::move(made)));
  }

  // One engine frame of `ms` milliseconds, then the sound step.
  void frame(uint32_t ms = 10, ViewDirection view = Ahead) {
    // Both clocks move before the update, so the update sees whatever ended during the step. Eight
    // ticks per millisecond is close to the 8192 per second of the engine clock.
    clock->microseconds += ms * 1000u;
    ticks += ms * 8;
    system.UpdateSounds(view, engineClock);
  }
  // Starts a sound without a position. `at` is the start tick the channel records, chosen by the
  // test apart from `ticks`, so ages and ties can be set up exactly. A count of 0 loops.
  void play(const char* name, uint32_t at, int count = 0, float volume = 1.0f) {
    system.PlaySound(name, volume, count, 0, 0, 0, at, Ahead);
  }
  size_t now() { return device->framesMixed() - discarded; }
  // Averages the absolute samples of one side (0 left, 1 right) of the interleaved output. The
  // window must already be mixed, as nothing checks the range.
  double level(int side, size_t first, size_t frames) {
    const auto& out = device->output();
    double sum = 0;
    for (size_t i = first; i < first + frames; ++i) sum += std::abs(double(out[2 * i + side]));
    return sum / frames;
  }
  const sound::SoundChannel& channel(int i) { return system.channel(i); }

  std::shared_ptr<platform::VirtualClock> clock = std::make_shared<platform::VirtualClock>();
  platform::HeadlessSoundDevice* device = nullptr;
  size_t discarded = 0;
  std::map<std::string, std::vector<uint8_t>> files;
  // Names are looked up here by exact spelling, and an unknown one gives a null stream, which
  // stands for a missing file. Declared after `files`, so the system is destroyed before the bytes
  // it plays from.
  sound::SoundSystem system{[this](const std::string& name) -> std::unique_ptr<Stream> {
    const auto file = files.find(name);
    if (file == files.end()) return nullptr;
    return createMemoryStream(file->second.data(), uint32_t(file->second.size()));
  }};
  uint32_t ticks = 1000;
  sound::EngineClock engineClock{[this] { return ticks; }, 8192};
};

TEST_F(SoundChannels, DeviceStartsWithDefaultsAndEmptyChannels) {
  EXPECT_EQ(system.masterVolume(), 1.0f);
  EXPECT_EQ(system.soundDepth(), 0.25f);
  for (int i = 0; i < sound::ChannelCount; ++i) {
    EXPECT_FALSE(channel(i).active);
    EXPECT_EQ(channel(i).buffer, nullptr);
  }
}

TEST_F(SoundChannels, FirstFreeThenFirstInactiveChannel) {
  play("long.wav", 10);
  play("long.wav", 10);
  EXPECT_TRUE(channel(1).active);
  EXPECT_TRUE(channel(2).active);
  EXPECT_FALSE(channel(0).active);  // never the music's
  // With channels 1 and 2 taken, these 125 sounds fill the rest. Only channel 5 gets a sound that
  // ends.
  for (int i = 3; i <= 127; ++i) play(i == 5 ? "short.wav" : "long.wav", 10, i == 5 ? 1 : 0);
  frame();  // channel 5's sound has ended: inactive, its buffer kept till the next frame
  ASSERT_FALSE(channel(5).active);
  ASSERT_NE(channel(5).buffer, nullptr);
  // No channel is without a buffer now, so the choice falls on the inactive one.
  play("short.wav", 20, 0);
  EXPECT_TRUE(channel(5).active);
  EXPECT_EQ(channel(5).startTicks, 20u);
}

// Age is the unsigned difference from the current tick. At 0x200, channel 3 is 0x300 = 768 ticks
// old and channel 1, started at 6, is 506. Comparing the start ticks directly would pick channel
// 1.
TEST_F(SoundChannels, A128thSoundReplacesTheOldestAndOneInTheSameTickIsDropped) {
  // Channel 3 started just before the tick counter wrapped: it is the oldest.
  for (int i = 1; i <= 127; ++i) play("long.wav", i == 3 ? 0xFFFFFF00u : 5u + i);
  // The same sound under another name, so the channel's name tells whether it was replaced.
  files["new.wav"] = files["long.wav"];
  play("new.wav", 0x200);
  EXPECT_EQ(channel(3).name, "new.wav");
  EXPECT_EQ(channel(3).startTicks, 0x200u);
  play("new.wav", 0x200);  // now channel 1 (started at 6) is the oldest
  EXPECT_EQ(channel(1).name, "new.wav");

  // All started in one tick: ties go to the first, and a sound in that same tick is dropped.
  system.StopAllSounds();
  frame();
  for (int i = 1; i <= 127; ++i) play("long.wav", 0x300);
  play("new.wav", 0x300);
  for (int i = 1; i <= 127; ++i) EXPECT_EQ(channel(i).name, "long.wav") << i;
  // One tick later each channel has an age of 1, and the first of the equals gives way.
  play("new.wav", 0x301);
  EXPECT_EQ(channel(1).name, "new.wav");
}

// Each step is longer than the sound and the next play begins at an update, so the plays are
// separated by silence and can be counted. One further update after the last play releases the
// buffer.
TEST_F(SoundChannels, PlayCountPlaysThatManyTimesThenFreesTheChannel) {
  struct Case {
    int count;
    int bursts;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.count);
    const size_t start = now();
    play("short.wav", ticks, c.count);
    for (int f = 0; f < c.count; ++f) {
      EXPECT_TRUE(channel(1).active) << f;
      frame();
    }
    EXPECT_FALSE(channel(1).active);
    frame();
    EXPECT_EQ(channel(1).buffer, nullptr);
    // Each play is heard whole: 100 frames at the sound's level.
    const auto& out = device->output();
    int bursts = 0, heard = 0;
    for (size_t i = start; i < now(); ++i) {
      // A burst starts where the level follows a zero. The test for `start` comes first because `i
      // - 1` would wrap around when the output begins at index 0.
      if (out[2 * i] == Level && (i == start || out[2 * (i - 1)] == 0)) ++bursts;
      heard += out[2 * i] == Level;
    }
    EXPECT_EQ(bursts, c.bursts);
    EXPECT_EQ(heard, 100 * c.bursts);
  }
}

TEST_F(SoundChannels, PlayCountZeroLoopsUntilStopped) {
  play("short.wav", 10, 0);
  const size_t start = now();
  for (int f = 0; f < 10; ++f) frame();
  EXPECT_TRUE(channel(1).active);
  EXPECT_TRUE(system.isSoundBufferPlaying(channel(1).buffer.get()));
  // The mean equals the level only if no silent frame lies between the repeats, about 44 of them
  // in 4410 frames.
  EXPECT_EQ(level(0, start, now() - start), Level);
  // The name matches whatever its case.
  system.StopSound("SHORT.WAV", ticks);
  EXPECT_FALSE(channel(1).active);
  EXPECT_EQ(channel(1).buffer, nullptr);
}

TEST_F(SoundChannels, StopSoundStopsOnlyTheOlderInstance) {
  files["Door.wav"] = files["long.wav"];
  play("Door.wav", 10);
  play("Door.wav", 20);
  play("long.wav", 5);
  // Both doors are older than tick 30, yet one call stops just the older of them. The sound in
  // channel 3 is older still but has another name.
  system.StopSound("DOOR.wav", 30);
  EXPECT_FALSE(channel(1).active);
  EXPECT_TRUE(channel(2).active);
  EXPECT_TRUE(channel(3).active);
  // An instance started in this very tick is never stopped.
  system.StopSound("door.WAV", 20);
  EXPECT_TRUE(channel(2).active);
  system.StopSound("door.wav", 21);
  EXPECT_FALSE(channel(2).active);
}

TEST_F(SoundChannels, StopAllSoundsLeavesTheMusic) {
  system.PlayMusic("long.wav", 1, 0, 0, 0, 0, 10, Ahead);
  play("long.wav", 10);
  play("long.wav", 10);
  system.StopAllSounds();
  EXPECT_TRUE(channel(0).active);
  EXPECT_FALSE(channel(1).active);
  EXPECT_FALSE(channel(2).active);
}

TEST_F(SoundChannels, PositionalVolumeAndPanFollowTheAngleToTheView) {
  struct Case {
    const char* what;
    float yawOffset, pitchOffset;
    float volume, pan;  // expected, for a volume of 0.9 and a master volume of 0.8
  };
  const Case cases[] = {
      {"ahead", 0, 0, 0.9f * 0.8f, 0},
      {"90 degrees right", Pi / 2, 0, (0.9f - 0.25f) * 0.8f, 0.3f},
      {"90 degrees left", -Pi / 2, 0, (0.9f - 0.25f) * 0.8f, -0.3f},
      {"behind", Pi, 0, (0.9f - 0.5f) * 0.8f, 0},
      {"ahead, 60 degrees up", 0, Pi / 3, (0.9f - 0.125f) * 0.8f, 0},
  };
  system.SetMasterVolume(0.8f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system.StopAllSounds();
    frame();
    system.PlaySound("long.wav", 0.9f, 0, 1, Ahead.yaw + c.yawOffset, Ahead.pitch + c.pitchOffset,
                     ticks, Ahead);
    EXPECT_NEAR(channel(1).appliedVolume, c.volume, 1e-5);
    EXPECT_NEAR(channel(1).appliedPan, c.pan, 1e-5);
    const size_t start = now();
    frame();
    // At 90 degrees right the volume is 0.65 * 0.8 = 0.52, or -24 dB: about 1010 on the right and,
    // with the pan, about 32 on the left.
    EXPECT_NEAR(level(0, start, 400), Level * leftGain(c.volume, c.pan), 1.0);
    EXPECT_NEAR(level(1, start, 400), Level * rightGain(c.volume, c.pan), 1.0);
  }
}

TEST_F(SoundChannels, PerFrameUpdateMovesPositionalSoundsWithTheView) {
  system.PlaySound("long.wav", 1.0f, 0, 1, Ahead.yaw, Ahead.pitch, ticks, Ahead);
  play("long.wav", ticks, 0, 0.5f);  // not positional: keeps its volume
  // Turning the view by -Pi / 2 leaves the sound at +Pi / 2 from it, hence the positive pan.
  const ViewDirection turnedLeft{Ahead.yaw - Pi / 2, Ahead.pitch};
  frame(10, turnedLeft);  // the sound is now to the right
  EXPECT_NEAR(channel(1).appliedVolume, 0.75f, 1e-5);
  EXPECT_NEAR(channel(1).appliedPan, 0.3f, 1e-5);
  EXPECT_EQ(channel(2).appliedVolume, 0.5f);
  system.SetMasterVolume(0.2f);
  frame(10, turnedLeft);
  EXPECT_NEAR(channel(1).appliedVolume, 0.2f * 0.75f, 1e-5);
  // The update applies a changed master volume to the positional sound but does not touch this
  // one, which is already playing.
  EXPECT_EQ(channel(2).appliedVolume, 0.5f);
}

// The channel remembers the last volume it sent even after its buffer is gone. If a new buffer
// relied on that record, the equal value 0 would not be sent and the sound would be heard at the
// buffer's own starting level.
TEST_F(SoundChannels, NewBufferIsSilencedEvenWhenTheChannelLastSentTheSameVolume) {
  play("short.wav", ticks, 1, 0.0f);
  frame();
  frame();
  ASSERT_EQ(channel(1).buffer, nullptr);
  ASSERT_EQ(channel(1).appliedVolume, 0.0f);
  const size_t start = now();
  play("long.wav", ticks, 0, 0.0f);
  frame();
  EXPECT_NEAR(level(0, start, 400), Level * leftGain(0, 0), 1.0);
}

TEST_F(SoundChannels, MusicChannel) {
  system.SetMusicVolume(0.3f, 1, 2, 2, Ahead);  // no music: nothing changes
  EXPECT_EQ(channel(0).volume, 0.0f);
  EXPECT_FALSE(channel(0).active);

  system.PlayMusic("long.wav", 0.5f, 0, 0, 0, 0, ticks, Ahead);
  EXPECT_TRUE(channel(0).active);
  size_t start = now();
  frame();
  EXPECT_NEAR(level(0, start, 400), Level * leftGain(0.5f, 0), 1.0);

  system.SetMusicVolume(1.0f, 0, 0, 0, Ahead);
  EXPECT_EQ(channel(0).appliedVolume, 1.0f);
  frame();
  start = now();
  frame();
  EXPECT_NEAR(level(0, start, 400), Level, 1.0);

  play("long.wav", ticks);  // sounds never take the music's channel
  EXPECT_TRUE(channel(1).active);
  // Starting other music replaces what channel 0 is playing.
  system.PlayMusic("short.wav", 1.0f, 2, 0, 0, 0, ticks, Ahead);
  EXPECT_EQ(channel(0).name, "short.wav");
  frame();
  frame();
  EXPECT_FALSE(channel(0).active);  // played twice, then done
  system.PlayMusic("long.wav", 1.0f, 0, 0, 0, 0, ticks, Ahead);
  system.StopMusic();
  EXPECT_FALSE(channel(0).active);
  // Stopping releases the buffer at once, unlike a sound that runs out, whose buffer waits for the
  // next update.
  EXPECT_EQ(channel(0).buffer, nullptr);
}

// Channel 1 is taken, so both names are tried on channel 2; the first failure must leave it free
// for the second.
TEST_F(SoundChannels, MissingOrDamagedSoundLeavesTheChannelEmpty) {
  files["bad.wav"] = {'R', 'I', 'F', 'F', 0, 0};
  play("long.wav", 10);
  for (const char* name : {"missing.wav", "bad.wav"}) {
    play(name, 20);
    EXPECT_FALSE(channel(2).active) << name;
    EXPECT_EQ(channel(2).buffer, nullptr) << name;
  }
}

// Two rounds show that each message comes once per sound, not once per play. The 24-bit file is
// converted without a message.
TEST_F(SoundChannels, OtherCodingsAreLoggedOnceAndRefusedSoundsSayWhy) {
  std::vector<std::string> messages;
  system.setLog([&](const std::string& message) { messages.push_back(message); });
  files["alaw.wav"] = riff({fmt(6, 1, 8000, 8, std::vector<uint8_t>{}), data({1, 2, 3, 4})});
  files["six.wav"] = riff({fmt(1, 6, Rate, 16), data(std::vector<uint8_t>(24, 0))});
  files["deep.wav"] = riff({fmt(1, 2, Rate, 24), data(std::vector<uint8_t>(60, 0))});
  for (int round = 0; round < 2; ++round) {
    play("alaw.wav", 10 + round);
    play("six.wav", 10 + round);
    play("deep.wav", 10 + round);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "sound 'alaw.wav' uses format 6; it is played as plain PCM",
                          "sound 'six.wav' has 6 channels; only mono and stereo sounds are played",
                      }));
  int playing = 0, fromSix = 0;
  for (int i = 1; i < sound::ChannelCount; ++i) {
    playing += channel(i).active;
    fromSix += channel(i).active && channel(i).name == "six.wav";
  }
  // The default count of 0 makes these sounds loop, so both rounds are still active.
  EXPECT_EQ(playing, 4);  // two a-law, two 24-bit
  EXPECT_EQ(fromSix, 0);
}

TEST_F(SoundChannels, MasterVolumeIsClampedAndUpdateTimeIsKept) {
  for (const auto& [given, kept] : {std::pair{-1.f, 0.f}, {2.f, 1.f}, {0.5f, 0.5f}}) {
    system.SetMasterVolume(given);
    EXPECT_EQ(system.masterVolume(), kept);
  }
  uint32_t reading = 100;
  // Each reading moves this clock on by 82 ticks, so the expected 82 * 1000 / 8192, about 10 ms,
  // holds only if an update reads it exactly twice.
  const sound::EngineClock slow{[&] {
                                  const uint32_t t = reading;
                                  reading += 82;
                                  return t;
                                },
                                8192};
  system.UpdateSounds(Ahead, slow);
  EXPECT_NEAR(system.updateMilliseconds(), 82 * 1000.0 / 8192, 1e-3);
}

TEST_F(SoundChannels, BufferOperationsOnNullAndClampedValues) {
  system.playSoundBuffer(nullptr, true);
  system.setSoundBufferVolume(nullptr, 1);
  EXPECT_FALSE(system.isSoundBufferPlaying(nullptr));
  void *r1 = nullptr, *r2 = nullptr;
  uint32_t s1 = 0, s2 = 0;
  EXPECT_FALSE(system.lockSoundBuffer(nullptr, 0, 4, &r1, &s1, &r2, &s2, 0));

  // The size is in bytes: one second at four bytes per stereo frame.
  auto buffer = system.createSoundBuffer(4 * Rate, Rate, 16, 2);
  ASSERT_NE(buffer, nullptr);
  ASSERT_TRUE(system.lockSoundBuffer(buffer.get(), 0, 4 * Rate, &r1, &s1, &r2, &s2, 0));
  const auto samples = constantStereo16(Rate, Level);
  // The source is as long as the whole buffer, so copying s1 bytes cannot read past it.
  std::memcpy(r1, samples.data(), s1);
  system.unlockSoundBuffer(buffer.get(), r1, s1, r2, s2);
  system.setSoundBufferVolume(buffer.get(), 7.0f);  // clamped to 1: no attenuation
  system.setSoundBufferPan(buffer.get(), -3.0f);    // clamped: full left
  const size_t start = now();
  system.playSoundBuffer(buffer.get(), false);
  frame();
  EXPECT_NEAR(level(0, start, 400), Level, 1.0);
  // Full left takes 100 dB off the right, leaving 0.16 of 16000, which is 0 as a 16-bit sample.
  EXPECT_EQ(level(1, start, 400), 0.0);
  system.releaseSoundBuffer(buffer);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(SoundChannels, ReleasingTheDeviceReleasesEveryChannel) {
  play("long.wav", 10);
  system.PlayMusic("long.wav", 1, 0, 0, 0, 0, 10, Ahead);
  // From here on the fixture's `device` pointer must not be used, so now() and level() are off
  // limits.
  system.releaseSoundDevice();
  EXPECT_FALSE(system.hasSoundDevice());
  EXPECT_EQ(channel(0).buffer, nullptr);
  EXPECT_EQ(channel(1).buffer, nullptr);
  system.releaseSoundDevice();  // twice is harmless
  play("long.wav", 20);         // no device: nothing plays
  EXPECT_FALSE(channel(1).active);
}

}  // namespace
