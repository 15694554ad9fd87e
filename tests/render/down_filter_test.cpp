// The down-filter of the double-size pass against a plain per-channel reading of its rule,
// with every machine copy of the filter the processor has.

#include "render/software/down_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Vectors = DownFilter::Vectors;

constexpr Vectors AllVectors[] = {Vectors::Widest, Vectors::Avx2, Vectors::Sse2};

// Output (x, y) of a w x h filter over source (rows of 2w pixels), one channel at a time,
// with the neighbours beyond the last column mirrored across the sample point, and those
// below the last row too when the source ends there (pictureBottom).
std::vector<Pixel16> Reference(const std::vector<Pixel16>& source, int w, int h,
                               bool pictureBottom) {
  auto at = [&](int x, int y) {
    if (x == 2 * w) x -= 2;
    if (y == 2 * h && pictureBottom) y -= 2;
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

// Pixels from a small generator; bright sets the top bits of every channel, which gives the
// largest sums and carries.
std::vector<Pixel16> Picture(size_t pixels, uint32_t seed, bool bright) {
  std::vector<Pixel16> picture(pixels);
  for (Pixel16& p : picture) {
    seed = seed * 1664525u + 1013904223u;
    p = static_cast<Pixel16>(seed >> 16);
    if (bright) p |= 0xE71C;
  }
  return picture;
}

TEST(DownFilter, EveryCopyAveragesFourNeighboursAndCarriesTheDroppedBitsAlongTheRow) {
  // Widths around the vector sizes (4 and 8 outputs), odd ones, and the frame's.
  const int widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 31, 32, 33, 47, 48, 640};
  const struct {
    int height;
    bool pictureBottom, bright;
  } bands[] = {
      {5, true, false}, {1, true, true}, {2, false, false}, {3, false, true}, {16, false, true}};
  for (Vectors vectors : AllVectors) {
    if (!DownFilter::Supported(vectors)) continue;
    DownFilter filter(vectors);
    for (int w : widths) {
      for (const auto& band : bands) {
        const int h = band.height;
        const int sourceRows = 2 * h + (band.pictureBottom ? 0 : 1);
        const std::vector<Pixel16> source = Picture(static_cast<size_t>(2 * w * sourceRows),
                                                    static_cast<uint32_t>(w * 31 + h), band.bright);
        // The output rows are wider than the picture: the filter must keep to its columns.
        const int pitch = w + 3;
        std::vector<Pixel16> out(static_cast<size_t>(pitch * h), 0xBEEF);
        filter.Apply(source.data(), w, h, out.data(), pitch, band.pictureBottom);
        const std::vector<Pixel16> expected = Reference(source, w, h, band.pictureBottom);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x)
            ASSERT_EQ(out[static_cast<size_t>(y * pitch + x)],
                      expected[static_cast<size_t>(y * w + x)])
                << "copy " << static_cast<int>(vectors) << ", " << w << "x" << h
                << (band.pictureBottom ? "" : " band") << " at " << x << "," << y;
          ASSERT_EQ(out[static_cast<size_t>(y * pitch + w)], 0xBEEF);
        }
      }
    }
  }
}

TEST(DownFilter, NeverReadsTheOddColumnsOfOddRows) {
  // The double-size pass leaves those pixels undrawn, so they must not matter.
  for (Vectors vectors : AllVectors) {
    if (!DownFilter::Supported(vectors)) continue;
    DownFilter filter(vectors);
    for (const auto& size : {std::pair{7, 4}, std::pair{8, 9}, std::pair{37, 3}}) {
      const int w = size.first, h = size.second;
      const std::vector<Pixel16> source = Picture(static_cast<size_t>(4 * w * h), 99, false);
      std::vector<Pixel16> garbled = source;
      for (int y = 1; y < 2 * h; y += 2)
        for (int x = 1; x < 2 * w; x += 2) garbled[static_cast<size_t>(y * 2 * w + x)] ^= 0xA5A5;
      std::vector<Pixel16> out(static_cast<size_t>(w * h)), garbledOut(out.size());
      filter.Apply(source.data(), w, h, out.data(), w);
      filter.Apply(garbled.data(), w, h, garbledOut.data(), w);
      EXPECT_EQ(out, garbledOut) << "copy " << static_cast<int>(vectors) << ", " << w << "x" << h;
    }
  }
}

}  // namespace
