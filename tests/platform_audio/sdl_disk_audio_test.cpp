// The SDL sound device through SDL's disk audio driver: what the callback mixed is written
// to a file as raw 16-bit stereo, which must hold what was played.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/audio/audio.h"
#include "tests/platform_audio/audio_test_support.h"

using namespace audio_test;

namespace {

// Plays sounds through a real SDL device whose output goes to a file, then checks the samples in
// that file. SDL runs the callback in its own time, so the tests poll until the sound has stopped
// instead of moving a clock. Each test keeps the device in an inner block: leaving it closes the
// device, and only then is the file read. The file may begin with silence, so measurements start
// from the first sample that is not zero.
class SdlDiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the test's name keep runs at the same time from writing to one file.
    path = std::filesystem::temp_directory_path() /
           ("panoplay-disk-audio-" + std::to_string(std::random_device{}()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    // SDL reads these variables when it starts its drivers, so they have to be set before a test
    // creates the device. The zero delay lets the disk driver write without pausing between
    // blocks, faster than real time.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  void TearDown() override { std::filesystem::remove(path); }

  // Everything the device wrote, once it is closed.
  std::vector<int16_t> written() {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  // Gives up after ten seconds without failing the test, so that a stuck device cannot hang the
  // run; a caller that depends on the end checks isPlaying afterwards.
  static void waitUntilStopped(const platform::SoundBuffer& buffer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (buffer.isPlaying() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  static size_t firstSound(const std::vector<int16_t>& samples) {
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    // Rounds down to the left sample of the frame, so a first sound at sample 7 gives 6. If all
    // samples are zero the result is the size of the output, which the mute test relies on.
    return i & ~size_t(1);
  }

  std::filesystem::path path;
};

TEST_F(SdlDiskAudio, WrittenOutputIsWhatWasPlayed) {
  std::vector<int16_t> noise(2 * 20000);
  // A fixed seed gives the same noise on each run. Noise shows any lost, repeated or altered
  // sample, which a steady tone could hide.
  uint32_t seed = 12345;
  for (auto& s : noise) {
    seed = seed * 1664525u + 1013904223u;
    s = int16_t(seed >> 16) | 1;  // never 0, so the start is found
  }
  {
    auto device = platform::createSdlSoundDevice({44100, 16, 2}, nullptr);
    ASSERT_NE(device, nullptr);
    auto sound = device->createBuffer(uint32_t(noise.size() * 2), {44100, 16, 2});
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(fill(*sound, pcm16(noise)));
    sound->play(false);
    waitUntilStopped(*sound);
    EXPECT_FALSE(sound->isPlaying());
  }
  const auto out = written();
  const size_t start = firstSound(out);
  // Has to stop the test on failure: the comparison below reads noise.size() samples from start,
  // and the last check reads one more.
  ASSERT_GE(out.size(), start + noise.size() + 2);
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), out.begin() + ptrdiff_t(start)));
  EXPECT_EQ(out[start + noise.size()], 0);
}

TEST_F(SdlDiskAudio, LevelsPanAndConversionReachTheOutput) {
  // A 22050 Hz mono tone at -6 dB, panned 20 dB to the right.
  const auto tone = sine16(22050, 22050, 440, 0.5);
  {
    auto device = platform::createSdlSoundDevice({44100, 16, 2}, nullptr);
    ASSERT_NE(device, nullptr);
    auto sound = device->createBuffer(uint32_t(tone.size() * 2), {22050, 16, 1});
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(fill(*sound, pcm16(tone)));
    sound->setVolume(-600);
    sound->setPan(2000);
    sound->play(false);
    waitUntilStopped(*sound);
  }
  const auto out = written();
  // firstSound counts samples while channelOf takes frames, hence the halving. The tone begins at
  // zero, so the start found may be slightly late; the measurement begins 4000 frames further on,
  // where that does not matter.
  const size_t start = firstSound(out) / 2;
  const auto left = channelOf(out, 0, start + 4000, 32768);
  const auto right = channelOf(out, 1, start + 4000, 32768);
  const double full = 0.5 * 32767 / std::sqrt(2.0);
  // The full-scale RMS is about 11585. The right side carries just the volume, about 5806; the
  // left also loses the 20 dB of pan, about 581.
  EXPECT_NEAR(rms(right), full * 0.50119, 30);
  EXPECT_NEAR(rms(left), full * 0.050119, 10);
  EXPECT_GT(decibels(powerAt(right, 440, 44100) / powerAt(right, 470, 44100)), 40);
}

TEST_F(SdlDiskAudio, MutedDeviceWritesSilenceWhileSoundsPlayOn) {
  auto muted = std::make_shared<std::atomic<bool>>(true);
  {
    auto device = platform::createSdlSoundDevice({44100, 16, 2}, muted);
    ASSERT_NE(device, nullptr);
    auto sound = device->createBuffer(40000, {44100, 16, 2});
    ASSERT_TRUE(fill(*sound, constant16(10000, 2, 9000)));
    sound->play(false);
    waitUntilStopped(*sound);
    EXPECT_FALSE(sound->isPlaying());
  }
  const auto out = written();
  // A muted device still has to write: an empty file would pass the silence check below without
  // proving anything.
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(firstSound(out), out.size());
}

// The player's volume scales everything mixed, on top of each buffer's own volume.
TEST_F(SdlDiskAudio, ThePlayersVolumeScalesTheOutput) {
  {
    auto device = platform::createSdlSoundDevice({44100, 16, 2}, nullptr, 40);
    ASSERT_NE(device, nullptr);
    auto sound = device->createBuffer(40000, {44100, 16, 2});
    ASSERT_TRUE(fill(*sound, constant16(10000, 2, 9000)));
    sound->setVolume(-600);  // -6 dB: 0.50119
    sound->play(false);
    waitUntilStopped(*sound);
  }
  const auto out = written();
  const size_t start = firstSound(out);
  ASSERT_LT(start + 1000, out.size());
  // The three factors multiply: 9000 * 0.50119 * 0.4 is about 1804. The index is even from an even
  // start, so this is a left sample, 400 frames into the sound.
  EXPECT_NEAR(out[start + 800], 9000 * 0.50119 * 0.4, 2);
}

}  // namespace
