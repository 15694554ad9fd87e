/*
 * Synthesizes the demo's sound effects, ambience and title tune from sine waves and seeded noise,
 * and packs samples into WAV bytes. Sounds are vectors of doubles at kSoundRate, nominally within
 * -1 to 1. A typical sound starts as a tone or noise, may be filtered, gets shaped by an envelope
 * and is added into a longer buffer at an offset in seconds. Sums may exceed the range while
 * mixing, since clipping happens only when the WAV data is written. No state is shared, and the
 * fixed seeds make repeated calls give the same samples.
 */
#include "tools/demo/sounds.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fractions of a sample are dropped, and a negative time counts as zero.
size_t sampleCount(double seconds) {
  return static_cast<size_t>(std::max(0.0, seconds) * kSoundRate);
}

// Low byte first, as RIFF files require.
void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, uint16_t(value));
  put16(out, uint16_t(value >> 16));
}

void putId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
}

// A struck bell: a few inharmonic partials that die away.
Samples bell(double hertz, double seconds, double level) {
  Samples sound(sampleCount(seconds), 0.0);
  const double partials[][2] = {{1.0, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.9, 0.12}};
  for (const auto& [ratio, weight] : partials) {
    // Higher partials die sooner: the one at 2.76 times the pitch decays with 1.2 / 2.76, about
    // 0.43 s.
    mixInto(sound, envelope(tone(hertz * ratio, seconds, level * weight), 0.002, 1.2 / ratio), 0);
  }
  return sound;
}

// A clock's tick: a short dark click.
Samples tick(double level, uint32_t seed) {
  return envelope(lowPass(noise(0.04, level, seed), 0.4), 0.001, 0.006);
}

// A clock ticking once a second, one second long, so that it loops in time.
Samples clockTicking() {
  Samples sound(sampleCount(1.0), 0.0);
  // Both ticks last 0.04 s, so the later one ends at 0.54 s and the buffer stays one second long.
  mixInto(sound, tick(0.8, 7), 0.0);
  mixInto(sound, tick(0.5, 8), 0.5);
  return sound;
}

// Birdsong: chirps whose pitch sweeps up, in a four-second loop.
Samples birds() {
  Samples sound(sampleCount(4.0), 0.0);
  const double chirps[][3] = {{0.2, 2800, 0.35}, {0.35, 3200, 0.3},  {0.5, 3000, 0.3},
                              {1.8, 3600, 0.25}, {1.95, 3900, 0.25}, {3.0, 2600, 0.3}};
  for (const auto& [at, hertz, level] : chirps) {
    Samples chirp(sampleCount(0.09), 0.0);
    double phase = 0;
    for (size_t i = 0; i < chirp.size(); ++i) {
      const double t = double(i) / kSoundRate;
      // Adding up phase steps keeps the wave continuous while the pitch moves: a 2800 Hz chirp
      // nears 2800 * 1.36 = 3808 Hz after 0.09 s.
      phase += 2 * kPi * hertz * (1 + 4 * t) / kSoundRate;
      chirp[i] = level * std::sin(phase);
    }
    mixInto(sound, envelope(chirp, 0.01, 0.03), at);
  }
  return sound;
}

// A door: a low creak of rising pitch, then a thud.
Samples door() {
  Samples sound(sampleCount(1.0), 0.0);
  Samples creak(sampleCount(0.6), 0.0);
  double phase = 0;
  for (size_t i = 0; i < creak.size(); ++i) {
    const double t = double(i) / kSoundRate;
    phase += 2 * kPi * (90 + 60 * t) / kSoundRate;
    // The sign of the sine makes a harsh square wave, and the 23 Hz factor swings its loudness
    // between 0.2 and 1.
    creak[i] = 0.4 * (std::sin(phase) > 0 ? 1 : -1) * (0.6 + 0.4 * std::sin(2 * kPi * 23 * t));
  }
  mixInto(sound, envelope(lowPass(creak, 0.7), 0.05, 0.3), 0.0);
  mixInto(sound, envelope(lowPass(noise(0.3, 0.9, 3), 0.9), 0.002, 0.05), 0.6);
  return sound;
}

// A short tune on the title: a rising arpeggio of soft bells, in an eight-second loop.
Samples titleMusic() {
  Samples sound(sampleCount(8.0), 0.0);
  const double notes[] = {261.6, 329.6, 392.0, 523.3, 392.0, 329.6, 293.7, 392.0};
  for (size_t i = 0; i < std::size(notes); ++i) {
    mixInto(sound, bell(notes[i], 1.5, 0.3), 0.5 + double(i) * 0.9);
  }
  return fadeEnds(sound, 0.05);
}

// The house's room tone: a faint low hum and air.
Samples roomTone() {
  Samples sound = tone(55, 4.0, 0.04);
  mixInto(sound, lowPass(noise(4.0, 0.05, 11), 0.95), 0);
  return fadeEnds(sound, 0.05);
}

// The garden's wind: slowly swelling dark noise.
Samples wind() {
  Samples sound = lowPass(noise(6.0, 0.6, 21), 0.97);
  for (size_t i = 0; i < sound.size(); ++i) {
    const double t = double(i) / kSoundRate;
    // One swell spans the six seconds: the gain is 0.1 at the start, 0.9 at 3 s and 0.1 again at
    // the end, so the loop joins at equal loudness.
    sound[i] *= 0.5 + 0.5 * std::sin(2 * kPi * t / 6.0 - kPi / 2) * 0.8;
  }
  return fadeEnds(sound, 0.1);
}

}  // namespace

Samples tone(double hertz, double seconds, double level) {
  Samples sound(sampleCount(seconds));
  for (size_t i = 0; i < sound.size(); ++i) {
    sound[i] = level * std::sin(2 * kPi * hertz * double(i) / kSoundRate);
  }
  return sound;
}

Samples noise(double seconds, double level, uint32_t seed) {
  Samples sound(sampleCount(seconds));
  // Xorshift never leaves a state of zero, so the + 1 keeps seed 0 usable.
  uint32_t state = seed * 2654435761u + 1;
  for (double& sample : sound) {
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    sample = level * (double(state) / 2147483648.0 - 1.0);
  }
  return sound;
}

Samples lowPass(Samples samples, double smoothing) {
  double previous = 0;
  for (double& sample : samples) {
    previous = previous * smoothing + sample * (1 - smoothing);
    sample = previous;
  }
  // Keep the level the noise had before the filter took its high part away.
  double peak = 0;
  for (double sample : samples) peak = std::max(peak, std::fabs(sample));
  if (peak > 0) {
    // The peak ends at 0.5 or below. With smoothing 0.4, a filtered peak of 0.8 gets gain 0.625
    // and lands on 0.5, while a peak of 0.3 is held to gain 0.83 and reaches 0.25.
    const double gain = std::min(1.0 / peak, 1.0 / (1 - smoothing)) * 0.5;
    for (double& sample : samples) sample *= gain;
  }
  return samples;
}

// Rises linearly during the attack, then falls to about 37% after each further decay seconds;
// decay must be above zero.
Samples envelope(Samples samples, double attack, double decay) {
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i) / kSoundRate;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    samples[i] *= rise * std::exp(-std::max(0.0, t - attack) / decay);
  }
  return samples;
}

// Adds to what is there and lengthens the buffer if the sound runs past its end, so nothing is cut
// off.
void mixInto(Samples& into, const Samples& sound, double at) {
  const size_t start = sampleCount(at);
  if (into.size() < start + sound.size()) into.resize(start + sound.size(), 0.0);
  for (size_t i = 0; i < sound.size(); ++i) into[start + i] += sound[i];
}

Samples fadeEnds(Samples samples, double seconds) {
  // Capping at half the length keeps the two fades from overlapping; at zero length the loop, and
  // its division, is skipped.
  const size_t length = std::min(sampleCount(seconds), samples.size() / 2);
  for (size_t i = 0; i < length; ++i) {
    const double gain = double(i) / double(length);
    samples[i] *= gain;
    samples[samples.size() - 1 - i] *= gain;
  }
  return samples;
}

std::vector<uint8_t> waveFile(const Samples& samples) {
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  putId(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  put32(out, 36 + dataBytes);
  putId(out, "WAVE");
  putId(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, kSoundRate);
  put32(out, kSoundRate * 2);
  put16(out, 2);
  put16(out, 16);
  putId(out, "data");
  put32(out, dataBytes);
  for (double sample : samples) {
    // Without the clamp, loud mixes would wrap round to the opposite sign in 16 bits.
    const double clipped = std::clamp(sample, -1.0, 1.0);
    put16(out, uint16_t(int16_t(std::lround(clipped * 32767))));
  }
  return out;
}

// The level scripts refer to the sounds by these names, so a rename must be made there too.
std::vector<GameSound> gameSounds() {
  return {
      {"music_title.wav", titleMusic()},  {"amb_house.wav", roomTone()}, {"amb_garden.wav", wind()},
      {"clock.wav", clockTicking()},      {"birds.wav", birds()},        {"door.wav", door()},
      {"chime.wav", bell(880, 2.5, 0.35)}};
}

}  // namespace demo
