// The sprite table (entries, names, loading from files and memory, unloading) and sprites
// shown in the frame: screen sprites, warp sprites, the cursor's sprite, the lens flare.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/sprite_fixture.h"

namespace {

using namespace spritetest;

// Checks the engine's sprite table through direct calls, then how sprites, blending, animation and
// the lens flare come out in presented frames. The table tests load small pictures from memory or
// files and compare the entries, the images and the logged messages. The frame tests run a short
// script and act from the callback after a presented frame, so a change made there is seen in a
// later frame. Angles passed to the engine are in radians, where yaw 0 with this pitch looks
// straight ahead.
constexpr float HalfPi = 1.5707964f;

// 8 x 8 pixels of 16 bits for sprites loaded from memory.
const std::vector<uint16_t> eightByEight(64, Red);

// Works on the table without running a frame. In loadFromMemory, frame -1 asks for a new picture
// rather than a frame added to an old one, and the two last -1 leave the anchor at the centre.
class SpriteTableTest : public SpriteLevelTest {
 protected:
  bool loadFromMemory(const std::string& name, int frame = -1) {
    return engine_->LoadSpriteFromBuffer(name.c_str(), eightByEight.data(), 8, 8, 16, frame, -1,
                                         -1);
  }
};

// The search for an entry stops at the first one that is free or has the name. Once s0 is gone, S5
// therefore lands in entry 0 while s5 stays in entry 5, and the table holds both.
TEST_F(SpriteTableTest, ANameTakesTheFirstFreeEntryEvenWhenALaterEntryHasIt) {
  for (int entry = 0; entry < 6; ++entry) ASSERT_TRUE(loadFromMemory("s" + std::to_string(entry)));
  engine_->UnloadSprite("S0");  // names are compared without regard to case
  EXPECT_EQ(engine_->spriteCount(), 5);
  // Kept to show below that the same name then leads to another picture.
  const Image* inEntryFive = engine_->spriteImage("s5");

  ASSERT_TRUE(loadFromMemory("S5"));
  EXPECT_EQ(engine_->spriteNameAt(0), "S5");
  EXPECT_EQ(engine_->spriteNameAt(5), "s5");
  EXPECT_NE(engine_->spriteImage("s5"), inEntryFive);  // lookups find entry 0 first
  EXPECT_EQ(engine_->spriteCount(), 6);
  EXPECT_TRUE(logged_.empty());
}

// With no free entry the search can still end at an entry of the same name, so replacing works in
// a full table and a new name does not.
TEST_F(SpriteTableTest, AFullTableReusesAPresentNameAndRefusesANewOne) {
  for (int entry = 0; entry < Engine::SpriteCount; ++entry)
    ASSERT_TRUE(loadFromMemory("sprite" + std::to_string(entry)));
  EXPECT_EQ(engine_->spriteCount(), Engine::SpriteCount);

  // Entry 200 takes over the new spelling of the name along with the picture, and the count stays
  // the same.
  EXPECT_TRUE(loadFromMemory("SPRITE200"));  // a new picture in its own entry
  EXPECT_EQ(engine_->spriteNameAt(200), "SPRITE200");
  EXPECT_NE(engine_->spriteImage("sprite200"), nullptr);
  EXPECT_EQ(engine_->spriteCount(), Engine::SpriteCount);
  EXPECT_TRUE(logged_.empty());

  // The refusal leaves no trace of the name in the table.
  EXPECT_FALSE(loadFromMemory("one more"));
  EXPECT_EQ(logged_, std::vector<std::string>{" Too many sprites (256 max)"});
  EXPECT_EQ(engine_->spriteImage("one more"), nullptr);
}

// Both ways of loading must apply the same limits. An empty name is refused without a message, a
// name of 64 characters with one.
TEST_F(SpriteTableTest, NamesMustHoldOneToSixtyThreeCharacters) {
  const std::string longest(63, 'n'), tooLong(64, 'n');
  struct Case {
    std::string name;
    bool loads;
    std::vector<std::string> messages;
  };
  for (const Case& c : {Case{"", false, {}}, Case{"a", true, {}}, Case{longest, true, {}},
                        Case{tooLong, false, {" Sprite name too long (63 char max)"}}}) {
    // The length identifies the case better than a name of 64 equal letters.
    SCOPED_TRACE(c.name.size());
    logged_.clear();
    EXPECT_EQ(loadFromMemory(c.name), c.loads);
    EXPECT_EQ(engine_->LoadSprite(c.name.c_str(), "missing.tga", -1, -1, -1), false);
    std::vector<std::string> expected = c.messages;
    // The name is refused once by each of the two calls above, so its message is expected twice.
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    // An accepted name gets as far as looking for the file, which does not exist.
    if (c.loads) expected.push_back(" Sprite image not found ('missing.tga')");
    EXPECT_EQ(logged_, expected);
    // A file that doesn't exist leaves the sprite loaded just before in place, unlike a file that
    // is found but can't be read, which frees the entry.
    EXPECT_EQ(engine_->spriteImage(c.name.c_str()) != nullptr, c.loads);
  }
}

// Follows one sprite through added frames, refused frames, a replacement and a failed replacement.
// The order matters, since each step starts from the state the one before it left.
TEST_F(SpriteTableTest, FramesAreAddedToALoadedSpriteAndAFailedFrameLeavesTheOthers) {
  levelFile("a.tga", solidTga(8, 8, {255, 0, 0}));
  levelFile("b.tga", solidTga(8, 8, {0, 0, 255}));
  levelFile("wide.tga", solidTga(16, 8, {0, 255, 0}));
  ASSERT_TRUE(loadScript("[VAR] : A = 1\n"));  // the level folder becomes current
  logged_.clear();

  ASSERT_TRUE(engine_->LoadSprite("anim", "a.tga", -1, -1, -1));
  // This pointer is used as long as frames are added; after the replacement further down the
  // picture is looked up again.
  const Image* image = engine_->spriteImage("anim");
  EXPECT_EQ(image->frameCount, 1);
  EXPECT_EQ(image->anchorX, 4);  // the centre until one is given
  // Adding frame 3 to a sprite with one frame makes the count 3 + 1 = 4. The anchor given here,
  // (1, 2), belongs to the whole sprite and replaces the centre.
  EXPECT_TRUE(engine_->LoadSprite("anim", "b.tga", 3, 1, 2));
  // The same address shows that a frame is added to the existing image, not to a new one.
  EXPECT_EQ(engine_->spriteImage("anim"), image);
  EXPECT_EQ(image->frameCount, 4);
  EXPECT_EQ(image->frames[3].pixels[0], Blue);
  EXPECT_EQ(image->anchorX, 1);
  EXPECT_EQ(image->anchorY, 2);

  // A frame of another size is refused; frame 0 stays.
  EXPECT_FALSE(engine_->LoadSprite("anim", "wide.tga", 1, -1, -1));
  EXPECT_FALSE(engine_->LoadSprite("anim", "gone.tga", 2, -1, -1));
  // The wording tells the two failures apart: a frame that doesn't fit the sprite says "frame
  // image", a file that isn't there says "image".
  EXPECT_EQ(logged_, (std::vector<std::string>{" Sprite frame image not found ('wide.tga')",
                                               " Sprite image not found ('gone.tga')"}));
  EXPECT_EQ(image->frames[0].pixels[0], Red);
  EXPECT_EQ(engine_->spriteCount(), 1);

  // A new picture under the name replaces it; a failed one frees the entry.
  EXPECT_TRUE(engine_->LoadSprite("ANIM", "wide.tga", -1, -1, -1));
  // The width of 16 was refused for a frame but is fine here, since frame -1 starts a new picture
  // with its own size.
  EXPECT_EQ(engine_->spriteImage("anim")->width, 16);
  EXPECT_EQ(engine_->spriteCount(), 1);
  // Four bytes can't hold the 18 byte header, so the file is found but fails to decode.
  levelFile("broken.tga", "TGA?");
  logged_.clear();
  EXPECT_FALSE(engine_->LoadSprite("anim", "broken.tga", -1, -1, -1));
  // The general message comes first and the decoder's reason follows it.
  EXPECT_EQ(logged_,
            (std::vector<std::string>{" Sprite image not found ('broken.tga')",
                                      "picture 'broken.tga' is shorter than a TGA header"}));
  // The old picture is gone as well: a failed replacement doesn't bring it back.
  EXPECT_EQ(engine_->spriteImage("anim"), nullptr);
  EXPECT_EQ(engine_->spriteNameAt(0), "");
  EXPECT_EQ(engine_->spriteCount(), 0);
}

TEST_F(SpriteTableTest, CompressedPicturesLoadAndUnreadableOnesSayWhy) {
  // 8 x 8 red pixels as one run of a run-length compressed 32-bit picture.
  std::string runs = solidTga(8, 8, {255, 0, 0});
  // Keeps the 18 header bytes and drops the pixels, which the run below replaces.
  runs.resize(18);
  runs[2] = 10;
  // In the packet byte 0xBF the top bit marks a run and the low seven bits hold the length less
  // one: 63 + 1 = 64 pixels. One pixel follows in the order blue, green, red, alpha. The braces
  // keep the zero bytes, where a plain literal would end at the first.
  runs += std::string{'\xBF', '\x00', '\x00', '\xFF', '\xFF'};
  std::string unknown = solidTga(8, 8, {255, 0, 0});
  // Just the type byte is changed, so the type is the reason for the refusal and not the size or
  // the data.
  unknown[2] = 32;
  levelFile("runs.tga", runs);
  levelFile("unknown.tga", unknown);
  ASSERT_TRUE(loadScript("[VAR] : A = 1\n"));  // the level folder becomes current
  logged_.clear();

  ASSERT_TRUE(engine_->LoadSprite("runs", "runs.tga", -1, -1, -1));
  const Image* image = engine_->spriteImage("runs");
  for (int i = 0; i < 64; ++i) EXPECT_EQ(image->frames[0].pixels[i], Red) << i;
  EXPECT_TRUE(logged_.empty());

  const std::string why = "picture 'unknown.tga' is a TGA of image type 32, which is not read";
  EXPECT_FALSE(engine_->LoadSprite("unknown", "unknown.tga", -1, -1, -1));
  // Cursor pictures give the same reason after their own message, and the call returns 0 on
  // failure.
  EXPECT_EQ(engine_->LoadCursorImage(0, "unknown.tga"), 0);
  EXPECT_EQ(logged_, (std::vector<std::string>{" Sprite image not found ('unknown.tga')", why,
                                               " Cursor image not found ('unknown.tga')", why}));
}

// The message shows the low 16 bits of the sizes: 70000 - 65536 = 4464, and 0x10020 becomes 0x20 =
// 32. A null address is padded to eight places with blanks.
TEST_F(SpriteTableTest, PicturesFromMemoryThatCannotBeStoredAreReportedWithTheirSizes) {
  struct Case {
    const void* pixels;
    int width, height, bits;
    std::string message;
  };
  // Loaded first, as the last part needs a sprite of 8 x 8 that a wider frame can't join.
  ASSERT_TRUE(loadFromMemory("thumb"));
  for (const Case& c :
       {Case{nullptr, 128, 96, 16, " Sprite image unreadable (0x       0 - 128x96x16)"},
        Case{nullptr, 70000, 8, 0x10020, " Sprite image unreadable (0x       0 - 4464x8x32)"}}) {
    SCOPED_TRACE(c.message);
    logged_.clear();
    EXPECT_FALSE(
        engine_->LoadSpriteFromBuffer("new", c.pixels, c.width, c.height, c.bits, -1, 0, 0));
    EXPECT_EQ(logged_, std::vector<std::string>{c.message});
    EXPECT_EQ(engine_->spriteImage("new"), nullptr);
  }
  // A frame of another size for a loaded sprite.
  logged_.clear();
  const std::vector<uint16_t> wide(32 * 8, Green);
  EXPECT_FALSE(engine_->LoadSpriteFromBuffer("thumb", wide.data(), 32, 8, 16, 1, -1, -1));
  ASSERT_EQ(logged_.size(), 1u);
  // The address of the pixels differs from run to run, so the text is compared before and after
  // it.
  EXPECT_TRUE(logged_[0].starts_with(" Sprite image unreadable (0x"));
  EXPECT_TRUE(logged_[0].ends_with(" - 32x8x16)"));
  // The refused green frame left the red one as it was.
  EXPECT_EQ(engine_->spriteImage("thumb")->frames[0].pixels[0], Red);
}

// ---- In the frame --------------------------------------------------------------------

// The entry block line that gives the cursor a transparent picture, so that nothing is
// drawn where the cursor is.
const std::string noCursor = "CURSOR_LOAD(0, clear.tga)\n";

// Adds the picture files for tests that run frames. Being 10 or 4 pixels wide, the pictures have
// edges that are easy to work out from the anchor.
class SpriteFrameTest : public SpriteLevelTest {
 protected:
  void SetUp() override {
    SpriteLevelTest::SetUp();
    // White with alpha 0: a cursor drawn without regard to alpha would show up as a white square.
    levelFile("clear.tga", solidTga(4, 4, {255, 255, 255, 0}));
    levelFile("red.tga", solidTga(10, 10, {255, 0, 0}));
    levelFile("blue.tga", solidTga(10, 10, {0, 0, 255}));
    levelFile("green.tga", solidTga(4, 4, {0, 255, 0}));
  }
};

TEST_F(SpriteFrameTest, ScreenAndWarpSpritesAppearWhereTheyAreShown) {
  // Screen sprite at (100, 50) with its anchor at its top left; a warp sprite straight ahead
  // (the middle of the screen), anchored at its centre.
  run(noCursor +
          "SPRITE_LOAD(red, red.tga, -1, 0, 0)\n"
          "SPRITE_LOAD(blue, blue.tga)\n"
          "SPRITE_SCREEN(3, red, 100, 50)\n",
      3, [&](int frame) {
        // Shown after the first frame, these sprites can appear from the second on; the checks
        // read the third.
        if (frame == 1) {
          EXPECT_TRUE(engine_->ShowWarpSprite(0, "BLUE", 0, HalfPi, 0, 0, -1, 25));
          // Yaw 3.14159 is half a turn away, behind the viewer. The call still succeeds, because
          // being out of view is no error.
          EXPECT_TRUE(engine_->ShowWarpSprite(5, "blue", 3.14159f, HalfPi, 0, 0, -1, 25));
        }
      });
  const uint16_t grey = pixel(600, 400);
  // Guards the checks below, which would prove little if the background itself were red.
  EXPECT_NE(grey, Red);
  EXPECT_EQ(pixel(100, 50), Red);
  EXPECT_EQ(pixel(109, 59), Red);
  EXPECT_EQ(pixel(110, 60), grey);
  EXPECT_EQ(pixel(99, 50), grey);
  // Ten pixels around the anchor cover columns 315 to 324 and rows 235 to 244. Their mean is the
  // (319.5, 239.5) expected at the end, and a second blue patch elsewhere would move it.
  EXPECT_EQ(pixel(320, 240), Blue);
  EXPECT_EQ(pixel(315, 235), Blue);
  EXPECT_EQ(pixel(314, 240), grey);
  // The sprite behind the viewer is nowhere: every blue pixel belongs to the one ahead.
  EXPECT_EQ(centreOf([](uint16_t p) { return p == Blue; }), std::make_pair(319.5f, 239.5f));
}

// Valid channels are 0 to 110 for the screen and 0 to 126 for the warp. An unknown name is
// refused, while a null name empties the channel and counts as success.
TEST_F(SpriteFrameTest, ShowOperationsRefuseBadChannelsAndUnknownNamesAndEmptyWithNoName) {
  struct Case {
    const char* what;
    std::function<bool(Engine&)> call;
    bool result;
  };
  const std::vector<Case> cases = {
      {"screen channel 110",
       [](Engine& e) { return e.ShowScreenSprite(110, "red", 0, 0, 0, 0, -1, 25); }, true},
      {"screen channel 111",
       [](Engine& e) { return e.ShowScreenSprite(111, "red", 0, 0, 0, 0, -1, 25); }, false},
      {"screen channel -1",
       [](Engine& e) { return e.ShowScreenSprite(-1, "red", 0, 0, 0, 0, -1, 25); }, false},
      {"warp channel 126",
       [](Engine& e) { return e.ShowWarpSprite(126, "red", 0, HalfPi, 0, 0, -1, 25); }, true},
      {"warp channel 127",
       [](Engine& e) { return e.ShowWarpSprite(127, "red", 0, HalfPi, 0, 0, -1, 25); }, false},
      {"unknown screen sprite",
       [](Engine& e) { return e.ShowScreenSprite(0, "nobody", 0, 0, 0, 0, -1, 25); }, false},
      {"unknown warp sprite",
       [](Engine& e) { return e.ShowWarpSprite(0, "nobody", 0, HalfPi, 0, 0, -1, 25); }, false},
      {"unknown cursor sprite",
       [](Engine& e) { return e.ShowCursorSprite("nobody", 0, 0, 0, 0, -1, 25); }, false},
      {"no screen sprite",
       [](Engine& e) { return e.ShowScreenSprite(0, nullptr, 0, 0, 0, 0, -1, 25); }, true},
      {"no warp sprite", [](Engine& e) { return e.ShowWarpSprite(0, nullptr, 0, 0, 0, 0, -1, 25); },
       true},
      {"no cursor sprite",
       [](Engine& e) { return e.ShowCursorSprite(nullptr, 0, 0, 0, 0, -1, 25); }, true},
  };
  run("SPRITE_LOAD(red, red.tga)\n", 1, [&](int) {
    // Drops the messages from loading the script, so that the check after the loop covers these
    // calls alone: refusals are told by the result, not by the log.
    logged_.clear();
    for (const Case& c : cases) EXPECT_EQ(c.call(*engine_), c.result) << c.what;
    EXPECT_TRUE(logged_.empty());
  });
}

// Each case shows the sprites after frame 1, removes them after frame 2 and expects none of their
// colours in frame 3.
TEST_F(SpriteFrameTest, SpritesLeaveTheFrameWhenClearedEmptiedOrUnloaded) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> remove;
  };
  const std::vector<Case> cases = {
      {"emptied channels",
       [](Engine& e) {
         // A null name empties one channel, where the next case clears a whole bank.
         e.ShowScreenSprite(0, nullptr, 0, 0, 0, 0, -1, 25);
         e.ShowWarpSprite(0, nullptr, 0, 0, 0, 0, -1, 25);
         e.ShowCursorSprite(nullptr, 0, 0, 0, 0, -1, 25);
       }},
      {"cleared banks",
       [](Engine& e) {
         e.ClearScreenSprites();
         e.ClearWarpSprites();
         e.ClearCursorSprite();
       }},
      // Freeing the picture takes it out of every layer first (else they would draw freed
      // memory).
      {"unloaded sprites",
       [](Engine& e) {
         e.UnloadSprite("red");
         e.UnloadSprite("blue");
         e.UnloadSprite("green");
       }},
      {"replaced pictures",
       [](Engine& e) {
         // The new pictures use the same colours, so the final search also fails if a channel goes
         // on to show the replacement. Loading over a sprite has to empty the channels that showed
         // it.
         e.LoadSprite("red", "green.tga", -1, -1, -1);
         e.LoadSprite("blue", "green.tga", -1, -1, -1);
         e.LoadSprite("green", "red.tga", -1, -1, -1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run("SPRITE_LOAD(red, red.tga, -1, 0, 0)\n"
        "SPRITE_LOAD(blue, blue.tga)\n"
        "SPRITE_LOAD(green, green.tga)\n",
        3, [&](int frame) {
          if (frame == 1) {
            engine_->ShowScreenSprite(0, "red", 10, 10, 0, 0, -1, 25);
            engine_->ShowWarpSprite(0, "blue", 0.5f, HalfPi, 0, 0, -1, 25);
            engine_->ShowCursorSprite("green", 40, 0, 0, 0, -1, 25);
          }
          if (frame == 2) {
            // Without these two checks the test could pass with sprites that never appeared.
            EXPECT_EQ(pixel(12, 12), Red);
            EXPECT_EQ(pixel(360, 240), Green);  // 40 pixels right of the cursor
            c.remove(*engine_);
          }
        });
    EXPECT_EQ(centreOf([](uint16_t p) { return p == Red || p == Blue || p == Green; }),
              std::make_pair(-1.0f, -1.0f));
  }
}

// Sets mode 2 on a screen, a cursor and a warp sprite, each at its own place, so that a mode sent
// to the wrong layer leaves one of them opaque.
TEST_F(SpriteFrameTest, BlendModesReachTheirLayers) {
  // Additive red over grey saturates red and keeps the grey's green and blue.
  int warpX = 0, warpY = 0;
  run("SPRITE_LOAD(red, red.tga, -1, 0, 0)\n"
      "SPRITE_SCREEN(0, red, 10, 10)\n"
      "SPRITE_SCREEN_MODE(0, 2)\n"
      "SPRITE_CURSOR(red, 100, 0)\n"
      "SPRITE_CURSOR_MODE(2)\n",
      3, [&](int frame) {
        if (frame != 1) return;
        engine_->ShowWarpSprite(1, "red", 0.2f, HalfPi + 0.3f, 0, 0, -1, 25);
        engine_->SetWarpSpriteMode(1, 2);
        float depth = 0;
        // The projection gives the pixel of the sprite's anchor, its top left corner, which the
        // check below needs to find the sprite.
        EXPECT_TRUE(engine_->renderer()->ProjectAngles(0.2f, HalfPi + 0.3f, warpX, warpY, depth));
      });
  const uint16_t grey = pixel(600, 400);
  // The mask 0x07FF keeps the grey's 6 green and 5 blue bits, and Red sets the 5 red bits to their
  // maximum of 31.
  const uint16_t added = static_cast<uint16_t>(Red | (grey & 0x07FF));
  EXPECT_EQ(pixel(12, 12), added);                // screen sprite
  // From the cursor at (320, 240), 320 + 100 + 2 = 422 and 240 + 2 = 242 lie two pixels inside the
  // picture.
  EXPECT_EQ(pixel(422, 242), added);              // cursor sprite, 100 pixels right of the cursor
  EXPECT_EQ(pixel(warpX + 2, warpY + 2), added);  // warp sprite
  // Pure red would mean that a sprite was drawn opaque, without the grey's green and blue.
  EXPECT_EQ(centreOf([](uint16_t p) { return p == Red; }), std::make_pair(-1.0f, -1.0f));
}

TEST_F(SpriteFrameTest, AnimatedSpritesStepAtTheirRateWithTheClock) {
  // Frames red, green, blue at 10 frames a second, looping to frame 0: green and blue last
  // 6 frames of 1/60 s each. Frames are shown rounded and the loop starts again at frame 0
  // itself, so red lasts half as long.
  levelFile("green10.tga", solidTga(10, 10, {0, 255, 0}));
  std::vector<uint16_t> shown;
  // The last four numbers of SPRITE_SCREEN are the first frame, the last frame, the frame to loop
  // to and the rate.
  run("SPRITE_LOAD(a, red.tga, -1, 0, 0)\nSPRITE_LOAD(a, green10.tga, 1)\n"
      "SPRITE_LOAD(a, blue.tga, 2)\nSPRITE_SCREEN(0, a, 10, 10, 0, 2, 0, 10)\n",
      40, [&](int) { shown.push_back(pixel(12, 12)); });
  std::vector<std::pair<uint16_t, int>> runs;  // colour, frames shown
  for (uint16_t colour : shown) {
    // Joins equal neighbours, so red, red, green becomes (red, 2), (green, 1).
    if (runs.empty() || runs.back().first != colour) runs.push_back({colour, 0});
    ++runs.back().second;
  }
  // Six runs make two rounds of the three colours, so the jump back to frame 0 is covered. One
  // round takes about 3 + 6 + 6 = 15 frames, and 40 frames hold more than two.
  ASSERT_GE(runs.size(), 6u);
  const uint16_t cycle[3] = {Red, Green, Blue};
  for (size_t index = 0; index < runs.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(runs[index].first, cycle[index % 3]);
    // The first and the last are cut by the start and the end of the run.
    if (index > 0 && index + 1 < runs.size()) {
      // One frame of tolerance allows for a change that falls close to a frame boundary.
      EXPECT_NEAR(runs[index].second, index % 3 == 0 ? 3 : 6, 1);
    }
  }
}

// ---- Lens flare ----------------------------------------------------------------------

class LensFlareTest : public SpriteFrameTest {
 protected:
  // Runs with three elements at positions 0, 1 and 2 (red, green, blue, 5 x 5, anchored at
  // their centres) and the light at (yaw, pitch); the light's point on the screen, or false
  // when it is behind the viewer.
  bool runWithLight(float yaw, float pitch, float* lightX, float* lightY) {
    levelFile("r.tga", solidTga(5, 5, {255, 0, 0}));
    levelFile("g.tga", solidTga(5, 5, {0, 255, 0}));
    levelFile("b.tga", solidTga(5, 5, {0, 0, 255}));
    bool visible = false;
    run(noCursor +
            "SPRITE_LOAD(r, r.tga)\nSPRITE_LOAD(g, g.tga)\nSPRITE_LOAD(b, b.tga)\n"
            "SET_LENS(0, r, 0)\nSET_LENS(1, g, 1)\nSET_LENS(2, b, 2)\n",
        2, [&](int frame) {
          // Switched on after the first frame, the flare shows in the second, which is the last
          // and the one the tests read.
          if (frame == 1) engine_->EnableLensFlare(yaw, pitch);
          int x = 0, y = 0;
          float depth = 0;
          // Projected again after each frame, so the values left at the end belong to the frame
          // that is read.
          visible = engine_->renderer()->ProjectAngles(yaw, pitch, x, y, depth);
          *lightX = static_cast<float>(x);
          *lightY = static_cast<float>(y);
        });
    return visible;
  }
};

TEST_F(LensFlareTest, ElementsLieOnTheLineFromTheLightThroughTheCentre) {
  struct Case {
    float yaw, pitch;
  };
  // Yaw 6.0 is about -0.28 after a full turn, so the lights lie on both sides of yaw 0 as well as
  // above and below the middle pitch.
  for (const Case& c :
       {Case{0.3f, HalfPi + 0.2f}, Case{6.0f, HalfPi - 0.25f}, Case{0.15f, HalfPi + 0.3f}}) {
    SCOPED_TRACE(testing::Message() << c.yaw << ", " << c.pitch);
    float lightX = 0, lightY = 0;
    ASSERT_TRUE(runWithLight(c.yaw, c.pitch, &lightX, &lightY));
    // Additive blending saturates the element's own channel over the grey.
    const auto red = centreOf([](uint16_t p) { return redOf(p) == 31 && greenOf(p) < 63; });
    // The second condition leaves out white pixels, which have the full green channel too.
    const auto green = centreOf([](uint16_t p) { return greenOf(p) == 63 && blueOf(p) < 31; });
    const auto blue = centreOf([](uint16_t p) { return blueOf(p) == 31 && redOf(p) < 31; });
    // An element at position t lies at light + (centre - light) * t. With the light at (400, 300),
    // position 1 gives (320, 240) and position 2 gives (240, 180), the mirror point.
    const float expected[3][2] = {
        {lightX, lightY}, {320, 240}, {lightX + (320 - lightX) * 2, lightY + (240 - lightY) * 2}};
    const std::pair<float, float> found[3] = {red, green, blue};
    for (int element = 0; element < 3; ++element) {
      SCOPED_TRACE(element);
      // One pixel is allowed for the rounding of the light's point and of the element's place.
      EXPECT_NEAR(found[element].first, expected[element][0], 1.0f);
      EXPECT_NEAR(found[element].second, expected[element][1], 1.0f);
    }
  }
}

TEST_F(LensFlareTest, NoElementShowsWhileTheLightIsBehindTheViewerOrTheFlareIsOff) {
  float lightX = 0, lightY = 0;
  // False from the projection confirms that the light really is behind the viewer.
  EXPECT_FALSE(runWithLight(3.14159f, HalfPi, &lightX, &lightY));
  EXPECT_EQ(centreOf([](uint16_t p) { return redOf(p) == 31 || greenOf(p) == 63; }),
            std::make_pair(-1.0f, -1.0f));

  // Here the light is straight ahead and would be visible, so switching the flare off is what must
  // hide the element.
  run(noCursor +
          "SPRITE_LOAD(r, r.tga)\nSET_LENS(1, r, 1)\nSET_LENSFLARE(0, 90)\nSET_LENSFLARE()\n",
      2);
  EXPECT_EQ(centreOf([](uint16_t p) { return redOf(p) == 31; }), std::make_pair(-1.0f, -1.0f));
}

// An empty or null name clears the element and succeeds, while an unknown name fails. The name "R"
// finds the sprite "r", as case is ignored here too.
TEST_F(LensFlareTest, ElementsNeedAKnownSpriteAndAnIndexFromZeroToFifteen) {
  levelFile("r.tga", solidTga(5, 5, {255, 0, 0}));
  ASSERT_TRUE(loadScript("[VAR] : A = 1\n"));
  logged_.clear();
  ASSERT_TRUE(engine_->LoadSprite("r", "r.tga", -1, -1, -1));
  struct Case {
    int index;
    const char* name;
    bool result;
  };
  const std::string tooLong(64, 'r');
  for (const Case& c : {Case{0, "R", true}, Case{15, "r", true}, Case{16, "r", false},
                        Case{-1, "r", false}, Case{3, "unknown", false}, Case{3, nullptr, true},
                        Case{3, "", true}, Case{3, tooLong.c_str(), false}}) {
    SCOPED_TRACE(testing::Message() << c.index << " " << (c.name ? c.name : "(none)"));
    EXPECT_EQ(engine_->SetLensElement(c.index, c.name, 1.0f), c.result);
  }
  // Just the name of 64 characters leaves a message; a bad index or an unknown name is told by the
  // result alone.
  EXPECT_EQ(logged_, std::vector<std::string>{" Sprite name too long (63 char max)"});
}

}  // namespace
