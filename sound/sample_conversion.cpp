/*
 * Checks a parsed sound's channel count, then its coding and depth, and gives either a refusal
 * text or samples ready to play. Integer samples of 8 or 16 bits are passed on by pointer without
 * a copy, so the source bytes must outlive the result. Deeper integers and floats are converted
 * one by one into a little-endian 16-bit buffer that the result owns.
 */
#include "sound/sample_conversion.h"

#include <cmath>
#include <cstring>

namespace sound {
namespace {

constexpr int16_t Largest = 32767;
constexpr int16_t Smallest = -32768;

int16_t clampTo16(int64_t v) {
  return int16_t(v > Largest ? Largest : v < Smallest ? Smallest : v);
}

// A signed little-endian integer of `bytes` bytes (3 or 4) to 16 bits, rounded to the
// nearest step (halves upward).
int16_t integerTo16(const uint8_t* p, int bytes) {
  int64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  const int shift = bytes * 8 - 16;
  // The 24-bit bytes FF FF FF were read as 16777215; bit 23 is set, so 2^24 is taken off, leaving
  // -1.
  v -= (v >> (bytes * 8 - 1) & 1) << (bytes * 8);  // sign
  // Adding half a step before the shift does the rounding. It can pass the top of the range:
  // 0x7FFFFF rounds to 32768 and is clamped to 32767.
  return clampTo16((v + (int64_t(1) << (shift - 1))) >> shift);
}

// A float of full scale 1 to 16 bits, rounded, clamped to full scale (NaN is silence).
int16_t floatTo16(double x) {
  if (std::isnan(x)) return 0;
  const double scaled = std::nearbyint(x * 32768.0);
  // The limits are tested on the double, before the cast, because converting a value outside
  // int16_t is undefined. A sample of 1.0 scales to 32768 and becomes 32767.
  return scaled >= Largest ? Largest : scaled <= Smallest ? Smallest : int16_t(scaled);
}

double readFloat(const uint8_t* p, int bytes) {
  if (bytes == 4) {
    float f;
    uint32_t u = uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
    static_assert(sizeof f == sizeof u);
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
  double d;
  static_assert(sizeof d == sizeof u);
  std::memcpy(&d, &u, sizeof d);
  return d;
}

bool convertible(SampleCoding coding, uint16_t bits) {
  if (coding == SampleCoding::Float) return bits == 32 || bits == 64;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Another coding is named by its tag: its samples are not what their depth suggests.
std::string depthRefusal(const WaveSound& wave) {
  const std::string depth = std::to_string(wave.format.bits) + "-bit ";
  if (wave.coding == SampleCoding::Other) {
    return "uses format " + std::to_string(wave.formatTag) + " with " + depth +
           "samples, which are not played";
  }
  return "has " + depth + (wave.coding == SampleCoding::Float ? "floating-point " : "") +
         "samples, which are not played";
}

}  // namespace

std::optional<PlayableSamples> toPlayableSamples(const WaveSound& wave, std::string& refusal) {
  const uint16_t channels = wave.format.channels, bits = wave.format.bits;
  if (channels != 1 && channels != 2) {
    refusal =
        "has " + std::to_string(channels) + " channels; only mono and stereo sounds are played";
    return std::nullopt;
  }
  if (!convertible(wave.coding, bits)) {
    refusal = depthRefusal(wave);
    return std::nullopt;
  }
  PlayableSamples out;
  out.format = wave.format;
  if (wave.coding != SampleCoding::Float && bits <= 16) {
    out.bytes = wave.samples;
    out.size = wave.sampleBytes;
    return out;
  }
  // Whole frames only: a partial frame at the end is dropped.
  const int sampleBytes = bits / 8;
  const uint32_t frameBytes = uint32_t(sampleBytes) * channels;
  // Stereo 24-bit sound has 6-byte frames: 20 bytes hold 3 whole ones, so 6 samples are converted
  // into 12 bytes.
  const size_t samples = size_t(wave.sampleBytes / frameBytes) * channels;
  out.converted.resize(samples * 2);
  for (size_t i = 0; i < samples; ++i) {
    const uint8_t* in = wave.samples + i * sampleBytes;
    const int16_t v = wave.coding == SampleCoding::Float ? floatTo16(readFloat(in, sampleBytes))
                                                         : integerTo16(in, sampleBytes);
    out.converted[i * 2] = uint8_t(uint16_t(v) & 0xFF);
    out.converted[i * 2 + 1] = uint8_t(uint16_t(v) >> 8);
  }
  out.format.bits = 16;
  // This pointer stays valid when the result is moved, since the vector's storage moves along; a
  // copy would still point into the original.
  out.bytes = out.converted.data();
  out.size = uint32_t(out.converted.size());
  return out;
}

}  // namespace sound
