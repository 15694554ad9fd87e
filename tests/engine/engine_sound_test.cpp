// The sound commands end to end: lines of a warp's entry block and lines run between frames,
// carried out by the real engine on the headless platform, heard in what its sound device
// mixed. The WAV files are made by sox in the level folder, where the engine finds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {

// Root mean square of one side (0 left, 1 right) of the last `frames` stereo frames.
double levelOf(const std::vector<int16_t>& stereo, int side, size_t frames) {
  const size_t available = stereo.size() / 2;
  if (available == 0) return 0;
  frames = std::min(frames, available);
  double sum = 0;
  for (size_t i = available - frames; i < available; ++i) {
    const double sample = stereo[2 * i + static_cast<size_t>(side)];
    sum += sample * sample;
  }
  return std::sqrt(sum / static_cast<double>(frames));
}

double decibels(double level, double reference) {
  return 20 * std::log10(level / reference);
}

class EngineSoundTest : public spritetest::SpriteLevelTest {
 protected:
  // About one presented frame of output at 44100 Hz and 60 frames a second.
  static constexpr size_t FrameOfOutput = 735;

  void SetUp() override {
    SpriteLevelTest::SetUp();
    makeWave("tone.wav", "synth 1 sine 440 vol 0.5");
    makeWave("music.wav", "synth 1 sine 660 vol 0.5");
  }
  // A WAV file in the level folder (16-bit mono unless `format` gives other sox options),
  // made by sox from `effects` (one second of a sine at half of full scale above).
  void makeWave(const std::string& name, const std::string& effects, int rate = 44100,
                const std::string& format = "-b 16 -c 1") {
    const std::filesystem::path path = tree_.path("level") + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    const std::string command = "sox -n -r " + std::to_string(rate) + " " + format + " '" +
                                path.string() + "' " + effects + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  platform::HeadlessSoundDevice& device() { return *platform_->soundDevice(); }
  // The level of one side over the output of the last presented frame.
  double level(int side) { return levelOf(device().output(), side, FrameOfOutput); }
  bool silentSince(size_t frames) {
    return levelOf(device().output(), 0, frames) == 0 && levelOf(device().output(), 1, frames) == 0;
  }
  const sound::SoundChannel& channel(int index) { return engine_->soundSystem().channel(index); }
};

TEST_F(EngineSoundTest, APlayedSoundIsHeardUntilStopSoundSilencesIt) {
  double playing = -1;
  bool silentAfterStop = false;
  run("PLAY_SOUND(tone.wav, 100, 0)\n", 12, [&](int frame) {
    if (frame == 6) {
      playing = level(0);
      EXPECT_DOUBLE_EQ(level(1), playing);  // not positional: centred
      ASSERT_EQ(engine_->ExecuteLine("STOP_SOUND(TONE.WAV)"), 0);
      device().discardOutput();
    }
    if (frame == 12) silentAfterStop = silentSince(5 * FrameOfOutput);
  });
  // Half of full scale at full volume: a sine's level is its peak over the square root of 2.
  EXPECT_NEAR(decibels(playing, 16384 / std::sqrt(2.0)), 0, 0.5);
  EXPECT_TRUE(silentAfterStop);
  EXPECT_FALSE(channel(1).active);
  EXPECT_EQ(channel(1).buffer, nullptr);  // released at once by the stop
}

TEST_F(EngineSoundTest, ASoundPlayedTwiceEndsByItselfAfterItsSecondPlay) {
  makeWave("short.wav", "synth 0.1 sine 440", 22050);
  std::vector<bool> heard;
  run("PLAY_SOUND(short.wav, 100, 2)\n", 30, [&](int) {
    heard.push_back(levelOf(device().output(), 0, FrameOfOutput / 2) > 0);
    device().discardOutput();
  });
  // 0.2 s of sound at 1/60 s a frame: twelve frames heard, the rest silent.
  const auto frames = std::count(heard.begin(), heard.end(), true);
  EXPECT_GE(frames, 11);
  EXPECT_LE(frames, 14);
  EXPECT_FALSE(heard.back());
  EXPECT_FALSE(channel(1).active);
  EXPECT_EQ(channel(1).buffer, nullptr);  // the frame after it ended released it
}

TEST_F(EngineSoundTest, DeepSoundsAreHeardAndRefusedOnesAreLoggedWithTheirReason) {
  makeWave("deep.wav", "synth 1 sine 440 vol 0.5", 48000, "-b 24 -c 2");
  makeWave("six.wav", "synth 1 sine 440 vol 0.5", 44100, "-b 16 -c 6");
  double playing = -1;
  run("PLAY_SOUND(six.wav, 100, 0)\nPLAY_SOUND(deep.wav, 100, 0)\n", 6, [&](int frame) {
    if (frame == 6) playing = level(0);
  });
  EXPECT_NEAR(decibels(playing, 16384 / std::sqrt(2.0)), 0, 0.5);
  EXPECT_NE(std::find(logged_.begin(), logged_.end(),
                      "sound 'six.wav' has 6 channels; only mono and stereo sounds are played"),
            logged_.end());
  EXPECT_EQ(channel(1).name, "deep.wav");  // the refused sound took no channel
}

TEST_F(EngineSoundTest, APositionalSoundMovesBetweenTheSpeakersAsTheViewTurns) {
  // The sound is at yaw 90 on the horizon; the view starts at yaw 0. Each view is measured
  // four frames after it was set, when the volume and pan have settled.
  struct View {
    const char* line;  // run at the frame before the measure; empty for the start view
    double left = 0, right = 0;
  };
  std::vector<View> views = {{""}, {"SET_VIEW_ANGLE(180, 90)"}, {"SET_VIEW_ANGLE(90, 90)"}};
  run("PLAY_3DSOUND(tone.wav, 90, 90, 100, 0)\n", 12, [&](int frame) {
    const size_t index = static_cast<size_t>(frame / 4 - 1);
    if (frame % 4 == 0 && index < views.size()) {
      views[index].left = level(0);
      views[index].right = level(1);
      if (index + 1 < views.size()) {
        ASSERT_EQ(engine_->ExecuteLine(views[index + 1].line), 0);
      }
      device().discardOutput();
    }
  });
  const double full = 16384 / std::sqrt(2.0);
  // At 90 degrees to the right: volume 1 - 0.25 (12.5 dB down), the left side 30 dB further
  // down by the pan of 0.3.
  EXPECT_NEAR(decibels(views[0].right, full), -12.5, 0.5);
  EXPECT_NEAR(decibels(views[0].left, views[0].right), -30, 0.5);
  // Turned round, the sound is at 90 degrees to the left: the sides swap.
  EXPECT_NEAR(views[1].left, views[0].right, views[0].right * 0.02);
  EXPECT_NEAR(views[1].right, views[0].left, views[0].left * 0.02);
  // Facing it: full volume, centred.
  EXPECT_NEAR(decibels(views[2].left, full), 0, 0.5);
  EXPECT_DOUBLE_EQ(views[2].left, views[2].right);
}

TEST_F(EngineSoundTest, MusicPlaysOnItsOwnChannelAndSetMusicVolumeChangesItsLevel) {
  double atFull = 0, atHalf = 0;
  bool silentAfterStop = false;
  run("PLAY_MUSIC(music.wav, 1, 0, 0, 90, 0)\nPLAY_SOUND(tone.wav, 100, 0)\n", 16, [&](int frame) {
    if (frame == 4) {
      // Stopping every sound leaves the music.
      ASSERT_EQ(engine_->ExecuteLine("STOP_SOUND()"), 0);
      EXPECT_FALSE(channel(1).active);
      EXPECT_TRUE(channel(0).active);
      EXPECT_EQ(channel(0).name, "music.wav");
      device().discardOutput();
    }
    if (frame == 8) {
      atFull = level(0);
      ASSERT_EQ(engine_->ExecuteLine("SET_MUSIC_VOLUME(0.5)"), 0);
      device().discardOutput();
    }
    if (frame == 12) {
      atHalf = level(0);
      ASSERT_EQ(engine_->ExecuteLine("STOP_MUSIC()"), 0);
      device().discardOutput();
    }
    if (frame == 16) silentAfterStop = silentSince(3 * FrameOfOutput);
  });
  EXPECT_NEAR(decibels(atFull, 16384 / std::sqrt(2.0)), 0, 0.5);
  // Half volume is 25 dB of attenuation.
  EXPECT_NEAR(decibels(atHalf, atFull), -25, 0.5);
  EXPECT_TRUE(silentAfterStop);
  EXPECT_FALSE(channel(0).active);
}

TEST_F(EngineSoundTest, ShutdownReleasesEveryChannelAndTheDeviceAndMayRunTwice) {
  run("PLAY_MUSIC(music.wav, 1, 0, 0, 90, 0)\nPLAY_SOUND(tone.wav, 100, 0)\n"
      "PLAY_3DSOUND(tone.wav, 45, 90, 100, 0)\n",
      3);
  ASSERT_TRUE(engine_->soundSystem().hasSoundDevice());
  ASSERT_NE(channel(2).buffer, nullptr);
  engine_->Shutdown();
  EXPECT_FALSE(engine_->soundSystem().hasSoundDevice());
  for (int index = 0; index < sound::ChannelCount; ++index) {
    EXPECT_FALSE(channel(index).active) << index;
    EXPECT_EQ(channel(index).buffer, nullptr) << index;
  }
  engine_->Shutdown();
  // Initialised again, the engine plays again.
  initialise();
  EXPECT_EQ(engine_->masterVolume(), 1.0f);
  ASSERT_TRUE(loadScript(""));
  engine_->PlaySound("tone.wav", 1, 0, 0, 0, 0);
  EXPECT_TRUE(channel(1).active);
}

TEST_F(EngineSoundTest, AnEngineDestroyedWhileSoundsPlayReleasesThemFirst) {
  run("PLAY_MUSIC(music.wav, 1, 0, 0, 90, 0)\nPLAY_SOUND(tone.wav, 100, 0)\n", 2);
  engine_.reset();  // under the sanitizers: no leak, no use of a released device
  EXPECT_GT(platform_->soundDevice()->framesMixed(), 0u);
}

}  // namespace
