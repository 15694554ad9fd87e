// A positional sound through the SDL device and its disk audio driver: the left and right
// levels written are what the sound's volume and pan say.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/audio/audio.h"
#include "sound/sound_system.h"
#include "tests/sound/wave_builder.h"

using namespace wave_test;

namespace {

constexpr float Pi = 3.14159265f;
constexpr int16_t Level = 16000;

TEST(SoundThroughDiskAudio, PositionalSoundLevelsFollowVolumeAndPan) {
  const auto path =
      std::filesystem::temp_directory_path() /
      ("panoplay-sound-disk-audio-" + std::to_string(std::random_device{}()) + ".raw");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);

  const auto wave = riff({fmt(1, 2, 22050, 16), data(constantStereo16(11025, Level))});
  sound::SoundSystem system(
      [&](const std::string&) { return createMemoryStream(wave.data(), uint32_t(wave.size())); });
  ASSERT_TRUE(system.useSoundDevice(platform::createSdlSoundDevice({44100, 16, 2}, nullptr)));
  // The sound is 90 degrees to the right of the view, on the horizon.
  const sound::ViewDirection view{0.5f, Pi / 2};
  system.PlaySound("door.wav", 1.0f, 1, 1, view.yaw + Pi / 2, Pi / 2, 100, view);
  ASSERT_TRUE(system.channel(1).active);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (system.isSoundBufferPlaying(system.channel(1).buffer.get()) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  system.releaseSoundDevice();

  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove(path);
  std::vector<int16_t> out(bytes.size() / 2);
  std::memcpy(out.data(), bytes.data(), out.size() * 2);
  size_t first = 0;
  while (first < out.size() && out[first] == 0) ++first;
  first /= 2;
  ASSERT_GT(out.size() / 2, first + 22050);

  // Volume 1 - 0.25 is sent as -12.5 dB; pan 0.3 takes 30 dB off the left.
  const double right = Level * std::pow(10.0, -1250 / 2000.0);
  const double left = right * std::pow(10.0, -3000 / 2000.0);
  double sumLeft = 0, sumRight = 0;
  const size_t from = first + 1000, frames = 20000;
  for (size_t i = from; i < from + frames; ++i) {
    sumLeft += out[2 * i];
    sumRight += out[2 * i + 1];
  }
  EXPECT_NEAR(sumRight / frames, right, 2.0);
  EXPECT_NEAR(sumLeft / frames, left, 1.0);
}

}  // namespace
