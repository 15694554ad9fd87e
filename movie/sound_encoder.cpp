/*
 * Encodes decoded samples into the bytes of one sound payload. PCM and unknown codings are copied
 * as they are; an ADPCM payload holds the predictor of each channel, then the index of each, then
 * channel 0's code words followed by channel 1's. EncodeChannel moves predictor and index along
 * with the codes it picks, and the caller's AdpcmEncoderState carries both into the next payload.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "movie/frame_encoders.h"

namespace movie {

namespace {

int32_t SampleValue(const SoundFormat& format, const uint8_t* at) {
  if (format.bits == 8) return at[0] - 128;
  return static_cast<int16_t>(at[0] | at[1] << 8);
}

// Chooses each code greedily: the one whose decoded value is nearest, never one that would
// wrap the predictor.
template <int CodeBits>
void EncodeChannel(const SoundFormat& format, const uint8_t* decoded, uint32_t frames,
                   uint32_t channel, int16_t& predictor, int32_t& index,
                   std::vector<uint8_t>& out) {
  constexpr uint32_t PerWord = 32 / CodeBits;
  const uint32_t sampleBytes = format.bits / 8, frameBytes = sampleBytes * format.channels;
  uint32_t word = 0, filled = 0;
  for (uint32_t i = 0; i < frames; ++i) {
    const int32_t wanted = SampleValue(format, decoded + i * frameBytes + channel * sampleBytes);
    uint32_t bestCode = 0;
    int64_t bestError = LLONG_MAX;
    for (uint32_t c = 0; c < (1u << CodeBits); ++c) {
      const int32_t delta = CodeBits == 4 ? Adpcm4Delta(index, c) : Adpcm2Delta(index, c);
      const int32_t value = predictor + delta;
      if (value < INT16_MIN || value > INT16_MAX) continue;
      // The predictor keeps its 16-bit range even for 8-bit sound, so the error is taken after
      // clipping: 140 shows as 127 and matches a wanted 127 exactly.
      const int32_t shown = format.bits == 8 ? std::clamp(value, -128, 127) : value;
      const int64_t error = std::abs(shown - wanted);
      if (error < bestError) {
        bestError = error;
        bestCode = c;
      }
    }
    // Needs the index the code was chosen at, so the index moves only afterwards.
    predictor = static_cast<int16_t>(
        predictor + (CodeBits == 4 ? Adpcm4Delta(index, bestCode) : Adpcm2Delta(index, bestCode)));
    const int change = CodeBits == 4 ? kAdpcm4IndexChange[bestCode & 7] : (bestCode & 1 ? 1 : -1);
    index = std::clamp(index + change, 0, StepCount - 1);
    word |= bestCode << (filled * CodeBits);
    // The first code sits in the lowest bits and a last, partly filled word is padded with zeros:
    // 10 four-bit codes take two words, 8 bytes.
    if (++filled == PerWord || i + 1 == frames) {
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
      word = 0;
      filled = 0;
    }
  }
}

void PutS16(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeSoundPayload(const SoundFormat& format, const uint8_t* decoded,
                                        uint32_t bytes, AdpcmEncoderState& state) {
  if (format.codec == CodecPcm || !format.known()) return {decoded, decoded + bytes};
  // A trailing part of a frame is dropped: 7 bytes of 16-bit stereo give one frame.
  const uint32_t frames = bytes / (format.bits / 8 * format.channels);
  std::vector<uint8_t> out;
  // Written before encoding, which changes the state by reference: the payload opens with the
  // values its first code starts from.
  for (uint32_t c = 0; c < format.channels; ++c) PutS16(out, state.predictor[c]);
  for (uint32_t c = 0; c < format.channels; ++c) PutS16(out, state.index[c]);
  for (uint32_t c = 0; c < format.channels; ++c) {
    if (format.codec == CodecAdpcm4)
      EncodeChannel<4>(format, decoded, frames, c, state.predictor[c], state.index[c], out);
    else
      EncodeChannel<2>(format, decoded, frames, c, state.predictor[c], state.index[c], out);
  }
  return out;
}

}  // namespace movie
