#pragma once
// Copies of decoded 5-6-5 pictures to the display, unchanged, to 5-5-5 or to 32 bits.

#include <cstdint>

#include "movie/movie_types.h"

namespace movie {

// The 5-5-5 word of a 5-6-5 pixel (the lowest green bit is dropped).
constexpr uint16_t To555(uint16_t p) {
  return static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
}
// The 32-bit pixel of a 5-6-5 pixel: red << 19 | green << 10 | blue << 3.
constexpr uint32_t To32(uint16_t p) {
  return static_cast<uint32_t>(p >> 11) << 19 | static_cast<uint32_t>(p >> 5 & 0x3F) << 10 |
         static_cast<uint32_t>(p & 0x1F) << 3;
}

// Copies height rows of width pixels (pitches in bytes) with conversion 1 (to 5-5-5), 2
// (unchanged; both pitches rounded down to even) or 3 (to 32 bits); false, copying
// nothing, for any other conversion.
bool BlitPixels(void* destination, int destinationPitch, const uint16_t* source, int sourcePitch,
                int width, int height, int conversion);

}  // namespace movie
