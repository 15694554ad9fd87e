// How far apart two 5-6-5 frames are, in 8-bit channel steps: what the tests that compare the
// OpenGL frame with the software one measure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace framediff {

struct Channels {
  int red, green, blue;  // 0..255
};

inline Channels Expand(uint16_t p) {
  return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

// The sum of the three channels' differences.
inline int ChannelDistance(uint16_t a, uint16_t b) {
  const Channels x = Expand(a), y = Expand(b);
  return std::abs(x.red - y.red) + std::abs(x.green - y.green) + std::abs(x.blue - y.blue);
}

// The mean difference of a channel over two frames of the same size.
inline double MeanDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += ChannelDistance(a[i], b[i]);
  return sum / (3.0 * static_cast<double>(a.size()));
}

}  // namespace framediff
