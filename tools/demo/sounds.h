#pragma once
// The demo game's sounds, synthesised: a few building blocks (tones, noise, envelopes,
// mixing) and the sounds the script plays, written as 16-bit mono WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr int kSoundRate = 22050;

// Mono samples, -1 ... 1, at kSoundRate.
using Samples = std::vector<double>;

// A sine tone of `seconds` at `hertz`, of amplitude `level`.
Samples tone(double hertz, double seconds, double level);
// White noise from a fixed seed (every run gives the same samples).
Samples noise(double seconds, double level, uint32_t seed);
// Noise smoothed by a one-pole low-pass filter: 0 < smoothing < 1, higher is darker.
Samples lowPass(Samples samples, double smoothing);
// Multiplies by an envelope rising over `attack` seconds and decaying exponentially with
// time constant `decay` seconds.
Samples envelope(Samples samples, double attack, double decay);
// Adds `sound` into `into` starting `at` seconds in (growing it as needed).
void mixInto(Samples& into, const Samples& sound, double at);
// Fades the first and last `seconds` so that a looping sound joins without a click.
Samples fadeEnds(Samples samples, double seconds);

// The bytes of a 16-bit mono PCM WAV file of the samples (clipped to -1 ... 1).
std::vector<uint8_t> waveFile(const Samples& samples);

// A sound of the game: its file name and its samples.
struct GameSound {
  const char* file;
  Samples samples;
};
// Every sound the script plays.
std::vector<GameSound> gameSounds();

}  // namespace demo
