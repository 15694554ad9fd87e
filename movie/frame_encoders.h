#pragma once
// The encoders of movie frames and sound, counterparts of the decoders: intra frames from
// RGB pictures, predicted frames from the decoder's two pictures and the wanted one, and the
// three sound codings.

#include <array>
#include <cstdint>
#include <vector>

#include "movie/sound_decoder.h"

namespace movie {

// An 8-bit RGB picture, 3 bytes a pixel, rows one after the other.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The 5-6-5 word of an RGB colour (channels truncated).
uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b);
// The 5-6-5 picture of an RGB picture.
std::vector<uint16_t> ToRgb565(const RgbPicture& picture);

// An "ifrm" payload (after the track id) for a picture of coded size (multiples of 16).
// Quality 1...100: 100 keeps the finest steps the format has, 50 JPEG's example steps.
std::vector<uint8_t> EncodeIntraFrame(const RgbPicture& picture, int quality);

// The largest channel difference (in 8-bit units) a predicted frame accepts for a quality.
int PredictedTolerance(int quality);

// A "pfrm" payload turning the decoder's pictures (current: the reference; back: what the
// decoder writes over) into `target`, each pixel within `tolerance` in every channel.
// All pictures 5-6-5, width x height (multiples of 8).
std::vector<uint8_t> EncodePredictedFrame(const uint16_t* target, const uint16_t* current,
                                          const uint16_t* back, int width, int height,
                                          int tolerance);

// What the sound encoder carries from one chunk to the next.
struct AdpcmEncoderState {
  std::array<int16_t, 2> predictor{};
  std::array<int32_t, 2> index{};
};

// A "snd_" payload (after the track id and size) that decodes to `decoded` (the PCM bytes
// wanted: unsigned 8-bit or signed 16-bit little-endian, channels interleaved).
std::vector<uint8_t> EncodeSoundPayload(const SoundFormat& format, const uint8_t* decoded,
                                        uint32_t bytes, AdpcmEncoderState& state);

}  // namespace movie
