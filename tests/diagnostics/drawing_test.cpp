// Diagnostic drawing: the glyph table, 8 x 8 text, camera lines, zone boxes and the editor's
// marker, drawn into frames whose rows are padded so that a write past the frame shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "render/glyph_table.h"
#include "render/software/diagnostic_drawing.h"
#include "render/software/software_renderer.h"

namespace {

constexpr Pixel16 Paper = 0x1234, Ink = 0xFFFF, Back = 0x00FF, Guard = 0xBEEF;
constexpr int Padding = 8;  // guard pixels at the end of every row

// A width x height frame filled with Paper, each row followed by Padding guard pixels.
struct PaddedFrame {
  PaddedFrame(int width, int height)
      : width(width), height(height), pixels(static_cast<size_t>((width + Padding) * height)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width + Padding; ++x) at(x, y) = x < width ? Paper : Guard;
  }
  Pixel16& at(int x, int y) { return pixels[static_cast<size_t>(y * (width + Padding) + x)]; }
  software::FrameSurface surface() { return {pixels.data(), width, height, width + Padding}; }
  bool guardsIntact() {
    for (int y = 0; y < height; ++y)
      for (int x = width; x < width + Padding; ++x)
        if (at(x, y) != Guard) return false;
    return true;
  }
  int count(Pixel16 colour) {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == colour;
    return n;
  }
  int width, height;
  std::vector<Pixel16> pixels;
};

TEST(GlyphTable, TheGivenExamplesAreExact) {
  const struct {
    char code;
    GlyphRows rows;
  } examples[] = {
      {'A', {0x38, 0x44, 0x44, 0x44, 0x7C, 0x44, 0x44, 0x00}},
      {'0', {0x38, 0x44, 0x4C, 0x54, 0x64, 0x44, 0x38, 0x00}},
      {'a', {0x00, 0x00, 0x38, 0x04, 0x3C, 0x44, 0x3C, 0x00}},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(std::string("glyph of '") + example.code + "'");
    EXPECT_EQ(GlyphFor(static_cast<unsigned char>(example.code)), example.rows);
    EXPECT_EQ(GlyphTable[static_cast<size_t>(example.code) + 1], example.rows);
  }
}

TEST(GlyphTable, BlankCodesAndTheCellLayout) {
  const GlyphRows blank{};
  EXPECT_EQ(GlyphTable[0], blank);
  EXPECT_EQ(GlyphFor(0), blank);
  EXPECT_EQ(GlyphFor(' '), blank);
  EXPECT_EQ(GlyphFor(255), GlyphTable[0]);  // 255 wraps to the blank entry
  for (int entry = 0; entry < GlyphCells; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const GlyphRows& rows = GlyphTable[static_cast<size_t>(entry)];
    for (int row = 0; row < 7; ++row) EXPECT_EQ(rows[static_cast<size_t>(row)] & 0x83, 0);
    EXPECT_EQ(rows[7], 0);
  }
}

TEST(GlyphTable, EveryPrintableCharacterHasAGlyphOfItsOwn) {
  std::set<GlyphRows> seen;
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const GlyphRows& rows = GlyphFor(static_cast<unsigned char>(code));
    EXPECT_NE(rows, GlyphRows{});
    EXPECT_TRUE(seen.insert(rows).second) << "looks like another character";
  }
  for (int code = 161; code <= 254; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    EXPECT_NE(GlyphFor(static_cast<unsigned char>(code)), GlyphRows{});
  }
}

// The last place a text may start is 8 pixels from the right and bottom edges.
TEST(DrawText, StartsOnlyWhereTheFirstCellFits) {
  const struct {
    const char* name;
    int x, y;
    bool drawn;
  } cases[] = {
      {"width - 8", 32, 0, true},          {"width - 7", 33, 0, false},
      {"height - 8", 0, 16, true},         {"height - 7", 0, 17, false},
      {"left of the frame", -1, 0, false}, {"above the frame", 0, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaddedFrame frame(40, 24);
    software::DrawText(frame.surface(), c.x, c.y, "A", Ink, true, Back);
    EXPECT_EQ(frame.count(Paper) != 40 * 24, c.drawn);
    EXPECT_TRUE(frame.guardsIntact());
  }
}

TEST(DrawText, SetBitsTakeTheColourClearBitsTheBackOnlyWhenOpaque) {
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    PaddedFrame frame(16, 8);
    software::DrawText(frame.surface(), 0, 0, "0a", Ink, opaque, Back);
    for (int cell = 0; cell < 2; ++cell) {
      const GlyphRows& glyph = GlyphFor(cell == 0 ? '0' : 'a');
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          const bool set = glyph[static_cast<size_t>(y)] & (0x80 >> x);
          EXPECT_EQ(frame.at(cell * 8 + x, y), set ? Ink : (opaque ? Back : Paper))
              << "cell " << cell << " pixel " << x << "," << y;
        }
    }
  }
}

TEST(DrawText, ATextRunningPastTheRightEdgeIsCutThere) {
  PaddedFrame frame(20, 8);
  software::DrawText(frame.surface(), 8, 0, "WWWW", Ink, true, Back);
  EXPECT_TRUE(frame.guardsIntact());
  EXPECT_EQ(frame.at(7, 0), Paper);
  // The second cell is cut after four of its columns.
  EXPECT_EQ(frame.at(16, 0), Back);  // column 0 of a cell is always clear
  EXPECT_EQ(frame.at(17, 0), Ink);   // the W's left stroke
}

TEST(DrawCameraLine, NothingBehindTheNearPlaneOrOfZeroLength) {
  Viewport viewport;
  viewport.right = viewport.width = 64;
  viewport.bottom = viewport.height = 48;
  viewport.centreX = viewport.halfWidth = 32;
  viewport.centreY = viewport.halfHeight = 24;
  const struct {
    const char* name;
    Vec3 first, second;
    int pixels;
  } cases[] = {
      {"both behind the near plane", {0, 0, 0.5f}, {0.5f, 0, 0.9f}, 0},
      {"zero length", {0.25f, 0.25f, 2}, {0.25f, 0.25f, 2}, 0},
      {"horizontal, the second end not written", {0, 0, 1}, {0.25f, 0, 1}, 8},
      {"first end behind the camera, cut at the near plane", {0, 0, -1}, {0, 0.5f, 3}, 2},
      {"across the whole frame, clipped", {-4, 0.1f, 1}, {4, 0.1f, 1}, 63},
      {"outside past a corner", {-3, 0, 1}, {0, 3, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaddedFrame frame(64, 48);
    software::DrawCameraLine(frame.surface(), viewport, c.first, c.second, Ink);
    EXPECT_EQ(frame.count(Ink), c.pixels);
    EXPECT_TRUE(frame.guardsIntact());
  }
}

TEST(DrawCameraLine, TheWalkStepsAlongTheLongerAxis) {
  Viewport viewport;
  viewport.right = viewport.width = 64;
  viewport.bottom = viewport.height = 48;
  viewport.centreX = viewport.halfWidth = 32;
  viewport.centreY = viewport.halfHeight = 24;
  PaddedFrame frame(64, 48);
  // From (32, 24) to (36, 16): eight pixels going up, x stepping every other one.
  software::DrawCameraLine(frame.surface(), viewport, {0, 0, 1}, {0.125f, 1.0f / 3, 1}, Ink);
  EXPECT_EQ(frame.count(Ink), 8);
  EXPECT_EQ(frame.at(32, 24), Ink);
  EXPECT_EQ(frame.at(36, 17), Ink);
  EXPECT_EQ(frame.at(36, 16), Paper);
}

// The marker's rows: (first column relative to x, then its pixels, 'b' black, 'w' white).
const struct {
  int row;
  const char* pixels;
} MarkerRows[] = {
    {-4, "...bbb"},   {-3, "...bwb"},   {-2, "...bwb"},   {-1, "...bwb"},
    {0, "bbbbwbbbb"}, {1, "bwwwwwwwb"}, {2, "bbbbwbbbb"}, {3, "...bwb"},
    {4, "...bwb"},    {5, "...bwb"},    {6, "...bbb"},
};

void ExpectMarkerAt(PaddedFrame& frame, int x, int y) {
  for (const auto& row : MarkerRows) {
    for (int i = 0; row.pixels[i] != '\0'; ++i) {
      if (row.pixels[i] == '.') continue;
      const Pixel16 expected = row.pixels[i] == 'w' ? 0xFFFF : 0x0000;
      EXPECT_EQ(frame.at(x - 5 + i, y + row.row), expected)
          << "column " << x - 5 + i << " row " << y + row.row;
    }
  }
}

TEST(DrawAngleMarker, IsClampedInsideTheFrameAtEveryEdge) {
  const struct {
    const char* name;
    int x, y, expectedX, expectedY;
  } cases[] = {
      {"inside", 30, 20, 30, 20},  {"left edge", -50, 20, 5, 20},   {"right edge", 500, 20, 60, 20},
      {"top edge", 30, -9, 30, 4}, {"bottom edge", 30, 99, 30, 41}, {"top left corner", 0, 0, 5, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaddedFrame frame(64, 48);
    software::DrawAngleMarker(frame.surface(), c.x, c.y);
    ExpectMarkerAt(frame, c.expectedX, c.expectedY);
    EXPECT_EQ(frame.count(0xFFFF) + frame.count(0x0000), 15 + 36);
    EXPECT_TRUE(frame.guardsIntact());
  }
}

class RendererDrawing : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(renderer_->Prepare());
    renderer_->SetSize(640, 480, 16);
    renderer_->SetSceneMode(1);
    renderer_->SetCamera(0, HalfPi, 0, 1.4835299f);  // looking north at the horizon
    Pixel16* frame = renderer_->GetFramePixels();
    std::fill(frame, frame + 640 * 480, Paper);
  }
  Pixel16 pixel(int x, int y) { return renderer_->GetFramePixels()[y * 640 + x]; }
  static constexpr float HalfPi = 1.5707964f;
  std::unique_ptr<Renderer> renderer_ = createOffscreenSoftwareRenderer(1);
};

// The box from 6.1 to 0.2 is the narrow one across north: its number sits at 6.1, the upper
// left corner, not at 0.2 as for the wide box the other way round.
TEST_F(RendererDrawing, AZoneBoxAcrossNorthGoesTheShortWay) {
  renderer_->DrawZoneBox(7, 6.1f, 1.4f, 0.2f, 1.7f, Back);
  int leftX, leftY, rightX, rightY;
  float depth;
  ASSERT_TRUE(renderer_->ProjectAngles(6.1f, 1.7f, leftX, leftY, depth));
  ASSERT_TRUE(renderer_->ProjectAngles(0.2f, 1.7f, rightX, rightY, depth));
  ASSERT_LT(leftX, 320);
  const GlyphRows& seven = GlyphFor('7');
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(pixel(leftX + x, leftY + y),
                (seven[static_cast<size_t>(y)] & (0x80 >> x)) ? Ink : Back);
  EXPECT_NE(pixel(rightX + 2, rightY), Ink);
  // The top edge runs between the two upper corners.
  int topEdge = 0;
  for (int y = std::min(leftY, rightY) - 1; y <= std::max(leftY, rightY) + 1; ++y)
    topEdge += pixel(320, y) == Back;
  EXPECT_EQ(topEdge, 1);
}

TEST_F(RendererDrawing, TextAtADirectionBehindTheCameraIsNotDrawn) {
  renderer_->DrawTextAtAngles(3.1415927f, HalfPi, "behind", Ink, true, Back);
  const Pixel16* frame = renderer_->GetFramePixels();
  EXPECT_EQ(std::count(frame, frame + 640 * 480, Paper), 640 * 480);
  renderer_->DrawTextAtAngles(0, HalfPi, "ahead", Ink, true, Back);
  EXPECT_EQ(pixel(320, 240), Back);
}

// A marker for a direction behind the camera goes to the edge on that side.
TEST_F(RendererDrawing, TheMarkerOfADirectionBehindGoesToThatSide) {
  renderer_->DrawAngleMarker(3.1415927f + 0.3f, HalfPi);  // behind, to the left
  EXPECT_EQ(pixel(4, 241), 0xFFFF);  // the centre of a marker clamped to the left edge
}

}  // namespace
