// The software drawing of one layer: the three blend modes with and without alpha, and the
// clipping at each edge of the frame.
#include "render/software/draw_layer.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/pictures/layer_test_support.h"

namespace {

using pictures_test::MakeImage;
using pictures_test::TestFrame;

// Draws small made-up images through software::DrawLayer onto a TestFrame and compares the frame's
// pixels with expected ones. Blending is checked first on single pixels worked out by hand, then
// over many random pixels against ReferenceBlend. Clipping is checked with pictures whose pixels
// tell their own position. A Layer holds only a pointer to its image, so the image must live until
// the draw is done. Rgb packs values already in 5, 6 and 5 bit ranges and does not mask them; a
// larger one would spill into the next channel.
constexpr Pixel16 Rgb(int r, int g, int b) {
  return static_cast<Pixel16>(r << 11 | g << 5 | b);
}

// One source pixel drawn over one frame pixel.
Pixel16 DrawOne(int mode, Pixel16 source, Pixel16 below, int alpha /* -1: no plane */) {
  // The plane exists even for alpha -1, where it gets 0 and is not handed to the image.
  const std::vector<uint8_t> plane{static_cast<uint8_t>(alpha < 0 ? 0 : alpha)};
  Image image = MakeImage(
      1, 1, 1, [&](int, int, int) { return source; }, alpha < 0 ? nullptr : &plane);
  Layer layer;
  layer.image = &image;
  layer.blendMode = mode;
  TestFrame frame(1, 1, below);
  software::DrawLayer(layer, 0, 0, frame.surface());
  return frame.at(0, 0);
}

TEST(DrawLayer, BlendModesPerChannel) {
  struct Case {
    const char* what;
    int mode;
    Pixel16 source, below;
    int alpha;
    Pixel16 expected;
  };
  const Pixel16 white = 0xFFFF, black = 0x0000;
  const Pixel16 s = Rgb(20, 40, 10), d = Rgb(10, 50, 30);
  // The weighted cases drop the fraction of each product before adding, so 10 * 127 >> 8 counts as
  // 4 and not 4.96. Modes other than 0, 1 and 2 must leave the frame as it was.
  const Case cases[] = {
      {"cover", 0, s, d, -1, s},
      {"cover, alpha 255", 0, s, d, 255, s},
      {"cover, alpha 0", 0, s, d, 0, d},
      // (20*128>>8) + (10*127>>8) = 10 + 4; (40*128>>8) + (50*127>>8) = 20 + 24; 5 + 14
      {"cover, alpha 128", 0, s, d, 128, Rgb(14, 44, 19)},
      {"average black and white", 1, black, white, -1, Rgb(15, 31, 15)},
      {"average", 1, s, d, -1, Rgb(15, 45, 20)},
      {"average, alpha 255", 1, s, d, 255, Rgb(15, 45, 20)},
      {"average, alpha 0", 1, s, d, 0, d},
      // s scaled by 64: (5, 10, 2); averaged with (10, 50, 30): (7, 30, 16)
      {"average, alpha 64", 1, s, d, 64, Rgb(7, 30, 16)},
      {"add white over white", 2, white, white, -1, white},
      {"add saturates each channel", 2, Rgb(20, 40, 10), Rgb(20, 10, 30), -1, Rgb(31, 50, 31)},
      {"add without carry", 2, Rgb(1, 2, 3), Rgb(4, 5, 6), -1, Rgb(5, 7, 9)},
      {"add, alpha 255", 2, Rgb(20, 40, 10), Rgb(20, 10, 30), 255, Rgb(31, 50, 31)},
      {"add, alpha 0", 2, s, d, 0, d},
      // s scaled by 128: (10, 20, 5); plus (10, 50, 30): (20, 63 saturated, 31 saturated)
      {"add, alpha 128", 2, s, Rgb(10, 50, 30), 128, Rgb(20, 63, 31)},
      {"unknown mode", 3, s, d, -1, d},
      {"negative mode", -1, s, d, 128, d},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawOne(c.mode, c.source, c.below, c.alpha), c.expected) << c.what;
  }
}

TEST(DrawLayer, AlphaPlaneOnlyCountsWhenTheImageSaysSo) {
  // Alpha 0 would hide the pixel, so 0x1234 reaches the frame only if the plane is ignored.
  const std::vector<uint8_t> plane{0};
  Image image = MakeImage(
      1, 1, 1, [](int, int, int) { return Pixel16(0x1234); }, &plane);
  image.alphaBits = 0;  // a later frame without alpha was stored
  Layer layer;
  layer.image = &image;
  TestFrame frame(1, 1, 0);
  software::DrawLayer(layer, 0, 0, frame.surface());
  EXPECT_EQ(frame.at(0, 0), 0x1234);

  image.alphaBits = 8;
  image.frames[0].alpha.reset();  // this frame has none though the latest had
  // The first draw left 0x1234 here, which would let the second check pass without any drawing.
  frame.pixels[0] = 0;
  software::DrawLayer(layer, 0, 0, frame.surface());
  EXPECT_EQ(frame.at(0, 0), 0x1234);
}

TEST(DrawLayer, ShowsTheRoundedCurrentFrameAndSkipsMissingOnes) {
  // Frame f is filled with 100 + f, so the colour tells which frame was drawn.
  Image image = MakeImage(1, 1, 3, [](int f, int, int) { return Pixel16(100 + f); });
  image.frames[2].pixels.reset();
  Layer layer;
  layer.image = &image;
  struct Case {
    float currentFrame;
    Pixel16 expected;
  };
  // 7 is the frame's own colour and means nothing was drawn: 2.0 picks the frame without pixels,
  // 3.0 is past the last one and -0.6 rounds to -1.
  const Case cases[] = {{0.49f, 100}, {0.5f, 101}, {1.4f, 101}, {2.0f, 7}, {3.0f, 7}, {-0.6f, 7}};
  for (const Case& c : cases) {
    layer.currentFrame = c.currentFrame;
    TestFrame frame(1, 1, 7);
    software::DrawLayer(layer, 0, 0, frame.surface());
    EXPECT_EQ(frame.at(0, 0), c.expected) << c.currentFrame;
  }
}

// The blend formulas one channel at a time, as plainly as they can be written.
Pixel16 ReferenceBlend(int mode, Pixel16 s, Pixel16 d, int alpha /* -1: no plane */) {
  // Needed apart from the formulas: averaging with a source scaled to 0 would halve the frame
  // pixel instead of keeping it.
  if (alpha == 0) return d;
  const int shifts[3] = {11, 5, 0}, maxima[3] = {31, 63, 31};
  int out = 0;
  for (int c = 0; c < 3; ++c) {
    int sc = (s >> shifts[c]) & maxima[c];
    const int dc = (d >> shifts[c]) & maxima[c];
    // No plane and alpha 255 both mean the plain source. Weighting by 255 would darken it: 20 *
    // 255 >> 8 is 19.
    const bool weighted = alpha > 0 && alpha < 255;
    int r = 0;
    if (mode == 0) {
      r = weighted ? (sc * alpha >> 8) + (dc * (255 - alpha) >> 8) : sc;
    } else {
      // Average and add scale only the source; the frame pixel keeps its full weight.
      if (weighted) sc = sc * alpha >> 8;
      // The limit on the sum keeps a full channel from carrying into its neighbour.
      r = mode == 1 ? (sc + dc) >> 1 : std::min(sc + dc, maxima[c]);
    }
    out |= r << shifts[c];
  }
  return static_cast<Pixel16>(out);
}

TEST(DrawLayer, EveryAlphaMatchesTheChannelFormulas) {
  const int width = 256, height = 64;
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<Pixel16> sources(width * height), below(width * height);
  for (auto& p : sources) p = static_cast<Pixel16>(random());
  for (auto& p : below) p = static_cast<Pixel16>(random());
  std::vector<uint8_t> plane(width * height);
  // Each row runs through alphas 0 to 255, so every alpha meets 64 random pixel pairs in each
  // mode.
  for (int i = 0; i < width * height; ++i) plane[i] = static_cast<uint8_t>(i % width);
  for (int mode = 0; mode < 3; ++mode) {
    for (bool withAlpha : {false, true}) {
      Image image = MakeImage(
          width, height, 1, [&](int, int x, int y) { return sources[y * width + x]; },
          withAlpha ? &plane : nullptr);
      Layer layer;
      layer.image = &image;
      layer.blendMode = mode;
      TestFrame frame(width, height, 0);
      // Replaces the zeros with the random background, which has the same number of pixels. A new
      // frame for each pass keeps one blend from feeding the next.
      frame.pixels = below;
      software::DrawLayer(layer, 0, 0, frame.surface());
      for (int i = 0; i < width * height; ++i) {
        // Stops at the first wrong pixel; one mistake could otherwise report thousands.
        ASSERT_EQ(frame.pixels[i],
                  ReferenceBlend(mode, sources[i], below[i], withAlpha ? plane[i] : -1))
            << "mode " << mode << " alpha " << (withAlpha ? plane[i] : -1) << " source "
            << sources[i] << " frame " << below[i];
      }
    }
  }
}

// Pixels that say where in the picture they come from: 1 + column + 100 x row.
Pixel16 Where(int, int x, int y) {
  // In a picture 50 wide the values are all different and never 0, so they cannot be taken for the
  // empty frame or for another position.
  return static_cast<Pixel16>(1 + x + 100 * y);
}

TEST(DrawLayer, ClipsAtEveryEdge) {
  Image image = MakeImage(50, 8, 1, Where);
  Layer layer;
  layer.image = &image;
  struct Case {
    const char* what;
    int x, y;
  };
  // The frame is 80 x 30 and the picture 50 x 8. The two corner cases leave a single pixel
  // visible, source (49, 7) and source (0, 0). The four "off" cases lie just one step too far to
  // show anything.
  const Case cases[] = {
      {"inside", 5, 4},
      {"left", -10, 3},
      {"right", 60, 2},
      {"top", 7, -5},
      {"bottom", 3, 27},
      {"top left corner", -49, -7},
      {"bottom right corner", 79, 29},
      {"off the left", -50, 0},
      {"off the right", 80, 0},
      {"off the top", 0, -8},
      {"off the bottom", 0, 30},
      {"far away", -100000, 100000},
  };
  for (const Case& c : cases) {
    TestFrame frame(80, 30, 0);
    software::DrawLayer(layer, c.x, c.y, frame.surface());
    for (int fy = 0; fy < frame.height; ++fy) {
      for (int fx = 0; fx < frame.width; ++fx) {
        // Going from frame to picture visits every frame pixel, so stray writes outside the
        // covered part are caught too.
        const int sx = fx - c.x, sy = fy - c.y;
        const bool covered = sx >= 0 && sx < 50 && sy >= 0 && sy < 8;
        ASSERT_EQ(frame.at(fx, fy), covered ? Where(0, sx, sy) : 0)
            << c.what << " at frame " << fx << "," << fy;
      }
    }
  }
}

TEST(DrawLayer, LayerAtMinusTenDrawsColumnsTenOnwardsFromTheLeftEdge) {
  Image image = MakeImage(50, 1, 1, Where);
  Layer layer;
  layer.image = &image;
  TestFrame frame(640, 1, 0);
  software::DrawLayer(layer, -10, 0, frame.surface());
  // Source columns 10 to 49 land on frame columns 0 to 39, and column 40 is the first one left
  // empty.
  EXPECT_EQ(frame.at(0, 0), Where(0, 10, 0));
  EXPECT_EQ(frame.at(39, 0), Where(0, 49, 0));
  EXPECT_EQ(frame.at(40, 0), 0);
}

TEST(DrawLayer, NothingWithoutPictureOrFrames) {
  Image empty;
  Layer layer;
  // The 5 in every pixel must survive both draws, the first with no image set and the second with
  // an image that has no frames.
  TestFrame frame(4, 4, 5);
  software::DrawLayer(layer, 0, 0, frame.surface());
  layer.image = &empty;
  software::DrawLayer(layer, 0, 0, frame.surface());
  for (Pixel16 p : frame.pixels) EXPECT_EQ(p, 5);
}

}  // namespace
