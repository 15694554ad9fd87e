#pragma once
// Movies for the tests: written with the movie writer from hand-built payloads or from
// pictures through the encoders, kept in memory or in a temporary file.

#include <cstdint>
#include <string>
#include <vector>

#include "movie/frame_encoders.h"
#include "movie/movie_writer.h"

namespace movie_test {

// A hand-built intra payload of a grey (0x8410) picture of one 16 x 16 macroblock.
std::vector<uint8_t> GreyIntraPayload();
// A hand-built predicted payload that fills every 8 x 8 block of a picture with `colour`.
std::vector<uint8_t> FillPayload(int blocks, uint16_t colour);

// A movie of `frames` natural pictures of width x height (the first intra, then predicted
// ones every `keyframeInterval` frames an intra), optionally with padding chunks of
// `padding` bytes in every frame, so that a file of it wraps around a small ring.
struct EncodedMovie {
  std::vector<uint8_t> bytes;
  std::vector<movie::RgbPicture> pictures;
};
EncodedMovie NaturalMovie(int frames, int width, int height, float fps, int keyframeInterval,
                          uint32_t padding = 0);

// Writes the bytes to a new file of this process in the temporary directory; its path.
std::string WriteTemporary(const std::string& name, const std::vector<uint8_t>& bytes);

// A checksum of a picture's words.
uint32_t Checksum(const std::vector<uint16_t>& words);

// A movie of one frame per colour, width x height (coded to multiples of 16): frame k is one
// solid colour from `colours`, the first an intra frame, the others predicted fills; with
// PCM sound of 100 bytes a frame when asked.
std::vector<uint8_t> SolidMovie(int width, int height, const std::vector<uint16_t>& colours,
                                bool sound);

}  // namespace movie_test
