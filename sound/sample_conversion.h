#pragma once
// Turns the samples of a parsed WAV file into what the mixer plays: 8 or 16-bit PCM, mono or
// stereo. 8 and 16-bit integer samples are played as they are; 24 and 32-bit integer and
// 32 and 64-bit float samples are converted to 16 bits once, at load time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/wave_file.h"

namespace sound {

struct PlayableSamples {
  platform::PcmFormat format;      // 8 or 16 bits, the file's rate and channel count
  const uint8_t* bytes = nullptr;  // the file's samples, or `converted`
  uint32_t size = 0;
  std::vector<uint8_t> converted;  // owns the samples when they had to be converted
};

// The samples of `wave` (borrowed: the result may point into them) in a form the mixer
// plays. Samples of another coding are taken as integer PCM of their bit depth. Nothing, with
// `refusal` saying why in words that follow the sound's name ("has 6 channels; only mono and
// stereo sounds are played"), for a channel count other than 1 or 2 or a sample depth that
// is not read.
std::optional<PlayableSamples> toPlayableSamples(const WaveSound& wave, std::string& refusal);

}  // namespace sound
