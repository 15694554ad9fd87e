/*
 * Computes the displacement table instead of storing it: all 4096 candidates are sorted by
 * distance, then picked at exponentially growing indices, densely near the centre and sparsely far
 * out. The table is built once and shared; BlockOffsets turns it into pixel offsets for a given
 * row width.
 */
#include "movie/block_offsets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace movie {

namespace {

// The growth constant of the table, the single-precision value 0x3CAEB7CB (about
// 0.021327874); exp(c * i) in double precision gives exact integer parts for i <= 390.
const double GrowthConstant = std::bit_cast<float>(0x3CAEB7CBu);

std::array<Displacement, BlockOffsetCount> MakeDisplacements() {
  std::vector<Displacement> all;
  for (int dy = -32; dy < 32; ++dy)
    for (int dx = -32; dx < 32; ++dx)
      all.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy)});
  // Ties in distance are settled by dy, then dx, so the order is fully determined: (0,0), (0,-1),
  // (-1,0), (1,0), (0,1) and so on. Changing it would change what the table indices mean.
  std::stable_sort(all.begin(), all.end(), [](Displacement a, Displacement b) {
    const int da = a.dx * a.dx + a.dy * a.dy, db = b.dx * b.dx + b.dy * b.dy;
    if (da != db) return da < db;
    if (a.dy != b.dy) return a.dy < b.dy;
    return a.dx < b.dx;
  });
  std::array<Displacement, BlockOffsetCount> table{};
  long last = -1;
  int taken = 0;
  for (int i = 0; taken < BlockOffsetCount && i < 4096; ++i) {
    const long k = static_cast<long>(std::floor(std::exp(GrowthConstant * i))) - 1;
    // Small i give the same k many times: i = 0 to 32 all give 0, and i = 33 is the first to give
    // 1. Taking only a larger k keeps a displacement from appearing twice.
    if (k > last && k < static_cast<long>(all.size())) {
      table[static_cast<size_t>(taken++)] = all[static_cast<size_t>(k)];
      last = k;
    }
  }
  return table;
}

}  // namespace

const std::array<Displacement, BlockOffsetCount>& BlockDisplacements() {
  static const std::array<Displacement, BlockOffsetCount> table = MakeDisplacements();
  return table;
}

std::array<int32_t, BlockOffsetCount> BlockOffsets(int width) {
  std::array<int32_t, BlockOffsetCount> offsets{};
  const auto& table = BlockDisplacements();
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = table[i].dy * width + table[i].dx;
  return offsets;
}

}  // namespace movie
