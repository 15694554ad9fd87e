#pragma once
// RIFF/WAVE parsing for sound files: the format from the "fmt " chunk and the samples of
// the "data" chunk, found wherever they are among the sub-chunks of the RIFF form.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace sound {

// How the samples are coded, from the format tag (and the sub-format of an extensible
// header).
enum class SampleCoding {
  Integer,  // PCM: tag 1, or an extensible header with the PCM sub-format
  Float,    // IEEE floating point: tag 3, or an extensible header with the float sub-format
  Other,    // any other coding; its samples are played as integer PCM all the same
};

constexpr uint16_t PcmTag = 1;
constexpr uint16_t FloatTag = 3;
constexpr uint16_t ExtensibleTag = 0xFFFE;

struct WaveSound {
  uint16_t formatTag = 0;  // as the file gives it
  SampleCoding coding = SampleCoding::Integer;
  platform::PcmFormat format;        // rate, bits and channels as the file gives them
  const uint8_t* samples = nullptr;  // the "data" chunk's body, inside the parsed bytes
  uint32_t sampleBytes = 0;
};

// Parses a whole WAV file held in memory; an extensible header's coding is taken from its
// sub-format (an extensible header too short to hold one counts as another coding). Nothing (no
// sound) when the bytes are not a RIFF form of type "WAVE", the "fmt " chunk is missing or shorter
// than 16 bytes, or the "data" chunk is missing or runs past the end (a truncated file).
std::optional<WaveSound> parseWave(const uint8_t* bytes, size_t size);

}  // namespace sound
