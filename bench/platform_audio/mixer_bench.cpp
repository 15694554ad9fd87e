// The mixer's cost: 128 looping buffers at various volumes and pans mixed in SDL-sized
// periods of 512 frames at 44100 Hz. core_pct is the share of one core that real-time
// mixing takes.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/mixer.h"

namespace {

constexpr uint32_t Rate = 44100, Period = 512;

void mixVoices(benchmark::State& state, platform::PcmFormat format) {
  auto mixer = platform::audio::Mixer::create(Rate);
  std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
  const uint32_t bytes = format.rate * format.blockAlign();  // one second
  for (int i = 0; i < state.range(0); ++i) {
    auto buffer = mixer->createBuffer(bytes, format);
    void *r1 = nullptr, *r2 = nullptr;
    uint32_t s1 = 0, s2 = 0;
    buffer->lock(0, bytes, &r1, &s1, &r2, &s2, 0);
    // Byte b of buffer i is b * 7 + i modulo 256, so neighbouring buffers hold different data:
    // byte 40 of buffer 0 is 280 - 256 = 24.
    for (uint32_t b = 0; b < s1; ++b) static_cast<uint8_t*>(r1)[b] = uint8_t(b * 7 + i);
    buffer->unlock(r1, s1, r2, s2);
    // Volumes cycle through 30 steps from 0 to -2900 and pans through 21 from -3000 to 3000; the
    // pairs repeat only after 210 buffers, so 128 get distinct ones.
    buffer->setVolume(-100 * (i % 30));
    buffer->setPan(300 * (i % 21) - 3000);
    buffer->play(true);
    buffers.push_back(std::move(buffer));
  }
  std::vector<int16_t> out(2 * Period);
  for (auto _ : state) {
    mixer->mix(out.data(), Period, false);
    benchmark::DoNotOptimize(out.data());
  }
  // The inverted rate is the time per iteration over Period / Rate / 100: a period lasts 11.61 ms,
  // so a mix taking 0.1161 ms shows as 1.
  state.counters["core_pct"] = benchmark::Counter(
      double(Period) / Rate / 100,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mix44100Stereo16(benchmark::State& state) {
  mixVoices(state, {44100, 16, 2});
}
void BM_Mix22050Mono16(benchmark::State& state) {
  mixVoices(state, {22050, 16, 1});
}
void BM_Mix11025Mono8(benchmark::State& state) {
  mixVoices(state, {11025, 8, 1});
}

BENCHMARK(BM_Mix44100Stereo16)->Arg(1)->Arg(128);
BENCHMARK(BM_Mix22050Mono16)->Arg(1)->Arg(16)->Arg(128);
BENCHMARK(BM_Mix11025Mono8)->Arg(1)->Arg(16)->Arg(128);

}  // namespace
