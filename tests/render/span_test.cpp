// The innermost span loop: exact texture positions every 32 pixels, linear steps between.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/software/cube_scene.h"

namespace {

// A tile whose texel value is its own index (row x 256 + column).
std::vector<Pixel16> IndexTile() {
  std::vector<Pixel16> tile(CubeTilePixels);
  for (int i = 0; i < CubeTilePixels; ++i) tile[static_cast<size_t>(i)] = static_cast<Pixel16>(i);
  return tile;
}

constexpr Pixel16 Untouched = 0xDEAD;

struct SpanTest : ::testing::Test {
  std::vector<Pixel16> tile = IndexTile();
  alignas(16) Pixel16 row[128];
  void SetUp() override { std::fill(std::begin(row), std::end(row), Untouched); }

  // A span with constant depth 1/iz whose texture position starts at (u, v) texels (8.8
  // fixed point) and moves by (du, dv) per pixel.
  SpanJob Span(int x, int count, float iz, float u, float v, float du, float dv) const {
    SpanJob s{};
    s.x = x;
    s.count = count;
    s.iz = iz;
    s.uz = u * iz;
    s.vz = v * iz;
    s.diz = 0;
    s.duz = du * iz;
    s.dvz = dv * iz;
    s.diz32 = 0;
    s.duz32 = s.duz * 32;
    s.dvz32 = s.dvz * 32;
    s.tile = tile.data();
    return s;
  }
};

TEST_F(SpanTest, OnePixelOnAnOddColumnIsTheOnlyPixelWritten) {
  DrawSpan(row, Span(7, 1, 0.5f, 10 * 256 + 128, 3 * 256 + 128, 256, 0));
  for (int x = 0; x < 128; ++x) EXPECT_EQ(row[x], x == 7 ? 3 * 256 + 10 : Untouched) << x;
}

TEST_F(SpanTest, ThirtyTwoPixelsOnAnEvenColumnAreOneRunOfSteps) {
  // 1.25 texels a pixel along the row: pixel i samples column trunc((128 + 320 i) / 256).
  DrawSpan(row, Span(32, 32, 1.0f, 128, 5 * 256 + 128, 320, 0));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(row[32 + i], 5 * 256 + (128 + 320 * i) / 256) << i;
  EXPECT_EQ(row[31], Untouched);
  EXPECT_EQ(row[64], Untouched);
}

TEST_F(SpanTest, OddStartTakesItsFirstPixelAloneAndStepsFromTheNext) {
  // Perspective: depth halves over the span, so the exact positions are not linear in x.
  const float iz0 = 1.0f, iz1 = 2.0f, count = 40;
  SpanJob s{};
  s.x = 1;
  s.count = 40;
  s.iz = iz0;
  s.uz = 1000.0f * iz0;
  s.vz = 2000.0f * iz0;
  s.diz = (iz1 - iz0) / count;
  s.duz = (9000.0f * iz1 - s.uz) / count;
  s.dvz = (2000.0f * iz1 - s.vz) / count;
  s.diz32 = s.diz * 32;
  s.duz32 = s.duz * 32;
  s.dvz32 = s.dvz * 32;
  s.tile = tile.data();
  DrawSpan(row, s);

  auto exact = [&](int pixelsFromStart, int32_t& u, int32_t& v) {
    // Values at pixel 1 are stepped once; from there on by 32 steps at a time.
    float iz = s.iz, uz = s.uz, vz = s.vz;
    if (pixelsFromStart > 0) iz += s.diz, uz += s.duz, vz += s.dvz;
    for (int p = 1; p + 32 <= pixelsFromStart; p += 32) iz += s.diz32, uz += s.duz32, vz += s.dvz32;
    const float r = 1.0f / iz;
    u = static_cast<int32_t>(std::nearbyint(uz * r));
    v = static_cast<int32_t>(std::nearbyint(vz * r));
  };
  auto texel = [&](int32_t u, int32_t v) { return ((v >> 8) & 255) * 256 + ((u >> 8) & 255); };
  int32_t u = 0, v = 0;
  exact(0, u, v);
  EXPECT_EQ(row[1], texel(u, v));
  int32_t u0, v0, u1, v1;
  exact(1, u0, v0);
  exact(33, u1, v1);
  const int32_t du = (u1 - u0) >> 5, dv = (v1 - v0) >> 5;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(row[2 + i], texel(u0 + i * du, v0 + i * dv)) << i;
  // The tail of 7 pixels steps on from the exact position at pixel 33 with the steps
  // towards pixel 65 (beyond the span).
  int32_t uFar, vFar;
  exact(65, uFar, vFar);
  const int32_t tailDu = (uFar - u1) >> 5, tailDv = (vFar - v1) >> 5;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(row[34 + i], texel(u1 + i * tailDu, v1 + i * tailDv)) << i;
  EXPECT_EQ(row[0], Untouched);
  EXPECT_EQ(row[41], Untouched);
}

TEST_F(SpanTest, PositionsPastTheTileEdgeWrapWithinTheTile) {
  // Along a row from column 250: columns 250..255, then 0.. of the same row.
  DrawSpan(row, Span(0, 16, 1.0f, 250 * 256 + 128, 9 * 256 + 128, 256, 0));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(row[i], 9 * 256 + (250 + i) % 256) << i;
  // Down a column from row 253: rows 253..255, then 0.. of the same column.
  DrawSpan(row + 32, Span(0, 8, 1.0f, 4 * 256 + 128, 253 * 256 + 128, 0, 256));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row[32 + i], ((253 + i) % 256) * 256 + 4) << i;
}

// The span rule written out plainly, one pixel at a time: exact positions at the first
// pixel on a 4-byte boundary and every 32 pixels from there, linear 8.8 steps between.
void ReferenceSpan(Pixel16* row, const SpanJob& s, bool evenColumnsOnly) {
  auto exact = [](float valueOverZ, float iz) {
    return static_cast<int32_t>(std::nearbyint(valueOverZ * (1.0f / iz)));
  };
  auto texel = [&](int32_t u, int32_t v) {
    return s.tile[((v >> 8) & 255) * 256 + ((u >> 8) & 255)];
  };
  Pixel16* out = row + s.x;
  int count = s.count;
  float iz = s.iz, uz = s.uz, vz = s.vz;
  if (reinterpret_cast<uintptr_t>(out) & 2u) {
    if (!evenColumnsOnly) *out = texel(exact(uz, iz), exact(vz, iz));
    ++out;
    if (--count == 0) return;
    iz += s.diz, uz += s.duz, vz += s.dvz;
  }
  int32_t u = exact(uz, iz), v = exact(vz, iz);
  float farIz = iz + s.diz32, farUz = uz + s.duz32, farVz = vz + s.dvz32;
  int32_t uFar = exact(farUz, farIz), vFar = exact(farVz, farIz);
  for (int i = 0; i < count; ++i) {
    const int step = i % 32;
    if (i > 0 && step == 0) {
      u = uFar, v = vFar;
      farIz += s.diz32, farUz += s.duz32, farVz += s.dvz32;
      uFar = exact(farUz, farIz), vFar = exact(farVz, farIz);
    }
    const int32_t du = (uFar - u) >> 5, dv = (vFar - v) >> 5;
    if (!evenColumnsOnly || i % 2 == 0) out[i] = texel(u + step * du, v + step * dv);
  }
}

// Many spans of every start parity and length, near and far, steep and shallow, backwards
// and far past the tile's edges: the span loop (with its vector index arithmetic and
// wrapping sums) writes exactly the pixels of the plain rule, and nothing else.
TEST_F(SpanTest, EverySpanDrawsThePixelsOfThePlainRule) {
  std::mt19937 random(20261218);
  auto uniform = [&](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  alignas(16) Pixel16 expected[768], actual[768];
  for (int trial = 0; trial < 3000; ++trial) {
    SpanJob s{};
    s.x = std::uniform_int_distribution<int>(0, 63)(random);
    s.count = trial % 3 == 0 ? std::uniform_int_distribution<int>(1, 40)(random)
                             : std::uniform_int_distribution<int>(1, 700)(random);
    const float iz0 = uniform(0.002f, 1.0f), iz1 = uniform(0.002f, 1.0f);
    const float reach = trial % 2 == 0 ? 70000.0f : 400000.0f;  // 8.8 texels
    const float u0 = uniform(-reach, reach), u1 = uniform(-reach, reach);
    const float v0 = uniform(-reach, reach), v1 = uniform(-reach, reach);
    const float pixels = static_cast<float>(s.count);
    s.iz = iz0;
    s.uz = u0 * iz0;
    s.vz = v0 * iz0;
    s.diz = (iz1 - iz0) / pixels;
    s.duz = (u1 * iz1 - s.uz) / pixels;
    s.dvz = (v1 * iz1 - s.vz) / pixels;
    s.diz32 = s.diz * 32.0f;
    s.duz32 = s.duz * 32.0f;
    s.dvz32 = s.dvz * 32.0f;
    s.tile = tile.data();
    for (const bool evenColumnsOnly : {false, true}) {
      std::fill(std::begin(expected), std::end(expected), Untouched);
      std::fill(std::begin(actual), std::end(actual), Untouched);
      ReferenceSpan(expected, s, evenColumnsOnly);
      if (evenColumnsOnly)
        DrawSpanEvenColumns(actual, s);
      else
        DrawSpan(actual, s);
      ASSERT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(actual)))
          << "trial " << trial << " x " << s.x << " count " << s.count << " even columns "
          << evenColumnsOnly;
    }
  }
}

}  // namespace
