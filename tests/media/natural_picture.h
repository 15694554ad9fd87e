#pragma once
// A procedural stand-in for a photograph: smooth gradients, hard-edged shapes, fine lines
// and multi-scale texture, so that coders meet what real scenes give them.

#include <cstdint>
#include <vector>

namespace media_test {

// width x height RGB pixels (3 bytes each), row after row; the same seed gives the same
// picture.
std::vector<uint8_t> MakeNaturalPicture(int width, int height, uint32_t seed);

}  // namespace media_test
