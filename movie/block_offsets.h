#pragma once
// The block offset table of predicted frames: 256 displacements within -32...31 in both
// directions, nearest first, spaced out exponentially along the list of all 4096.

#include <array>
#include <cstdint>

namespace movie {

constexpr int BlockOffsetCount = 256;

struct Displacement {
  int8_t dx, dy;
};

// The table's displacements, the same for every movie.
const std::array<Displacement, BlockOffsetCount>& BlockDisplacements();
// The table as pixel offsets in a picture of that row width: dy * width + dx.
std::array<int32_t, BlockOffsetCount> BlockOffsets(int width);

}  // namespace movie
