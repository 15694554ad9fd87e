// The down-filter of the double-size pass against a plain per-channel reading of its rule.

#include "render/software/down_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Output (x, y) of a w x h filter over source (2w x 2h), one channel at a time, with the
// neighbours beyond the last column and row mirrored across the sample point.
std::vector<Pixel16> Reference(const std::vector<Pixel16>& source, int w, int h) {
  auto at = [&](int x, int y) {
    if (x == 2 * w) x -= 2;
    if (y == 2 * h) y -= 2;
    return source[static_cast<size_t>(y * 2 * w + x)];
  };
  const struct { int shift, bits; } channels[] = {{11, 5}, {5, 6}, {0, 5}};
  std::vector<Pixel16> out(static_cast<size_t>(w * h), 0);
  for (const auto& channel : channels) {
    auto value = [&](Pixel16 p) { return (p >> channel.shift) & ((1 << channel.bits) - 1); };
    for (int y = 0; y < h; ++y) {
      int carry = 0;
      for (int x = 0; x < w; ++x) {
        int sum;
        if ((x + y) % 2 == 0)
          sum = value(at(2 * x, 2 * y)) + value(at(2 * x + 2, 2 * y)) +
                value(at(2 * x, 2 * y + 2)) + value(at(2 * x + 2, 2 * y + 2));
        else
          sum = value(at(2 * x + 1, 2 * y)) + value(at(2 * x, 2 * y + 1)) +
                value(at(2 * x + 2, 2 * y + 1)) + value(at(2 * x + 1, 2 * y + 2));
        sum += carry;
        carry = sum & 3;
        out[static_cast<size_t>(y * w + x)] |= static_cast<Pixel16>((sum >> 2) << channel.shift);
      }
    }
  }
  return out;
}

TEST(DownFilter, AveragesFourNeighboursAndCarriesTheDroppedBitsAlongTheRow) {
  for (const auto& size : {std::pair{9, 5}, std::pair{640, 480}, std::pair{1, 1}, std::pair{8, 5},
                           std::pair{12, 9}, std::pair{4, 4}, std::pair{16, 2}}) {
    const int w = size.first, h = size.second;
    std::vector<Pixel16> source(static_cast<size_t>(4 * w * h));
    uint32_t state = 12345;
    for (Pixel16& p : source) {
      state = state * 1664525u + 1013904223u;
      p = static_cast<Pixel16>(state >> 16);
    }
    // The output rows are wider than the picture: the filter must keep to its columns.
    const int pitch = w + 3;
    std::vector<Pixel16> out(static_cast<size_t>(pitch * h), 0xBEEF);
    DownFilter filter;
    filter.Apply(source.data(), w, h, out.data(), pitch);
    const std::vector<Pixel16> expected = Reference(source, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(out[static_cast<size_t>(y * pitch + x)], expected[static_cast<size_t>(y * w + x)])
            << w << "x" << h << " at " << x << "," << y;
      ASSERT_EQ(out[static_cast<size_t>(y * pitch + w)], 0xBEEF);
    }
  }
}

TEST(DownFilter, NeverReadsTheOddColumnsOfOddRows) {
  // The double-size pass leaves those pixels undrawn, so they must not matter.
  for (const auto& size : {std::pair{7, 4}, std::pair{8, 9}}) {
    const int w = size.first, h = size.second;
    std::vector<Pixel16> source(static_cast<size_t>(4 * w * h));
    for (size_t i = 0; i < source.size(); ++i)
      source[i] = static_cast<Pixel16>(i * 2654435761u >> 7);
    std::vector<Pixel16> garbled = source;
    for (int y = 1; y < 2 * h; y += 2)
      for (int x = 1; x < 2 * w; x += 2) garbled[static_cast<size_t>(y * 2 * w + x)] ^= 0xA5A5;
    std::vector<Pixel16> out(static_cast<size_t>(w * h)), garbledOut(out.size());
    DownFilter filter;
    filter.Apply(source.data(), w, h, out.data(), w);
    filter.Apply(garbled.data(), w, h, garbledOut.data(), w);
    EXPECT_EQ(out, garbledOut) << w << "x" << h;
  }
}

}  // namespace
