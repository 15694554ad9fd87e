// The script's sprite, cursor, lens and effect commands end to end: lines of a warp's entry
// block, carried out by the real engine, seen in the presented frame.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {

using namespace spritetest;

// Runs short scripts through the engine and looks at single pixels of the last presented frame.
// SetUp writes the pictures the scripts name, then each table entry adds its lines to a common
// beginning and brings its own check. The checks read the frame left by the latest run, so they
// make sense only after it. Colours are pure red, green and blue over a flat grey picture, which
// makes a sprite's edges and blending exact to the pixel.
class SpriteCommandsTest : public SpriteLevelTest {
 protected:
  void SetUp() override {
    SpriteLevelTest::SetUp();
    levelFile("red.tga", solidTga(40, 40, {255, 0, 0}));
    levelFile("blue.tga", solidTga(10, 10, {0, 0, 255}));
    levelFile("green.tga", solidTga(10, 10, {0, 255, 0}));
    levelFile("red50.tga", solidTga(50, 50, {255, 0, 0}));
    levelFile("red.cur", solidTga(9, 9, {255, 0, 0}));
    levelFile("blue.cur", solidTga(9, 9, {0, 0, 255}));
    // Alpha 0 makes this cursor invisible, so it can't cover the centre pixel that many checks
    // read.
    levelFile("clear.cur", solidTga(4, 4, {0, 0, 0, 0}));
  }
  // Sampled far from where the cases draw, so it gives the background as the engine really shows
  // it.
  uint16_t grey() const { return pixel(600, 400); }
  // centreOf gives (-1, -1) when no pixel matches, and a match can't have a negative column.
  bool nowhere(uint16_t colour) const {
    return centreOf([colour](uint16_t p) { return p == colour; }).first < 0;
  }
  // Each channel the mean of the two pixels' channels.
  static uint16_t average(uint16_t a, uint16_t b) {
    // Each half is cut to a whole number: red with green gives 31 >> 1 = 15 and 63 >> 1 = 31, so
    // 0x7BE0. Channels are added apart so that no carry reaches the neighbouring one.
    return static_cast<uint16_t>((((redOf(a) + redOf(b)) >> 1) << 11) |
                                 (((greenOf(a) + greenOf(b)) >> 1) << 5) |
                                 ((blueOf(a) + blueOf(b)) >> 1));
  }
};

TEST_F(SpriteCommandsTest, CommandsShowWhatTheyAskForInTheFrame) {
  // Sprites are loaded with their anchor at the top left (red) or their centre (the others);
  // the cursor has a transparent picture unless a case sets another.
  const std::string sprites =
      "CURSOR_LOAD(0, clear.cur)\nCURSOR_SET(0, 0)\n"
      "SPRITE_LOAD(red, red.tga, -1, 0, 0)\n"
      "SPRITE_LOAD(blue, blue.tga)\n"
      "SPRITE_LOAD(green, green.tga)\n";
  // The lines must each end in a newline, as they are joined to the script as they stand. Three
  // frames suit commands that act at once; a timed one sets its own count.
  struct Case {
    const char* what;
    std::string lines;
    std::function<void()> check;
    int frames = 3;
  };
  const std::vector<Case> cases = {
      {"screen sprite", "SPRITE_SCREEN(0, red, 100, 100)\n",
       [&] {
         // With its anchor at the top left, the 40 pixel picture covers 100 to 139, and column 140
         // is the first outside.
         EXPECT_EQ(pixel(100, 100), Red);
         EXPECT_EQ(pixel(139, 139), Red);
         EXPECT_EQ(pixel(140, 139), grey());
       }},
      // Positions between pixels are rounded half away from zero after the anchor offset:
      // 100.6 - 25 lands on column 76, and 320 + 0.5 - 25 on 296.
      {"screen sprite between pixels",
       "SPRITE_LOAD(r50, red50.tga)\nSPRITE_SCREEN(0, r50, 100.6, 50)\n",
       [&] {
         // Starting at column 76, 50 columns end at 125, so both edges are checked from either
         // side.
         EXPECT_EQ(pixel(75, 25), grey());
         EXPECT_EQ(pixel(76, 25), Red);
         EXPECT_EQ(pixel(125, 25), Red);
         EXPECT_EQ(pixel(126, 25), grey());
       }},
      {"cursor sprite between pixels",
       "SPRITE_LOAD(r50, red50.tga)\nSPRITE_CURSOR(r50, 0.5, -0.4)\n",
       [&] {
         // Offsets count from the cursor at (320, 240). Vertically 240 - 0.4 - 25 = 214.6 rounds
         // to 215, so row 214 is still background.
         EXPECT_EQ(pixel(295, 240), grey());
         EXPECT_EQ(pixel(296, 240), Red);
         EXPECT_EQ(pixel(345, 240), Red);
         EXPECT_EQ(pixel(346, 240), grey());
         EXPECT_EQ(pixel(300, 215), Red);
         EXPECT_EQ(pixel(300, 214), grey());
       }},
      {"screen sprite emptied", "SPRITE_SCREEN(0, red, 100, 100)\nSPRITE_SCREEN(0)\n",
       [&] { EXPECT_TRUE(nowhere(Red)); }},
      {"sprite unloaded", "SPRITE_SCREEN(0, red, 100, 100)\nSPRITE_LOAD(red)\n",
       [&] { EXPECT_TRUE(nowhere(Red)); }},
      {"second frame shown",
       "SPRITE_LOAD(b2, blue.tga)\nSPRITE_LOAD(b2, green.tga, 1)\n"
       "SPRITE_SCREEN(0, b2, 50, 50, 1, 1)\n",
       [&] {
         // The command asks for frame 1 as both first and last, so the blue frame 0 must not
         // appear.
         EXPECT_EQ(pixel(50, 50), Green);
         EXPECT_TRUE(nowhere(Blue));
       }},
      {"warp sprite ahead", "SPRITE_WARP(0, blue, 0, 90)\n",
       [&] {
         // Script angles are in degrees, and yaw 0 with pitch 90 is the middle of the view. The 10
         // pixel picture reaches 5 to the left and up from its centre.
         EXPECT_EQ(pixel(320, 240), Blue);
         EXPECT_EQ(pixel(315, 235), Blue);
       }},
      {"warp sprites cleared",
       "SPRITE_WARP(0, blue, 0, 90)\nSPRITE_WARP(3, green, 5, 90)\n"
       "SPRITE_WARP()\n",
       [&] {
         // Two channels are filled so that clearing just the first would be noticed.
         EXPECT_TRUE(nowhere(Blue));
         EXPECT_TRUE(nowhere(Green));
       }},
      {"warp sprite added", "SPRITE_WARP(0, blue, 0, 90)\nSPRITE_WARP_MODE(0, 2)\n",
       [&] { EXPECT_EQ(pixel(320, 240), Blue | (grey() & 0xFFE0)); }},
      {"cursor sprite", "SPRITE_CURSOR(green, 50, -20)\n",
       [&] { EXPECT_EQ(pixel(370, 220), Green); }},
      {"cursor sprite averaged", "SPRITE_CURSOR(green, 50, -20)\nSPRITE_CURSOR_MODE(1)\n",
       [&] { EXPECT_EQ(pixel(370, 220), average(Green, grey())); }},
      {"cursor sprite removed", "SPRITE_CURSOR(green, 50, -20)\nSPRITE_CURSOR()\n",
       [&] { EXPECT_TRUE(nowhere(Green)); }},
      {"screen sprite averaged", "SPRITE_SCREEN(7, red, 100, 100)\nSPRITE_SCREEN_MODE(7, 1)\n",
       [&] { EXPECT_EQ(pixel(120, 120), average(Red, grey())); }},
      {"cursor picture", "CURSOR_LOAD(0, red.cur)\n", [&] { EXPECT_EQ(pixel(320, 240), Red); }},
      {"cursor picture chosen",
       "CURSOR_LOAD(0, red.cur)\nCURSOR_LOAD(2, blue.cur)\n"
       "CURSOR_SET(0, 2)\n",
       [&] {
         EXPECT_EQ(pixel(320, 240), Blue);
         EXPECT_TRUE(nowhere(Red));
       }},
      {"cursor picture closed", "CURSOR_LOAD(0, red.cur)\nCURSOR_CLOSE(0)\n",
       [&] {
         EXPECT_TRUE(nowhere(Red));
         EXPECT_EQ(pixel(320, 240), grey());  // no picture: no cursor
       }},
      {"lens element on the centre", "SET_LENS(4, green, 1)\nSET_LENSFLARE(20, 100)\n",
       [&] { EXPECT_EQ(pixel(320, 240), Green | (grey() & 0xF81F)); }},
      {"lens flare off", "SET_LENS(4, green, 1)\nSET_LENSFLARE(20, 100)\nSET_LENSFLARE()\n",
       [&] { EXPECT_EQ(pixel(320, 240), grey()); }},
      {"lens element off", "SET_LENS(4, green, 1)\nSET_LENSFLARE(20, 100)\nSET_LENS(4)\n",
       [&] { EXPECT_EQ(pixel(320, 240), grey()); }},
      // The ripple moves the sprite's top edge only when the effects come after the sprites.
      {"underwater over the sprites",
       "SPRITE_SCREEN(0, red, 100, 100)\nSET_EFFECTS_MODE(1)\nUNDERWATER_EFFECT(1)\n",
       [&] { EXPECT_NE(pixel(110, 100), Red); }},
      {"underwater under the sprites",
       "SPRITE_SCREEN(0, red, 100, 100)\nSET_EFFECTS_MODE(0)\nUNDERWATER_EFFECT(1)\n",
       [&] {
         // Drawn after the ripple, the sprite keeps a straight edge: row 100 is red and row 99 is
         // not.
         EXPECT_EQ(pixel(110, 100), Red);
         EXPECT_EQ(pixel(110, 99), grey());
       }},
      {"underwater off",
       "SPRITE_SCREEN(0, red, 100, 100)\nSET_EFFECTS_MODE(1)\nUNDERWATER_EFFECT(1)\n"
       "UNDERWATER_EFFECT()\n",
       [&] { EXPECT_EQ(pixel(110, 100), Red); }},
      {"fade over", "SPRITE_SCREEN(0, red, 100, 100)\nFADE(1, 0.1)\n",
       [&] { EXPECT_EQ(pixel(110, 110), Red); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same engine serves the whole table, and each run loads a new script that sets up its
    // sprites again.
    run(sprites + c.lines, c.frames);
    c.check();
    // A refused or misspelt command that logs an error fails the case here, even if the pixels
    // happen to be right.
    for (const std::string& message : logged_) {
      EXPECT_TRUE(message.rfind(" Starting", 0) == 0 || message.ends_with(" loaded")) << message;
    }
    // Emptied so that a message is reported under the case that caused it.
    logged_.clear();
  }
}

}  // namespace
