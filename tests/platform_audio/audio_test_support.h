#pragma once
// Helpers for the sound mixer tests: buffers filled through the two-region lock, and
// measurements of the mixed 16-bit stereo output.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace audio_test {

// Writes `bytes` into the buffer from its start through lock / unlock.
inline bool fill(platform::SoundBuffer& buffer, const std::vector<uint8_t>& bytes) {
  void *r1 = nullptr, *r2 = nullptr;
  uint32_t s1 = 0, s2 = 0;
  if (!buffer.lock(0, uint32_t(bytes.size()), &r1, &s1, &r2, &s2, 0)) return false;
  std::memcpy(r1, bytes.data(), s1);
  buffer.unlock(r1, s1, r2, s2);
  return true;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// `frames` frames of a constant 16-bit value in every channel.
inline std::vector<uint8_t> constant16(uint32_t frames, uint16_t channels, int16_t value) {
  return pcm16(std::vector<int16_t>(size_t(frames) * channels, value));
}

inline std::vector<int16_t> sine16(uint32_t frames, uint32_t rate, double hz, double amplitude) {
  std::vector<int16_t> samples(frames);
  for (uint32_t i = 0; i < frames; ++i)
    samples[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  return samples;
}

// One channel (0 left, 1 right) of interleaved stereo samples, from frame `first` on.
inline std::vector<double> channelOf(const std::vector<int16_t>& stereo, int side, size_t first,
                                     size_t frames) {
  std::vector<double> out;
  for (size_t i = first; i < first + frames && 2 * i + 1 < stereo.size(); ++i)
    out.push_back(stereo[2 * i + side]);
  return out;
}

inline double rms(const std::vector<double>& samples) {
  double sum = 0;
  for (double s : samples) sum += s * s;
  return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

// Power of one frequency in Hann-windowed samples (Goertzel).
inline double powerAt(const std::vector<double>& samples, double hz, double rate) {
  const double w = 2 * M_PI * hz / rate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  const size_t n = samples.size();
  for (size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
    const double s0 = samples[i] * window + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

inline double decibels(double ratio) {
  return 10 * std::log10(ratio);
}

}  // namespace audio_test
