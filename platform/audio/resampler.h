#pragma once
// Rate conversion for the mixer: a polyphase windowed-sinc filter (Kaiser window) with
// linear interpolation between its phases. Raising 11 or 22 kHz sounds to 44.1 kHz leaves
// their images (source rate minus the tone, and so on) about 80 dB down; lowering a rate
// filters at the output's band first, so nothing folds back.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::audio {

struct ResamplingKernel {
  static constexpr uint32_t Phases = 256;
  uint32_t taps = 0;         // coefficients per output sample
  int32_t firstTap = 0;      // the output at input position i + f reads x[i + firstTap + j]
  uint64_t step = 0;         // input frames per output frame, 32.32 fixed point
  bool exactPhases = false;  // every output falls on a phase (11025 or 22050 to 44100)
  std::vector<float> base;   // Phases + 1 rows of taps coefficients
  std::vector<float> slope;  // Phases rows: the next row minus this one
};

// The kernel from inputRate to outputRate (both positive and different).
std::shared_ptr<const ResamplingKernel> makeResamplingKernel(uint32_t inputRate,
                                                             uint32_t outputRate);

// Input frames that `frames` outputs read, at most, from the first tap of the first one.
uint32_t inputSpan(const ResamplingKernel& kernel, uint32_t frames);

// Filters `frames` output frames into `out` (interleaved, `channelCount` channels).
// `input[c]` holds channel c from the first tap of the first output on; `fraction` is the
// first output's position past its input sample (low 32 bits of the 32.32 position).
void resample(const ResamplingKernel& kernel, const float* const* input, int channelCount,
              uint32_t fraction, uint32_t frames, float* out);

}  // namespace platform::audio
