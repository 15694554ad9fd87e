// The software back-end's scene drawing: the cube panorama seen through the camera, checked
// against where each screen direction meets the cube, the filtered pass, the flat copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "render/software/down_filter.h"
#include "render/software/software_renderer.h"
#include "tests/render/fake_platform.h"

namespace {

// Draws a cube panorama in software and compares the frames with references obtained another way.
// FillTiles writes a pattern that identifies tiles or texels, Render draws it for one view and
// returns a copy of the frame, and CubePointAt works out from the camera's inverse projection what
// a pixel should show. Other tests use a second renderer as the reference: one of double size for
// the filtered pass, or ones with several threads for the banded drawing. Each renderer has its
// own tile buffer, so the tiles are copied across before frames are compared.
constexpr float HalfPi = 1.5707964f, Pi = 3.1415927f;
constexpr int Width = 640, Height = 480;

// Where a view direction meets the cube: the tile and the texel (column, row) inside it, in
// texel units with texel centres at .5.
struct CubePoint {
  // Four tiles to a face, in the order front, right, back, left, up, down: tile / 4 is the face
  // and tile % 4 the quarter.
  int tile;
  float column, row;
};

// Turns the angles into a direction with x to the right, y to the front and z up, picks the face
// by the largest component and finds the quarter and texel there. It shares no code with the
// renderer's drawing, so an error in either one shows as a difference.
CubePoint CubePointOf(float yaw, float pitch) {
  const double dx = std::sin(pitch) * std::sin(yaw), dy = std::sin(pitch) * std::cos(yaw),
               dz = -std::cos(pitch);
  const double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
  double s, t;  // face coordinates along the picture's columns and rows, -255 .. 255
  int firstTile;
  if (ay >= ax && ay >= az) {
    // Dividing by the largest component puts the point on the face's plane, which keeps s and t
    // within -255 .. 255. The branch condition makes ay the largest, so it cannot be zero here.
    const double k = 255 / ay;
    firstTile = dy > 0 ? 0 : 12;  // front, back
    // Seen from inside the cube, the back face has its columns running against x, hence the
    // changed sign.
    s = (dy > 0 ? dx : -dx) * k;
    t = -dz * k;
  } else if (ax >= az) {
    const double k = 255 / ax;
    firstTile = dx > 0 ? 4 : 8;  // right, left
    s = (dx > 0 ? -dy : dy) * k;
    t = -dz * k;
  } else {
    const double k = 255 / az;
    firstTile = dz > 0 ? 16 : 20;  // up, down
    s = dx * k;
    // The caps are upright for a viewer facing yaw 0: the front direction lies at the bottom of
    // the upper cap and at the top of the lower one.
    t = (dz > 0 ? dy : -dy) * k;
  }
  const bool right = s >= 0, bottom = t >= 0;
  // Quarters are numbered clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
  // bottom left.
  const int quarter = bottom ? (right ? 2 : 3) : (right ? 1 : 0);
  // Each quarter maps its 255 units onto texel centres 0.5 .. 254.5. For s = 127.5 the quarter is
  // a right one and the column is 0.5 + 127.5 / 255 * 254 = 127.5; s = -255 gives 0.5 in a left
  // one.
  const double column = 0.5 + (s - (right ? 0 : -255)) / 255 * 254;
  const double row = 0.5 + (t - (bottom ? 0 : -255)) / 255 * 254;
  return {firstTile + quarter, static_cast<float>(column), static_cast<float>(row)};
}

struct CubeRenderTest : ::testing::Test {
  render_test::FakePlatform platform;
  // One thread: the reference the banded drawing is compared with.
  std::unique_ptr<Renderer> renderer = createSoftwareRenderer(platform, 1);

  void SetUp() override {
    ASSERT_TRUE(renderer->Prepare());
    renderer->SetSize(Width, Height, 16);
  }

  // Fills every tile texel with f(tile, row, column).
  template <class F>
  void FillTiles(F f) {
    Pixel16* tiles = renderer->GetCubeTileBuffer();
    for (int k = 0; k < CubeTileCount; ++k)
      for (int row = 0; row < CubeTileSize; ++row)
        for (int column = 0; column < CubeTileSize; ++column)
          tiles[k * CubeTilePixels + row * CubeTileSize + column] = f(k, row, column);
    // The tiles were changed through a raw pointer, so the renderer has to be told.
    renderer->InvalidateScene();
  }

  // Sets every frame pixel to value through the flat scene.
  void FillFrame(Pixel16 value) {
    // This overwrites the flat image and leaves scene mode 0 behind. Render switches back to mode
    // 1; a test that needs its own flat image must write it again.
    Pixel16* flat = renderer->GetFlatImageBuffer();
    std::fill(flat, flat + Width * Height, value);
    renderer->SetSceneMode(0);
    renderer->RenderScene(0);
  }

  // Where the centre of pixel (x, y) looks at, for the current camera.
  CubePoint CubePointAt(int x, int y) {
    float yaw = 0, pitch = 0;
    // The half moves from the pixel's corner to its centre: x = 0 gives 0.5 / 320 - 1 = -0.9984,
    // and x = 639 gives 0.9984.
    renderer->ScreenToAngles((x + 0.5f) / 320 - 1, (y + 0.5f) / 240 - 1, yaw, pitch);
    return CubePointOf(yaw, pitch);
  }

  // Draws the cube with the given view and returns a copy, since the next render reuses the
  // renderer's frame. The camera and mode stay set, so CubePointAt afterwards refers to this view.
  std::vector<Pixel16> Render(float yaw, float pitch, float fov, int filter) {
    renderer->SetSceneMode(1);
    renderer->SetCamera(yaw, pitch, 0.0f, fov);
    renderer->RenderScene(filter);
    const Pixel16* frame = renderer->GetFramePixels();
    return std::vector<Pixel16>(frame, frame + Width * Height);
  }
};

// Yaw, pitch and field of view in radians, with pitch 0 straight down and Pi straight up; the name
// only labels failures.
struct View {
  const char* name;
  float yaw, pitch, fov;
};
// Covers the faces' centres, both caps, two cube corners, a vertical edge, and a very wide and a
// very narrow field of view.
const View Views[] = {
    {"front", 0.0f, HalfPi, 1.4835299f},
    {"right", HalfPi, HalfPi, 1.4835299f},
    {"back", Pi, HalfPi, 1.2f},
    {"left", 3 * HalfPi, HalfPi, 1.0f},
    {"straight up", 0.0f, Pi, 1.4835299f},
    {"straight down", 0.0f, 0.0f, 1.4835299f},
    {"upper corner", 0.7853982f, 2.186276f, 1.4835299f},
    {"lower corner", 3.926991f, 0.9553166f, 1.6f},
    {"vertical edge", 5.497787f, 1.7f, 0.8f},
    {"wide up", 2.5f, 2.9f, 2.2f},
    {"narrow", 1.1f, 1.3f, 0.3f},
};

TEST_F(CubeRenderTest, EveryPixelShowsTheTexelItsDirectionMeets) {
  std::vector<Pixel16> tiles, texels;
  for (const View& v : Views) {
    FillFrame(0xFFFF);  // no tile carries this value: it marks pixels never drawn
    // Two passes with the same view: this one tells which tile each pixel came from, the next one
    // which row (high byte) and column (low byte).
    FillTiles([](int k, int, int) { return static_cast<Pixel16>(k); });
    tiles = Render(v.yaw, v.pitch, v.fov, 0);
    FillTiles([](int, int row, int column) { return static_cast<Pixel16>(row << 8 | column); });
    texels = Render(v.yaw, v.pitch, v.fov, 0);
    int checked = 0;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const size_t i = static_cast<size_t>(y * Width + x);
        ASSERT_NE(tiles[i], 0xFFFF) << v.name << " pixel " << x << "," << y << " not drawn";
        if (x % 5 != 0 || y % 5 != 0) continue;
        const CubePoint expected = CubePointAt(x, y);
        // Next to a tile border rounding may pick the neighbouring tile.
        if (expected.column < 3 || expected.column > 252 || expected.row < 3 || expected.row > 252)
          continue;
        ++checked;
        ASSERT_EQ(tiles[i], expected.tile) << v.name << " pixel " << x << "," << y;
        // Edges start each scanline at their vertex's position, so a pixel may show the
        // texel of a point up to a pixel away: the tolerance follows the texels per pixel.
        const CubePoint right = CubePointAt(x + 1, y), below = CubePointAt(x, y + 1);
        const float columnRate =
            std::fabs(right.column - expected.column) + std::fabs(below.column - expected.column);
        const float rowRate =
            std::fabs(right.row - expected.row) + std::fabs(below.row - expected.row);
        EXPECT_NEAR(texels[i] & 0xFF, expected.column, 1.0f + 1.5f * columnRate)
            << v.name << " " << x << "," << y;
        EXPECT_NEAR(texels[i] >> 8, expected.row, 1.0f + 1.5f * rowRate)
            << v.name << " " << x << "," << y;
      }
    }
    // One pixel in 25 is sampled, 128 * 96 = 12288 in all. The lower limit makes sure that
    // skipping tile borders leaves enough of them to mean something.
    EXPECT_GT(checked, 9000) << v.name;
  }
}

// The 85 degree view is narrower than the 90 degrees a face spans, so no other face may appear,
// and the four tiles meet at the frame's centre.
TEST_F(CubeRenderTest, FrontViewShowsTheFrontTilesAroundTheFaceCentre) {
  FillTiles([](int k, int, int) { return static_cast<Pixel16>(k); });
  const std::vector<Pixel16> frame = Render(0.0f, HalfPi, 1.4835299f, 0);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (std::abs(x - 320) <= 1 || std::abs(y - 240) <= 1) continue;  // the seams
      const int expected = y < 240 ? (x < 320 ? 0 : 1) : (x < 320 ? 3 : 2);
      ASSERT_EQ(frame[static_cast<size_t>(y * Width + x)], expected) << x << "," << y;
    }
  }
}

TEST_F(CubeRenderTest, StraightUpAndDownShowTheCapsWithTheirPictureUpright) {
  FillTiles([](int k, int, int) { return static_cast<Pixel16>(k); });
  const struct {
    float pitch;
    int topLeft, topRight, bottomRight, bottomLeft;
  } cases[] = {{Pi, 16, 17, 18, 19}, {0.0f, 20, 21, 22, 23}};
  for (const auto& c : cases) {
    // One sample well inside each quarter of the frame is enough to reveal a cap that is turned or
    // mirrored.
    const std::vector<Pixel16> frame = Render(0.0f, c.pitch, 1.4835299f, 0);
    EXPECT_EQ(frame[100 * Width + 100], c.topLeft);
    EXPECT_EQ(frame[100 * Width + 540], c.topRight);
    EXPECT_EQ(frame[380 * Width + 540], c.bottomRight);
    EXPECT_EQ(frame[380 * Width + 100], c.bottomLeft);
  }
}

TEST_F(CubeRenderTest, FilteredFrameKeepsSizeAndPositionOfThePicture) {
  const Pixel16 faceColours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0x8410, 0x07FF};
  // All four tiles of a face get one colour, so colour changes occur only at the cube's edges.
  FillTiles([&](int k, int, int) { return faceColours[k / 4]; });
  for (const View& v : Views) {
    const std::vector<Pixel16> plain = Render(v.yaw, v.pitch, v.fov, 0);
    const std::vector<Pixel16> filtered = Render(v.yaw, v.pitch, v.fov, 1);
    int same = 0, uniform = 0;
    for (int y = 1; y + 1 < Height; ++y)
      for (int x = 1; x + 1 < Width; ++x) {
        const Pixel16 centre = plain[static_cast<size_t>(y * Width + x)];
        // Only pixels whose 5 x 5 surroundings have a single colour are compared, because the
        // filter may blend near an edge. A picture drawn at the wrong scale or clearly shifted
        // would still put wrong colours into these areas.
        bool flat = true;
        for (int dy = -2; dy <= 2 && flat; ++dy)
          for (int dx = -2; dx <= 2 && flat; ++dx) {
            const int sx = std::clamp(x + dx, 0, Width - 1), sy = std::clamp(y + dy, 0, Height - 1);
            flat = plain[static_cast<size_t>(sy * Width + sx)] == centre;
          }
        if (!flat) continue;
        ++uniform;
        same += filtered[static_cast<size_t>(y * Width + x)] == centre;
      }
    EXPECT_EQ(same, uniform) << v.name;
    // More than half of the frame must qualify, or the equality above could hold with hardly any
    // pixels compared.
    EXPECT_GT(uniform, Width * Height / 2) << v.name;
  }
}

TEST_F(CubeRenderTest, FilteredFrameIsThePlainDoubleSizeFrameFilteredDown) {
  // A plain frame at 1280 x 960 is the double-size picture of the filtered pass.
  std::unique_ptr<Renderer> large = createOffscreenSoftwareRenderer();
  ASSERT_TRUE(large->Prepare());
  large->SetSize(2 * Width, 2 * Height, 16);
  auto texel = [](int k, int row, int column) {
    // The unsigned factors make the sum wrap instead of overflowing, and the cast keeps the low 16
    // bits. Texels thus vary along rows, columns and tiles, so a wrong sample is unlikely to go
    // unnoticed.
    return static_cast<Pixel16>((k * 2654435761u + row * 40503u + column * 9176u) >> 5);
  };
  FillTiles(texel);
  Pixel16* largeTiles = large->GetCubeTileBuffer();
  std::copy(renderer->GetCubeTileBuffer(),
            renderer->GetCubeTileBuffer() + CubeTileCount * CubeTilePixels, largeTiles);
  large->SetSceneMode(1);
  DownFilter filter;
  std::vector<Pixel16> expected(static_cast<size_t>(Width * Height));
  for (const View& v : Views) {
    large->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
    large->RenderScene(0);
    // The filter takes the size of its result, 640 x 480, and reads a source twice as wide and
    // high.
    filter.Apply(large->GetFramePixels(), Width, Height, expected.data(), Width);
    // Whole frames are compared without tolerance: the filtered pass must match this two-step
    // route bit for bit.
    ASSERT_EQ(Render(v.yaw, v.pitch, v.fov, 1), expected) << v.name;
  }
}

TEST_F(CubeRenderTest, FilterOfAUniformCubeIsExactUpToTheLastRowAndColumn) {
  // Red, green and blue are 11, 21 and 23 here, so a rounding loss or a mix-up between channels
  // changes the value. So does a filter that takes in anything from beyond the last row or column.
  FillTiles([](int, int, int) { return static_cast<Pixel16>(0x5AB7); });
  const std::vector<Pixel16> frame = Render(0.3f, 1.2f, 1.4835299f, 1);
  for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0x5AB7) << i;
}

TEST_F(CubeRenderTest, FilterOtherThanZeroOrOneLeavesTheFrameAsItWas) {
  FillTiles([](int k, int row, int) { return static_cast<Pixel16>(k << 8 | row); });
  const std::vector<Pixel16> before = Render(0.4f, 1.4f, 1.4835299f, 0);
  // Render still sets the new camera, but the frame it copies must be the one drawn before.
  EXPECT_EQ(Render(2.0f, 0.5f, 1.0f, 2), before);
  EXPECT_EQ(Render(2.0f, 0.5f, 1.0f, -1), before);
}

TEST_F(CubeRenderTest, BandThreadsDrawTheFrameOfOneThread) {
  // Texels that differ everywhere, so that a band drawn from the wrong rows shows.
  FillTiles([](int k, int row, int column) {
    return static_cast<Pixel16>((k * 2654435761u + row * 40503u + column * 9176u) >> 7);
  });
  for (int threads : {2, 7}) {
    std::unique_ptr<Renderer> banded = createOffscreenSoftwareRenderer(threads);
    ASSERT_TRUE(banded->Prepare());
    banded->SetSize(Width, Height, 16);
    std::copy(renderer->GetCubeTileBuffer(),
              renderer->GetCubeTileBuffer() + CubeTileCount * CubeTilePixels,
              banded->GetCubeTileBuffer());
    banded->SetSceneMode(1);
    for (int filter : {0, 1})
      for (const View& v : Views) {
        banded->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
        banded->RenderScene(filter);
        const std::vector<Pixel16> frame(banded->GetFramePixels(),
                                         banded->GetFramePixels() + Width * Height);
        // Both filter settings are compared, since the filtered pass must be independent of the
        // thread count too.
        ASSERT_EQ(frame, Render(v.yaw, v.pitch, v.fov, filter))
            << threads << " threads, filter " << filter << ", " << v.name;
      }
  }
}

// Views where the cube's fill rule can leave pixels that no quad covers: wide fields of view
// turned close to the seams between tiles and faces and to the cube's corners.
std::vector<View> ViewsNearSeams(int count) {
  // The fixed seed repeats the same sequence on each run, so the view number in a failure message
  // can be looked up again.
  std::mt19937 random(20261218);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float QuarterPi = 0.7853982f, CornerPitch = 0.9553166f;
  // The horizon crosses the seams between upper and lower tiles. 45 and 135 degrees hit the middle
  // of a side face's lower and upper edges, and CornerPitch, the arc cosine of 1 / sqrt(3), points
  // at a lower corner when the yaw is an odd multiple of 45 degrees.
  const float seamPitches[] = {HalfPi, QuarterPi, 3 * QuarterPi, CornerPitch, Pi - CornerPitch};
  std::vector<View> views;
  for (int i = 0; i < count; ++i) {
    // Multiples of 45 degrees alternate between the middle of a side face, where tiles meet, and a
    // vertical cube edge. The jitter of up to 0.05 either way avoids testing only exact alignment.
    const float yaw = QuarterPi * static_cast<float>(random() % 8) + (unit(random) - 0.5f) * 0.1f;
    const float pitch = seamPitches[random() % 5] + (unit(random) - 0.5f) * 0.1f;
    views.push_back({"near a seam", yaw, pitch, 1.2f + unit(random)});
  }
  return views;
}

TEST_F(CubeRenderTest, FramesDependOnlyOnTheViewAndTheSceneHolesIncluded) {
  FillTiles([](int k, int row, int column) {
    return static_cast<Pixel16>((k * 2654435761u + row * 40503u + column * 9176u) >> 7);
  });
  std::vector<std::unique_ptr<Renderer>> banded;
  for (int threads : {2, 3, 4}) {
    banded.push_back(createOffscreenSoftwareRenderer(threads));
    ASSERT_TRUE(banded.back()->Prepare());
    banded.back()->SetSize(Width, Height, 16);
    std::copy(renderer->GetCubeTileBuffer(),
              renderer->GetCubeTileBuffer() + CubeTileCount * CubeTilePixels,
              banded.back()->GetCubeTileBuffer());
    banded.back()->SetSceneMode(1);
  }
  const std::vector<View> views = ViewsNearSeams(300);
  for (size_t i = 0; i < views.size(); ++i) {
    const View& v = views[i];
    // The following view in the list, with the last one wrapping round to the first, so it differs
    // from the view under test.
    const View& before = views[(i + 1) % views.size()];
    for (int filter : {0, 1}) {
      // The reference starts from a frame filled with the view's number, while the banded
      // renderers start from another picture. A pixel left undrawn would keep these different
      // contents and break the comparison.
      FillFrame(static_cast<Pixel16>(i));
      const std::vector<Pixel16> expected = Render(v.yaw, v.pitch, v.fov, filter);
      for (const std::unique_ptr<Renderer>& other : banded) {
        // Another view first, so that whatever the buffers held before differs.
        other->SetCamera(before.yaw, before.pitch, 0.0f, before.fov);
        other->RenderScene(filter);
        other->SetCamera(v.yaw, v.pitch, 0.0f, v.fov);
        // The second pass draws over its own result, which catches a frame that depends on what
        // the previous pass left behind.
        for (int repeat = 0; repeat < 2; ++repeat) {
          other->RenderScene(filter);
          ASSERT_TRUE(std::equal(expected.begin(), expected.end(), other->GetFramePixels()))
              << "view " << i << " (yaw " << v.yaw << ", pitch " << v.pitch << ", fov " << v.fov
              << "), filter " << filter << ", repeat " << repeat;
        }
      }
    }
  }
}

// Uses no fixture, because the fixture calls Prepare. SetSize alone must still provide a frame
// that can be read, and it must stay zero with either filter.
TEST(CubeRenderWithoutPrepare, DrawsNothingAndDoesNotCrash) {
  std::unique_ptr<Renderer> renderer = createOffscreenSoftwareRenderer();
  renderer->SetSize(Width, Height, 16);
  renderer->SetSceneMode(1);
  renderer->SetCamera(0.0f, HalfPi, 0.0f, 1.4835299f);
  for (int filter : {0, 1}) renderer->RenderScene(filter);
  const Pixel16* frame = renderer->GetFramePixels();
  EXPECT_TRUE(std::all_of(frame, frame + Width * Height, [](Pixel16 p) { return p == 0; }));
}

TEST_F(CubeRenderTest, FlatSceneIsCopiedWhateverTheFilter) {
  Pixel16* flat = renderer->GetFlatImageBuffer();
  // Neighbouring pixels differ by 7 and vertical neighbours by 640 * 7 = 4480, so a shifted copy
  // or a wrong row length shows.
  for (int i = 0; i < Width * Height; ++i) flat[i] = static_cast<Pixel16>(i * 7);
  const std::vector<Pixel16> expected(flat, flat + Width * Height);
  renderer->SetSceneMode(0);
  // Filter 2 is included on purpose: it leaves a cube frame untouched, but the flat image must be
  // copied all the same.
  for (int filter : {0, 1, 2}) {
    FillFrame(0);
    // FillFrame has just cleared the flat image along with the frame, so the pattern is put back.
    // With the frame at zero, a render that copied nothing would fail.
    for (int i = 0; i < Width * Height; ++i) flat[i] = expected[static_cast<size_t>(i)];
    renderer->SetCamera(1.0f, 1.0f, 0.0f, 0.5f);
    renderer->RenderScene(filter);
    const Pixel16* frame = renderer->GetFramePixels();
    EXPECT_EQ(std::vector<Pixel16>(frame, frame + Width * Height), expected) << filter;
  }
}

}  // namespace
