// Hot-spot zones on the headless engine: the hit test, shape loading, the OUT, IN and click
// passes with their modes and the button mask, the sprite-zone pass, FireZoneEvent.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/engine/warp_test_support.h"

namespace {

using platform::MessageKind;
using warptest::Degree;

script::ZoneShape shapeInDegrees(float yawA, float yawB, float pitchA, float pitchB) {
  script::ZoneShape shape;
  shape.yawA = yawA * Degree;
  shape.yawB = yawB * Degree;
  shape.pitchA = pitchA * Degree;
  shape.pitchB = pitchB * Degree;
  return shape;
}

TEST(HitTest, ShapesAreAngularRectanglesWithInclusiveBoundsTheShortWayRound) {
  // Edges given exactly as a zone file stores them (radians).
  const float north = 6.11f, east = 0.17f;  // 350 and 10 degrees, across north
  struct Case {
    const char* what;
    script::ZoneShape shape;
    float yaw, pitch;  // radians
    bool hit;
  } cases[] = {
      {"inside across north, east of it", {0, 0, 0, north, east, 1.4f, 1.7f}, 0.1f, 1.5f, true},
      {"inside across north, west of it", {0, 0, 0, east, north, 1.4f, 1.7f}, 6.2f, 1.5f, true},
      {"the far side is not in it", {0, 0, 0, north, east, 1.4f, 1.7f}, 3.14f, 1.5f, false},
      {"the yaw edge itself", {0, 0, 0, north, east, 1.4f, 1.7f}, east, 1.5f, true},
      {"the other yaw edge", {0, 0, 0, north, east, 1.4f, 1.7f}, north, 1.5f, true},
      {"the pitch edges", {0, 0, 0, 1.0f, 2.0f, 1.25f, 1.5f}, 1.5f, 1.25f, true},
      {"the top pitch edge", {0, 0, 0, 1.0f, 2.0f, 1.25f, 1.5f}, 1.5f, 1.5f, true},
      {"just past the pitch edge", {0, 0, 0, 1.0f, 2.0f, 1.25f, 1.5f}, 1.5f, 1.5001f, false},
      {"edges in either order", {0, 0, 0, 2.0f, 1.0f, 1.5f, 1.25f}, 1.5f, 1.3f, true},
      {"a yaw beyond a turn is tried one turn on",
       {0, 0, 0, 6.0f, 6.5f, 1.0f, 2.0f},
       0.1f,
       1.5f,
       true},
      {"the corner", shapeInDegrees(100, 120, 80, 100), 100 * Degree, 80 * Degree, true},
      {"outside in yaw only", shapeInDegrees(100, 120, 80, 100), 121 * Degree, 90 * Degree, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Engine::hitTest(c.shape, c.yaw, c.pitch), c.hit) << c.what;
  }
}

class ZonesTest : public WarpEngineTest {
 protected:
  // The cursor rests at yaw 0, pitch 90 degrees on the flat warp first.vr, in the free mode
  // (nothing moves it but the view).
  void SetUp() override {
    WarpEngineTest::SetUp();
    engine_->SetCursorMode(0);
  }
  // Runs `zones` (the zone declarations of first.vr) over `shapes` for `frames` frames.
  void run(const std::vector<std::array<float, 4>>& shapes, const std::string& zones,
           uint64_t frames = 6, const std::string& more = "") {
    writeLevelFile("first.zon", warptest::zoneFile(shapes));
    ASSERT_TRUE(loadScript("[VAR] : n = 0\n[WARP] : first.vr , first.zon\n" + zones + more));
    runFrames(frames);
  }
  void clickAt(uint64_t frame, unsigned buttons = platform::MkLButton) {
    const MessageKind down =
        buttons == platform::MkRButton ? MessageKind::RButtonDown : MessageKind::LButtonDown;
    schedulePointer(frame, down, 320, 240, buttons);
  }
};

// Two shapes under the cursor, one away from it.
const std::vector<std::array<float, 4>> overlapping = {
    {350, 10, 80, 100}, {0, 20, 85, 95}, {100, 120, 80, 100}};

const char* twoClicks =
    "[TEST] : 0\n[CLIC]\nREC(clic0)\n"
    "[TEST] : 1\n[CLIC]\nREC(clic1)\n"
    "[TEST] : 2\n[CLIC]\nREC(clic2)\n";

TEST_F(ZonesTest, ClicksReachTheShapesUnderTheCursorInShapeOrder) {
  struct Case {
    const char* what;
    const char* zones;
    int clickMode;
    uint16_t mask;
    unsigned buttons;
    std::vector<std::string> expected;
  } cases[] = {
      {"every hit zone", twoClicks, 1, 3, platform::MkLButton, {"clic0", "clic1"}},
      {"only the first in click mode 0", twoClicks, 0, 3, platform::MkLButton, {"clic0"}},
      {"a block that stops ends the pass",
       "[TEST] : 0\n[CLIC]\nREC(clic0)\nBREAK\n[TEST] : 1\n[CLIC]\nREC(clic1)\n",
       1,
       3,
       platform::MkLButton,
       {"clic0"}},
      {"a zone without blocks runs its whole body",
       "[TEST] : 1\nREC(body1)\n",
       1,
       3,
       platform::MkLButton,
       {"body1"}},
      {"an IN-only zone ignores the click",
       "[TEST] : 0\n[IN]\nREC(in0)\n[TEST] : 1\n[CLIC]\nREC(clic1)\n",
       1,
       3,
       platform::MkLButton,
       {"in0", "clic1"}},
      {"an IN-only zone is the first zone in click mode 0",
       "[TEST] : 0\n[IN]\nREC(in0)\n[TEST] : 1\n[CLIC]\nREC(clic1)\n",
       0,
       3,
       platform::MkLButton,
       {"in0"}},
      {"the right button with the mask 3",
       twoClicks,
       1,
       3,
       platform::MkRButton,
       {"clic0", "clic1"}},
      {"the right button with the mask 1", twoClicks, 1, 1, platform::MkRButton, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    warptest::recorded.clear();
    engine_->SetZonesClickMode(c.clickMode);
    engine_->SetMouseButtonMask(c.mask);
    clickAt(2, c.buttons);  // held for two iterations: one click
    schedulePointer(
        4, c.buttons == platform::MkRButton ? MessageKind::RButtonUp : MessageKind::LButtonUp, 320,
        240, 0);
    run(overlapping, c.zones);
    EXPECT_EQ(warptest::recorded, c.expected);
  }
}

TEST_F(ZonesTest, AClickShorterThanAFrameStillClicks) {
  // Pressed and released between two frames (a touchpad tap): the press is kept until the
  // zone pass of one frame has seen it.
  clickAt(2);
  schedulePointer(2, MessageKind::LButtonUp, 320, 240, 0);
  std::vector<int> buttons;
  onFrame_ = [&buttons](Engine& engine) { buttons.push_back(engine.mouseButtons()); };
  run(overlapping, twoClicks, 5);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"clic0", "clic1"}));
  EXPECT_EQ(buttons, (std::vector<int>{0, 0, 1, 0, 0}));
}

TEST_F(ZonesTest, TheZonePassSeesTheCursorFromBeforeTheInputStepOfItsIteration) {
  // A move that takes the static cursor from shape 0 to the right edge of the screen, and a
  // click, both taken by the same pump: the click lands where the cursor was.
  engine_->SetCursorMode(1);
  schedulePointer(2, MessageKind::MouseMove, 520, 240, 0);
  clickAt(2);
  schedulePointer(3, MessageKind::LButtonUp, 320, 240, 0);
  std::vector<int> cursorOnShape;
  onFrame_ = [&cursorOnShape](Engine& engine) {
    float yaw = 0, pitch = 0;
    engine.getCursorDirection(&yaw, &pitch);
    cursorOnShape.push_back(std::fabs(std::remainder(yaw, warptest::TwoPi)) < 10 * Degree);
  };
  run({{350, 10, 80, 100}}, "[TEST] : 0\n[CLIC]\nREC(clic0)\n[OUT]\nREC(out0)\n", 5);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"clic0", "out0"}));
  EXPECT_EQ(cursorOnShape, (std::vector<int>{1, 1, 1, 0, 0}));
}

TEST_F(ZonesTest, AClickIsUsedUpByAShapeWithoutAZoneOrWithAnInOnlyZone) {
  struct Case {
    const char* zones;
    std::vector<std::string> recorded;
  } cases[] = {
      {"[TEST] : 5\n[CLIC]\nREC(clic5)\n", {}},   // shape 0 has no zone
      {"[TEST] : 0\n[IN]\nREC(in0)\n", {"in0"}},  // entered, never clicked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zones);
    warptest::recorded.clear();
    std::vector<int> buttons;
    onFrame_ = [&buttons](Engine& engine) { buttons.push_back(engine.mouseButtons()); };
    clickAt(2);
    schedulePointer(4, MessageKind::LButtonUp, 320, 240, 0);
    run({{350, 10, 80, 100}}, c.zones, 5);
    // Still held, but the pass cleared the button after the first frame with it down.
    EXPECT_EQ(buttons, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(warptest::recorded, c.recorded);
  }
}

TEST_F(ZonesTest, AWarpSwitchInAnOutBlockEndsTheWholePass) {
  writeFlatWarp("second.vr");
  int frame = 0;
  onFrame_ = [&frame](Engine& engine) {
    if (frame++ == 2) engine.SetViewYaw(110 * Degree);  // off shape 0, onto shape 2
  };
  run(overlapping,
      "[TEST] : 0\n[OUT]\nREC(out0)\nGOTO_WARP(second.vr)\n"
      "[TEST] : 1\n[OUT]\nREC(out1)\n[TEST] : 2\n[IN]\nREC(in2)\n",
      5, "[WARP] : second.vr , second.zon\n[TEST] : -1\nREC(second)\n");
  // Neither the other OUT block nor the IN block of the warp that was left runs.
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"out0", "second"}));
}

TEST_F(ZonesTest, AClickAwayFromEveryShapeIsNotUsedUp) {
  clickAt(2);
  int buttons = -1;
  onFrame_ = [&buttons](Engine& engine) { buttons = engine.mouseButtons(); };
  run({{100, 120, 80, 100}}, "[TEST] : 0\n[CLIC]\nREC(clic0)\n", 5);
  EXPECT_EQ(buttons, 1);
  EXPECT_TRUE(warptest::recorded.empty());
}

TEST_F(ZonesTest, AWarpSwitchInAClickBlockEndsThePass) {
  writeFlatWarp("second.vr");
  clickAt(2);
  run(overlapping,
      "[TEST] : 0\n[CLIC]\nREC(clic0)\nGOTO_WARP(second.vr)\nREC(after goto)\n"
      "[TEST] : 1\n[CLIC]\nREC(clic1)\n",
      5, "[WARP] : second.vr , second.zon\n[TEST] : -1\nREC(second)\n");
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"clic0", "second"}));
}

TEST_F(ZonesTest, TheCursorEnteringAndLeavingShapesRunsOutThenInBlocks) {
  // Frame by frame the cursor goes: on shapes 0 and 1 (from the entry), onto shape 2 only,
  // then off every shape.
  int frame = 0;
  onFrame_ = [&frame](Engine& engine) {
    static const float yaws[] = {0, 0, 110, 110, 200, 200};
    if (frame < 6) engine.SetViewYaw(yaws[frame++] * Degree);
  };
  run(overlapping,
      "[TEST] : 0\n[IN]\nREC(in0)\n[OUT]\nREC(out0)\n"
      "[TEST] : 1\n[IN]\nREC(in1)\nBREAK\n[OUT]\nREC(out1)\n"
      "[TEST] : 2\n[IN]\nREC(in2)\n[OUT]\nREC(out2)\n",
      7);
  // The IN pass stops at the block that stops (in1 ends it before shape 2 would run).
  EXPECT_EQ(warptest::recorded,
            (std::vector<std::string>{"in0", "in1", "out0", "out1", "in2", "out2"}));
}

TEST_F(ZonesTest, AShapeUnderTheCursorWhenTheWarpIsEnteredGetsAnInEventAndTheOverZoneFlag) {
  // Seen at the start of the next frame, before the cursor's picture is chosen from it.
  static Engine* engine;
  static bool overZone;
  engine = engine_.get();
  overZone = false;
  engine_->SetFrameCallback([](EngineInterface*) {
    overZone = overZone || engine->overZone();
    return 0;
  });
  run({{350, 10, 80, 100}}, "[TEST] : 0\n[IN]\nREC(in0)\n", 3);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"in0"}));
  EXPECT_TRUE(overZone);
}

TEST_F(ZonesTest, MissingEmptyAndShortZoneFilesLeaveTheWarpWithoutShapes) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    int shapes;
  } cases[] = {
      {"missing", "", 0},
      {"shorter than a record", std::string(15, '\0'), 0},
      {"extra bytes are ignored", warptest::zoneFile({{1, 2, 3, 4}, {5, 6, 7, 8}}) + "xyz", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tree_.path("level/first.zon"));
    if (!c.bytes.empty()) writeLevelFile("first.zon", c.bytes);
    ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
    logged_.clear();
    engine_->GotoWarp("first.vr");
    const auto& shapes = engine_->compiledScript().warps()[0].shapes;
    ASSERT_EQ(static_cast<int>(shapes.size()), c.shapes);
    if (c.shapes == 2) {
      EXPECT_FLOAT_EQ(shapes[1].yawA, 5 * Degree);
      EXPECT_FLOAT_EQ(shapes[1].pitchB, 8 * Degree);
    }
    EXPECT_EQ(logged_, (std::vector<std::string>{" first.vr loaded"}));
  }
}

TEST_F(ZonesTest, FireZoneEventRunsTheBlocksOfTheFirstMatchingZone) {
  writeLevelFile("first.zon", "");
  ASSERT_TRUE(
      loadScript("[WARP] : first.vr , first.zon\n"
                 "[TEST] : 3\n[OUT]\nREC(out3)\n"
                 "[TEST] : 3\n[IN]\nREC(in3)\nBREAK\n"
                 "[TEST] : 4\nREC(body4)\nBREAK\n"));
  EXPECT_EQ(engine_->FireZoneEvent(3, 0), 0);  // no current warp
  engine_->GotoWarp("first.vr");
  struct Case {
    int zone, event, result;
    std::vector<std::string> recorded;
  } cases[] = {
      {3, 0, 1, {"in3"}}, {3, 1, 0, {"out3"}}, {4, 2, 1, {"body4"}},
      {4, 0, 0, {}},      {4, 7, 0, {}},       {9, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zone) + " " + std::to_string(c.event));
    warptest::recorded.clear();
    EXPECT_EQ(engine_->FireZoneEvent(c.zone, c.event), c.result);
    EXPECT_EQ(warptest::recorded, c.recorded);
  }
}

// ---- Sprite zones --------------------------------------------------------------------

class SpriteZonesTest : public ZonesTest {
 protected:
  void TearDown() override {
    for (int layer : {5, 7}) engine_->renderer()->SetWarpLayerImage(layer, nullptr);
    if (picture_.frames) engine_->renderer()->FreeImage(&picture_);
  }
  // Shows a 64 x 64 picture on warp layer `layer` at the view's centre.
  void showPicture(Engine& engine, int layer) {
    Renderer& renderer = *engine.renderer();
    if (!picture_.frames) {
      picture_.width = picture_.height = 64;
      picture_.frameCount = 1;
      picture_.frames = std::make_unique<ImageFrame[]>(1);
      const std::vector<uint16_t> pixels(64 * 64, 0xFFFF);
      ASSERT_TRUE(renderer.SetImageFrame(&picture_, 0, pixels.data(), 64, 64, 16));
    }
    renderer.SetWarpLayerImage(layer, &picture_);
    renderer.SetWarpLayerPosition(layer, 0, warptest::HalfPi);
  }
  Image picture_;
};

TEST_F(SpriteZonesTest, WarpLayersUnderTheCursorRunTheirSpriteZones) {
  // Channel 4 is warp layer 5; channel 6 has no zone but a picture.
  int frame = 0;
  onFrame_ = [this, &frame](Engine& engine) {
    if (frame == 0) {
      showPicture(engine, 5);
      showPicture(engine, 7);
    }
    if (frame == 3) engine.SetViewYaw(90 * Degree);  // the cursor turns away
    ++frame;
  };
  clickAt(2);
  run({}, "[STEST] : 4\n[IN]\nREC(in4)\n[OUT]\nREC(out4)\n[CLIC]\nREC(clic4)\n", 6);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"in4", "clic4", "out4"}));
  EXPECT_EQ(engine_->spriteZoneStates()[4].hit, 0);
}

}  // namespace
