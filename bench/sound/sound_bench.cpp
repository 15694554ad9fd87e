// The sound system at its heaviest: 127 positional sounds and positional music, the view
// turning every frame, at 60 frames a second into 44100 Hz stereo. Each iteration is one
// engine frame: the per-frame update, then the mixing of that frame's 735 output frames.
// core_pct is the share of one core this takes in real time.
#include <benchmark/benchmark.h>

#include <cstring>

#include "data/stream.h"
#include "platform/audio/audio.h"
#include "sound/sound_system.h"

namespace {

constexpr uint32_t Rate = 44100, FramesPerSecond = 60;

std::vector<uint8_t> waveFile(uint32_t rate, uint16_t bits, uint16_t channels) {
  const uint32_t align = channels * bits / 8u, bytes = rate * align;  // one second
  std::vector<uint8_t> file(44 + bytes);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file[at + i] = uint8_t(v >> (8 * i));
  };
  std::memcpy(file.data(), "RIFF", 4);
  put(4, 36 + bytes, 4);
  std::memcpy(file.data() + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, channels, 2);
  put(24, rate, 4);
  put(28, rate * align, 4);
  put(32, align, 2);
  put(34, bits, 2);
  std::memcpy(file.data() + 36, "data", 4);
  put(40, bytes, 4);
  for (uint32_t i = 0; i < bytes; ++i) file[44 + i] = uint8_t(i * 13);
  return file;
}

void positionalScene(benchmark::State& state, uint32_t rate, uint16_t bits, uint16_t channels) {
  const auto file = waveFile(rate, bits, channels);
  auto clock = std::make_shared<platform::VirtualClock>();
  sound::SoundSystem system(
      [&](const std::string&) { return createMemoryStream(file.data(), uint32_t(file.size())); });
  auto made = platform::createHeadlessSoundDevice({Rate, 16, 2}, clock);
  platform::HeadlessSoundDevice* device = made.get();
  system.useSoundDevice(std::move(made));
  uint32_t ticks = 1;
  const sound::EngineClock engineClock{[&] { return ticks; }, 8192};
  sound::ViewDirection view{0, 1.57f};
  system.PlayMusic("music.wav", 1.0f, 0, 1, 0.3f, 1.57f, ticks, view);
  for (int i = 1; i < sound::ChannelCount; ++i)
    system.PlaySound("sound.wav", 0.8f, 0, 1, 0.05f * i, 1.2f + 0.005f * i, ticks++, view);

  uint64_t frame = 0;
  for (auto _ : state) {
    ++frame;
    ticks += 8192 / FramesPerSecond;
    view.yaw = 0.01f * frame;
    clock->microseconds = frame * 1000000 / FramesPerSecond;
    system.UpdateSounds(view, engineClock);
    device->discardOutput();  // mixes this frame's output, then forgets it
  }
  state.counters["core_pct"] = benchmark::Counter(
      1.0 / FramesPerSecond / 100,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Positional127PlusMusic_44100Stereo16(benchmark::State& state) {
  positionalScene(state, 44100, 16, 2);
}
void BM_Positional127PlusMusic_22050Mono16(benchmark::State& state) {
  positionalScene(state, 22050, 16, 1);
}

BENCHMARK(BM_Positional127PlusMusic_44100Stereo16);
BENCHMARK(BM_Positional127PlusMusic_22050Mono16);

}  // namespace
