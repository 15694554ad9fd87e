#pragma once
// RIFF/WAVE parsing for sound files: the format from the "fmt " chunk and the samples of
// the "data" chunk, found wherever they are among the sub-chunks of the RIFF form.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace sound {

struct WaveSound {
  uint16_t formatTag = 0;            // 1 for PCM; other tags are played as PCM all the same
  platform::PcmFormat format;        // rate, bits and channels as the file gives them
  const uint8_t* samples = nullptr;  // the "data" chunk's body, inside the parsed bytes
  uint32_t sampleBytes = 0;
};

// Parses a whole WAV file held in memory. Nothing (no sound) when the bytes are not a
// RIFF form of type "WAVE", the "fmt " chunk is missing or shorter than 16 bytes, or the
// "data" chunk is missing or runs past the end (a truncated file).
std::optional<WaveSound> parseWave(const uint8_t* bytes, size_t size);

}  // namespace sound
