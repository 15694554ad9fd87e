// The zone editor on the headless engine: entering it, dragging shapes with the mouse,
// removing them, saving the warp's zone file and leaving with the backup put back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/zone_editor.h"
#include "engine/zone_file.h"
#include "tests/engine/overlay_support.h"

namespace {

using overlaytest::OverlayTest;
using platform::MessageKind;
using warptest::Degree;

TEST(ZoneEditorDrag, ShapesUnderTwoThirdsOfADegreeAreNotAdded) {
  const float h = warptest::HalfPi;
  const struct {
    const char* name;
    float yaw0, pitch0, yaw1, pitch1;
    bool makesAShape;
  } cases[] = {
      {"half a degree of yaw by ten of pitch", 1, h, 1 + 0.5f * Degree, h + 10 * Degree, false},
      {"ten of yaw by half a degree of pitch", 1, h, 1 + 10 * Degree, h + 0.5f * Degree, false},
      {"both ends equal", 1, h, 1, h, false},
      {"one degree by ten", 1, h, 1 + Degree, h - 10 * Degree, true},
      {"two degrees across north", 359 * Degree, h, Degree, h + 5 * Degree, true},
      {"half a degree across north", 359.9f * Degree, h, 0.4f * Degree, h + 5 * Degree, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zone_editor::MakesAShape(c.yaw0, c.pitch0, c.yaw1, c.pitch1), c.makesAShape);
  }
}

class ZoneEditorTest : public OverlayTest {
 protected:
  // Presses the left button at the cursor at `frame`, moves the mouse by (dx, dy) with the
  // button held and lets go two frames later.
  void drag(uint64_t frame, int dx, int dy) {
    schedulePointer(frame, MessageKind::LButtonDown, 320, 240, platform::MkLButton);
    schedulePointer(frame + 2, MessageKind::MouseMove, 320 + dx, 240 + dy, platform::MkLButton);
    schedulePointer(frame + 4, MessageKind::LButtonUp, 320, 240, 0);
  }
  const std::vector<script::ZoneShape>& shapes() const {
    return engine_->compiledScript().warps().front().shapes;
  }
  std::vector<script::ZoneShape> savedShapes() {
    const std::string bytes = testfiles::readFile(tree_.path("level/first.zon"));
    return zone_file::parseShapes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The shapes of the first warp in the last frame of a run (they live until the script is
  // unloaded at its end).
  std::vector<script::ZoneShape> shapesAtEnd(uint64_t frames) {
    std::vector<script::ZoneShape> last;
    onFrame_ = [&last, this](Engine&) { last = shapes(); };
    runFrames(frames);
    return last;
  }
  int shapeCountAtEnd(uint64_t frames) { return static_cast<int>(shapesAtEnd(frames).size()); }
};

// The replay a developer makes: E opens the editor, a drag draws a shape, S saves it; the
// warp entered again finds it in its zone file.
TEST_F(ZoneEditorTest, ADraggedShapeIsSavedAndFoundWhenTheWarpIsEnteredAgain) {
  loadLevel("[VAR] : clicks = 0\n[TEST] : 0\n[CLIC]\nclicks = clicks + 1\n[END]\n");
  pressKeys({'E'});
  drag(4, 60, -40);
  pressKeys({'S'}, 12);
  float clicks = -1;
  onFrame_ = [&clicks](Engine& engine) { engine.GetVariable("clicks", &clicks); };
  runFrames(16);
  EXPECT_TRUE(engine_->zoneEditorOn());
  const std::vector<script::ZoneShape> saved = savedShapes();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FLOAT_EQ(saved[0].yawA, 0);
  EXPECT_FLOAT_EQ(saved[0].pitchA, warptest::HalfPi);
  EXPECT_GT(saved[0].yawB, 5 * Degree);     // the mouse went right
  EXPECT_GT(saved[0].pitchB, 95 * Degree);  // and up
  EXPECT_EQ(clicks, 0) << "no zone events while the editor is on";
  EXPECT_EQ(countLogged(" Zone file 'first.zon' saved (1 shapes)"), 1);

  ASSERT_TRUE(loadScript(testfiles::readFile(tree_.path("level/script.lst"))));
  const std::vector<script::ZoneShape> loaded = shapesAtEnd(4);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_FLOAT_EQ(loaded[0].yawB, saved[0].yawB);
}

TEST_F(ZoneEditorTest, ATinyDragAddsNothingAndTheRubberBandFollowsTheMouse) {
  loadLevel("");
  pressKeys({'E'});
  drag(4, 2, -50);  // about half a degree across, ten degrees up
  bool bandShown = false;
  onFrame_ = [&bandShown](Engine& engine) {
    bandShown = bandShown || engine.zoneEditorState().rubberBand.shown;
  };
  runFrames(12);
  EXPECT_TRUE(bandShown);
  EXPECT_FALSE(engine_->zoneEditorState().rubberBand.shown);
  EXPECT_TRUE(shapes().empty());
}

TEST_F(ZoneEditorTest, EscapePutsBackTheShapesOfTheLastSave) {
  const struct {
    const char* name;
    std::vector<int> keys;  // after the drag
    int shapesAtEnd;
    bool fileWritten;
  } cases[] = {
      {"Escape right after S keeps the saved shapes", {'S', platform::vk::Escape}, 1, true},
      {"Escape without S drops the new shape", {platform::vk::Escape}, 0, false},
      {"A then Escape brings the saved shape back", {'S', 'A', platform::vk::Escape}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(tree_.path("level/first.zon"));
    loadLevel("");
    pressKeys({'E'});
    drag(4, 60, -40);
    uint64_t frame = 12;
    for (const int key : c.keys) {
      scheduleKeyPress(frame, key);
      frame += 2;
    }
    EXPECT_EQ(shapeCountAtEnd(frame + 2), c.shapesAtEnd);
    EXPECT_FALSE(engine_->zoneEditorOn());
    EXPECT_EQ(std::filesystem::exists(tree_.path("level/first.zon")), c.fileWritten);
  }
}

// The backup belongs to the warp it was taken from: Escape after a switch puts it back there
// and leaves the warp shown alone.
TEST_F(ZoneEditorTest, EscapeAfterAWarpSwitchRestoresTheWarpTheBackupCameFrom) {
  writeLevelFile("first.zon", warptest::zoneFile({{-10, 10, 80, 100}, {20, 30, 80, 100}}));
  writeFlatWarp("second.vr");
  writeLevelFile("second.zon", warptest::zoneFile({{-10, 10, 80, 100}}));
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n[WARP] : second.vr , second.zon\n"));
  pressKeys({'E', 'A'});
  scheduleKeyPress(10, platform::vk::Escape);
  std::vector<size_t> counts;
  int frame = 0, shown = -1;
  onFrame_ = [&](Engine& engine) {
    if (++frame == 7) engine.GotoWarp("second.vr");
    shown = engine.currentWarp();
    counts = {engine.compiledScript().warps()[0].shapes.size(),
              engine.compiledScript().warps()[1].shapes.size()};
  };
  runFrames(14);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(counts, (std::vector<size_t>{2, 1}));
}

// A backup never reaches into the next script: leaving the editor there changes nothing.
TEST_F(ZoneEditorTest, TheBackupDoesNotOutliveItsScript) {
  writeLevelFile("first.zon", warptest::zoneFile({{-10, 10, 80, 100}, {20, 30, 80, 100}}));
  loadLevel("");
  pressKeys({'E'});
  runFrames(6);
  ASSERT_TRUE(engine_->zoneEditorOn());
  std::filesystem::remove(tree_.path("level/first.zon"));
  loadLevel("");
  pressKeys({platform::vk::Escape});
  EXPECT_EQ(shapeCountAtEnd(6), 0);
  EXPECT_FALSE(engine_->zoneEditorOn());
}

// D removes the last shape under the cursor, F the first, A all of them.
TEST_F(ZoneEditorTest, DFAndARemoveShapes) {
  const struct {
    const char* name;
    int key;
    std::vector<float> yawsLeft;  // yaw A of each shape left, degrees
  } cases[] = {
      {"D", 'D', {-10, 20, -5}},
      {"F", 'F', {20, -5, -2}},
      {"A", 'A', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeLevelFile(
        "first.zon",
        warptest::zoneFile(
            {{-10, 10, 80, 100}, {20, 30, 80, 100}, {-5, 5, 80, 100}, {-2, 2, 80, 100}}));
    loadLevel("");
    pressKeys({'E', c.key});
    std::vector<float> left;
    onFrame_ = [&left, this](Engine&) {
      left.clear();
      for (const auto& shape : shapes()) left.push_back(std::round(shape.yawA / Degree));
    };
    runFrames(8);
    EXPECT_EQ(left, c.yawsLeft);
  }
}

TEST_F(ZoneEditorTest, ASaveThatCannotBeWrittenIsLogged) {
  tree_.write("level/locked.zon/inside", "a directory where the zone file should be");
  ASSERT_TRUE(loadScript("[WARP] : first.vr , locked.zon\n"));
  pressKeys({'E', 'S'});
  runFrames(8);
  EXPECT_EQ(countLogged("!!Unable to create the zone file 'locked.zon'"), 1);
}

// The editor draws every shape with its number, the one under the cursor in red, and the
// marker at the cursor; the key help names the editor's keys.
TEST_F(ZoneEditorTest, TheEditorFrameMatchesTheReferencePicture) {
  writeLevelFile("first.zon",
                 warptest::zoneFile({{-10, 10, 80, 100}, {20, 35, 70, 95}, {300, 330, 95, 110}}));
  loadLevel("");
  pressKeys({'E'});
  runFrames(6);
  EXPECT_EQ(textAt(5, 480 - 64),
            ">Editor< [ESC].Main [V].Verb Mode [D/F].Del 1 zone [A].Del all zones [S].Save");
  expectReferencePicture(frames_.back(), "zone_editor.png");
}

}  // namespace
