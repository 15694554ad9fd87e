#pragma once
// The sound codings of movies: PCM, and 4-bit and 2-bit adaptive differential coding
// (IMA steps, wrapping predictor), mono or stereo, to 8- or 16-bit samples.

#include <array>
#include <cstddef>
#include <cstdint>

namespace movie {

constexpr uint32_t CodecPcm = 0, CodecAdpcm4 = 1, CodecAdpcm2 = 2;
constexpr int StepCount = 89;

// The IMA ADPCM step sizes, 7 ... 32767.
extern const std::array<int16_t, StepCount> kAdpcmSteps;
// Index change for the low three bits of a 4-bit code (the IMA index table).
extern const std::array<int8_t, 8> kAdpcm4IndexChange;

struct SoundFormat {
  uint32_t codec = CodecPcm;
  uint32_t channels = 1;
  uint32_t bits = 16;
  // Whether the decoder knows the coding; an unknown one decodes to silence.
  bool known() const {
    return codec <= CodecAdpcm2 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
  }
};

// Delta of a code at a step index.
int32_t Adpcm4Delta(int stepIndex, uint32_t code);
int32_t Adpcm2Delta(int stepIndex, uint32_t code);

// Decodes one "snd_" payload (after the track id and the size) into `decodedBytes` bytes at
// `output`. Samples whose codes or bytes the payload does not hold, and every sample of an
// unknown coding, are silence.
void DecodeSoundPayload(const SoundFormat& format, const uint8_t* payload, size_t length,
                        uint32_t decodedBytes, uint8_t* output);

// Copies `count` decoded bytes into the first area, and what does not fit into the second.
void SplitCopy(const uint8_t* source, uint32_t count, void* first, uint32_t firstLength,
               void* second, uint32_t secondLength);

}  // namespace movie
