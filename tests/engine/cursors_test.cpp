// Cursor pictures: the slots and their hot spots, the picture chosen over a zone, and what
// the player sees where the cursor is in each cursor mode.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {

using namespace spritetest;

class CursorTest : public SpriteLevelTest {
 protected:
  void SetUp() override {
    SpriteLevelTest::SetUp();
    levelFile("red.cur", solidTga(9, 9, {255, 0, 0}));
    levelFile("green.cur", solidTga(9, 9, {0, 255, 0}));
    levelFile("blue.tga", solidTga(9, 9, {0, 0, 255}));
    levelFile("short.cur", solidTga(9, 9, {0, 255, 0}).substr(0, 40));  // pixels missing
  }
  // A zone file whose one shape holds the direction straight ahead (the cursor's at start).
  void zoneAhead() { levelFile("first.zon", zoneFile({{6.1f, 0.2f, 1.4f, 1.75f}})); }
  void zoneAside() { levelFile("first.zon", zoneFile({{2.0f, 2.5f, 1.4f, 1.75f}})); }
};

TEST_F(CursorTest, OverAZoneTheOverZonePictureIsShownWhenItHasOne) {
  struct Case {
    const char* what;
    bool zoneAhead;
    std::string lines;
    int shownSlot;
    uint16_t centre;
  };
  const std::vector<Case> cases = {
      {"over a zone", true, "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(1, green.cur)\n", 1, Green},
      {"beside the zone", false, "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(1, green.cur)\n", 0, Red},
      {"over a zone without its picture", true, "CURSOR_LOAD(0, red.cur)\n", 0, Red},
      {"other slots chosen", true,
       "CURSOR_LOAD(4, red.cur)\nCURSOR_LOAD(9, blue.tga)\nCURSOR_SET(0, 4)\nCURSOR_SET(1, 9)\n", 9,
       Blue},
      {"over a zone with an unreadable over-zone picture", true,
       "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(1, short.cur)\n", 0, Red},
      // A warp sprite is a hot spot too.
      {"over a warp sprite", false,
       "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(1, green.cur)\n"
       "SPRITE_LOAD(s, blue.tga)\nSPRITE_WARP(0, s, 0, 90)\n",
       1, Green},
      {"the over-zone picture closed", true,
       "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(1, green.cur)\nCURSOR_CLOSE(1)\n", 0, Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.zoneAhead ? zoneAhead() : zoneAside();
    // The zone pass after frame 1 finds the cursor over the shape; frame 2 shows it.
    run("CURSOR_SET(0, 0)\nCURSOR_SET(1, 1)\n" + c.lines, 3);
    EXPECT_EQ(engine_->shownCursor(), c.shownSlot);
    EXPECT_EQ(pixel(320, 240), c.centre);
    EXPECT_EQ(pixel(316, 236), c.centre);  // the 9 x 9 picture around its centre hot spot
    EXPECT_NE(pixel(315, 240), c.centre);
  }
}

TEST_F(CursorTest, TheHotSpotIsThePointOfThePictureAtTheCursor) {
  run("CURSOR_LOAD(0, red.cur, 0, 0)\n", 2);
  EXPECT_EQ(pixel(320, 240), Red);
  EXPECT_EQ(pixel(328, 248), Red);
  EXPECT_NE(pixel(319, 240), Red);
  EXPECT_NE(pixel(320, 239), Red);

  run("CURSOR_LOAD(0, red.cur)\n", 2, [&](int frame) {
    if (frame == 1) engine_->SetCursorHotSpot(0, 8, 8);
  });
  EXPECT_EQ(pixel(312, 232), Red);
  EXPECT_EQ(pixel(320, 240), Red);
  EXPECT_NE(pixel(321, 240), Red);
}

TEST_F(CursorTest, SlotsOutsideTheTableAndMissingFilesLeaveNoPicture) {
  ASSERT_TRUE(loadScript("[VAR] : A = 1\n"));
  logged_.clear();
  EXPECT_EQ(engine_->LoadCursorImage(64, "red.cur"), 0);
  EXPECT_EQ(engine_->LoadCursorImage(-1, "red.cur"), 0);
  EXPECT_TRUE(logged_.empty());
  EXPECT_EQ(engine_->LoadCursorImage(3, "none.cur"), 0);
  EXPECT_EQ(logged_, std::vector<std::string>{" Cursor image not found ('none.cur')"});
  EXPECT_EQ(engine_->LoadCursorImage(3, "red.cur"), 1);
  ASSERT_NE(engine_->cursorImage(3), nullptr);
  EXPECT_EQ(engine_->cursorImage(3)->width, 9);
  engine_->CloseCursorImage(3);
  engine_->CloseCursorImage(64);
  EXPECT_EQ(engine_->cursorImage(3), nullptr);
}

// Where the cursor is, the player sees its picture; without one (the slot is empty, as it is
// when the engine starts) nothing is drawn, which is how games hide the cursor. With the
// system pointer (mode 0) no picture is drawn. (A flat picture allows only modes 0 and 1,
// hence the cube panorama.)
TEST_F(CursorTest, EveryCursorModeShowsWhereTheCursorIs) {
  struct Case {
    int mode;
    bool picture;
    uint16_t centre;  // 0: the scene's grey
    bool systemPointer;
  };
  for (const Case& c :
       {Case{0, true, 0, true}, Case{1, true, Red, false}, Case{2, true, Red, false},
        Case{3, true, Red, false}, Case{0, false, 0, true}, Case{1, false, 0, false},
        Case{2, false, 0, false}, Case{3, false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.picture ? " picture" : " none"));
    runCube(c.picture ? "CURSOR_LOAD(0, red.cur)\n" : "", 3, [&](int frame) {
      if (frame == 1) engine_->SetCursorMode(c.mode);  // applied by the next cursor step
    });
    EXPECT_EQ(engine_->cursorDisplayMode(), c.mode);
    EXPECT_EQ(platform_->window()->cursorShown(), c.systemPointer);
    const uint16_t grey = pixel(600, 400);
    EXPECT_EQ(pixel(320, 240), c.centre ? c.centre : grey);
  }
}

TEST_F(CursorTest, LeavingAPictureModeForTheSystemPointerTakesThePictureAway) {
  run("CURSOR_LOAD(0, red.cur)\n", 4, [&](int frame) {
    if (frame == 2) {
      EXPECT_EQ(pixel(320, 240), Red);
      engine_->SetCursorMode(0);
    }
  });
  EXPECT_EQ(centreOf([](uint16_t p) { return p == Red; }), std::make_pair(-1.0f, -1.0f));
}

TEST_F(CursorTest, InTheStaticModeThePictureFollowsTheCursorOverTheView) {
  int x = 0, y = 0;
  run("CURSOR_LOAD(0, red.cur)\nCURSOR_MODE(1)\n", 4, [&](int frame) {
    if (frame != 2) return;
    // Moving the mouse moves the cursor over the still view.
    platform::Message move;
    move.kind = platform::MessageKind::MouseMove;
    move.x = 320 - 60;
    move.y = 240 + 40;
    platform_->scheduleMessage(platform_->framesPresented(), move);
  });
  float yaw = 0, pitch = 0;
  engine_->getCursorDirection(&yaw, &pitch);
  float depth = 0;
  ASSERT_TRUE(engine_->renderer()->ProjectAngles(yaw, pitch, x, y, depth));
  EXPECT_NE(std::make_pair(x, y), std::make_pair(320, 240));
  const auto red = centreOf([](uint16_t p) { return p == Red; });
  EXPECT_NEAR(red.first, static_cast<float>(x), 1.0f);
  EXPECT_NEAR(red.second, static_cast<float>(y), 1.0f);
}

}  // namespace
