// The game commands and the shell's two callbacks on the real engine (headless platform):
// levels, GOTO_REF, the countdown, the pending sounds, the view limits and the light.

#include "shell/game_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "data/chunk.h"
#include "data/data_handler.h"
#include "data/package_writer.h"
#include "shell/game_shell.h"
#include "tests/engine/sprite_fixture.h"

namespace {

// Runs script commands against a real engine and checks what they leave in the shared ShellState,
// in script variables, in the log and on the screen. The fixture ties one ShellState to the
// engine, then installs the command table and the frame and overlay callbacks, so commands and
// callbacks work on the same object that the tests inspect. Tests of a single command load a
// script and call ExecuteLine directly. Tests that need time or pictures go through runLevel,
// which plays a level and calls back after each presented frame. The delay queue's timing and the
// light's blend table are also tested on their own, with values passed in by hand.
constexpr float Degree = 0.01745329f;

class GameCommandTest : public spritetest::SpriteLevelTest {
 protected:
  // The base SetUp must come first, since it provides the platform and engine used here. Blending
  // needs lightBlend filled, so the table is built before any level can run.
  void SetUp() override {
    SpriteLevelTest::SetUp();
    state_.platform = platform_.get();
    state_.rendererMode = SoftwareRenderer;
    state_.lightBlend = light::makeBlendTable();
    attachShellState(engine_.get(), &state_);
    engine_->SetGameCommandTable(GameCommandTable);
    engine_->SetFrameCallback(ShellFrameCallback);
    engine_->SetOverlayCallback(LightOverlayCallback);
  }
  // Detaches the state because state_ is a member of the fixture and goes away with it, while the
  // attachment is made through a free function that outlives the test.
  void TearDown() override { attachShellState(nullptr, nullptr); }

  // Runs a level of two warps (first.vr, where it starts, and second.vr) with the
  // variables declared for `frames` frames; the entry block of first.vr holds `entryLines`.
  void runLevel(const std::string& entryLines, int frames,
                const std::function<void(int frame)>& atFrame = {}) {
    // The second warp's picture has to exist because the countdown tests really enter it.
    tree_.write("level/second.vr", testfiles::flatWarpFile());
    // entryLines is pasted straight before the next [WARP] line, so each line in it must end with
    // a newline. ASSERT_TRUE leaves only this helper when loading fails, and the calling test goes
    // on.
    ASSERT_TRUE(
        loadScript("[VAR] : can_save = 1\n[VAR] : found = 0\n"
                   "[WARP] : first.vr , first.zon\n[TEST] : -1\n" +
                   entryLines + "[WARP] : second.vr , first.zon\n"));
    int presented = 0;
    // atFrame runs before the frame limit is checked, so it also sees the last frame. A command
    // that ends the script earlier leaves the count below `frames`.
    engine_->setPresentHook([&](Engine& engine) {
      ++presented;
      if (atFrame) atFrame(presented);
      if (presented >= frames) engine.EndScript();
    });
    engine_->RunFromFirstWarp();
    // The hook holds references to this function's locals and parameters, so it must be cleared
    // before they go out of scope.
    engine_->setPresentHook({});
  }

  // Before any warp is entered the index is negative, and the name is then empty instead of an out
  // of range lookup.
  std::string currentWarpName() const {
    const int warp = engine_->currentWarp();
    return warp < 0 ? "" : engine_->compiledScript().warps()[size_t(warp)].fileName;
  }
  // The value starts at -1, which no test here expects of a variable, so a lookup that writes
  // nothing stands out.
  float variable(const char* name) {
    float value = -1;
    engine_->GetVariable(name, &value);
    return value;
  }

  // Shared by the commands, the callbacks and the checks. Tests may fill it before a run and read
  // it afterwards.
  ShellState state_;
};

// ---- The table ------------------------------------------------------------------------

TEST_F(GameCommandTest, TheTableHoldsTheTwentyTwoCommandsInTheirOrder) {
  const std::vector<std::string> expected = {
      "GOTO_LEVEL",  "CONTINUE_GAME", "EXIT_GAME",     "GOTO_REF",    "START_TIMER",
      "STOP_TIMER",  "DELAY_SOUND",   "DELAY_3DSOUND", "STOP_DELAY",  "STOP_ALL_SOUNDS",
      "START_LIGHT", "STOP_LIGHT",    "QUIT_URL",      "LIMIT_VIEW",  "SAVE_SLOT",
      "LOAD_SLOT",   "TEST_SLOT",     "ENTER_LEVEL",   "STORE_STATE", "RETRIEVE_STATE",
      "PLAY_AMB",    "LEAVE_SAVE"};
  std::vector<std::string> names;
  // The table has no stored length: an entry with a null name ends it.
  for (const GameCommand* command = GameCommandTable; command->name; ++command) {
    names.push_back(command->name);
  }
  // Comparing whole vectors catches a missing, extra or swapped entry, not just an unknown name.
  EXPECT_EQ(names, expected);
}

// ---- Levels ---------------------------------------------------------------------------

struct LevelCommandCase {
  const char* name;
  const char* line;
  // The value of currentLevelName after the command; EXIT_GAME leaves it empty.
  const char* expectedLevel;
  // Whether the shell should go on to another level once the script has ended.
  bool expectedRunning;
};
// A failing case is printed by its name.
void PrintTo(const LevelCommandCase& c, std::ostream* out) {
  *out << c.name;
}

class LevelCommandTest : public GameCommandTest,
                         public testing::WithParamInterface<LevelCommandCase> {};

TEST_P(LevelCommandTest, SetTheNextLevelAndEndTheScript) {
  // Two different names show which one a command took: GOTO_LEVEL without an argument keeps
  // "here", CONTINUE_GAME takes "left".
  state_.currentLevelName = "here";
  state_.returnLevelName = "left";
  state_.running = true;
  int result = -1, frames = 0;
  // The limit of 10 frames is well above 2, so a final count of 2 can only come from the command
  // ending the script itself.
  runLevel("", 10, [&](int frame) {
    frames = frame;
    if (frame == 2) result = engine_->ExecuteLine(GetParam().line);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(frames, 2);  // the script ended after the frame
  EXPECT_EQ(state_.currentLevelName, GetParam().expectedLevel);
  EXPECT_EQ(state_.running, GetParam().expectedRunning);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LevelCommandTest,
    testing::Values(LevelCommandCase{"GotoLevel", "GOTO_LEVEL(garden)", "garden", true},
                    // Without a name the same level starts again.
                    LevelCommandCase{"GotoLevelWithoutAName", "GOTO_LEVEL", "here", true},
                    LevelCommandCase{"ContinueGame", "CONTINUE_GAME", "left", true},
                    LevelCommandCase{"ExitGame", "EXIT_GAME", "", false}),
    [](const testing::TestParamInfo<LevelCommandCase>& info) { return info.param.name; });

// ---- GOTO_REF -------------------------------------------------------------------------

struct GotoRefCase {
  const char* name;
  // The text between the brackets of GOTO_REF: one leading character and then the digits.
  const char* reference;
  const char* expectedWarp;  // "" when no switch is tried
};
// A failing case is printed by its name.
void PrintTo(const GotoRefCase& c, std::ostream* out) {
  *out << c.name;
}

class GotoRefTest : public GameCommandTest, public testing::WithParamInterface<GotoRefCase> {};

// The script has only first.vr, so each switch to a built name fails and is logged. The test reads
// the name back from that message, and no warp files are needed.
TEST_P(GotoRefTest, BuildsTheWarpName) {
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
  engine_->ExecuteLine((std::string("GOTO_REF(") + GetParam().reference + ")").c_str());
  const std::string expected = GetParam().expectedWarp;
  std::vector<std::string> tried;
  for (const std::string& message : logged_) {
    const std::string prefix = "!!Unable to find the warp '";
    if (message.rfind(prefix, 0) == 0) {
      // Cuts off the prefix and the 11 characters that follow the name. The 14 characters of
      // L0P12R34W56.vr are what remains of a message 27 + 14 + 11 = 52 long.
      tried.push_back(message.substr(prefix.size(), message.size() - prefix.size() - 11));
    }
  }
  if (expected.empty()) {
    EXPECT_TRUE(tried.empty());
  } else {
    EXPECT_EQ(tried, std::vector<std::string>{expected});
  }
}

// A reference is seven characters long; six or eight give no switch. The number after the first
// character is split into three pairs, so 123456 gives 12, 34 and 56. X12A456 reads as 12, which
// is 000012 in six digits and so gives 00, 00 and 12.
INSTANTIATE_TEST_SUITE_P(
    References, GotoRefTest,
    testing::Values(GotoRefCase{"SixDigits", "X123456", "L0P12R34W56.vr"},
                    GotoRefCase{"AnyFirstCharacter", "7000001", "L0P00R00W01.vr"},
                    GotoRefCase{"TheNumberStopsAtALetter", "X12A456", "L0P00R00W12.vr"},
                    GotoRefCase{"AnSReferenceNamesTheSForm", "S123456", "L0P12R34S56.vr"},
                    GotoRefCase{"TooShort", "X12345", ""}, GotoRefCase{"TooLong", "X1234567", ""}),
    [](const testing::TestParamInfo<GotoRefCase>& info) { return info.param.name; });

// ---- The countdown --------------------------------------------------------------------

// Timer_00.cur ... Timer_10.cur: pictures of 40 x 40 pixels whose red tells their step.
class CountdownTest : public GameCommandTest {
 protected:
  void SetUp() override {
    GameCommandTest::SetUp();
    for (int step = 0; step <= 10; ++step) {
      char name[16];
      std::snprintf(name, sizeof name, "Timer_%02d.cur", step);
      // Red runs from 8 for step 0 to 168 for step 10, and green and blue stay 0. Steps of 16 keep
      // neighbouring pictures two levels apart once red is cut to five bits.
      levelFile(name, spritetest::solidTga(40, 40, {uint8_t(8 + 16 * step), 0, 0}));
    }
  }
  // The step the picture at the countdown's place shows; -1 for none.
  int shownStep() const {
    const int red = spritetest::redOf(pixel(500, 67));
    if (spritetest::greenOf(pixel(500, 67)) != 0) return -1;
    return (red - 1) / 2;
  }
};

TEST_F(CountdownTest, ThePictureStepsInTenthsThenTheTargetIsEntered) {
  std::vector<int> steps;
  std::vector<std::string> warps;
  std::vector<float> canSave;
  bool spritesLeft = true;
  // At about 16.667 ms a frame, 70 frames last some 1167 ms, so the one second countdown ends with
  // frames to spare in the target warp.
  runLevel("START_TIMER(1, second.vr)\n", 70, [&](int) {
    steps.push_back(shownStep());
    warps.push_back(currentWarpName());
    canSave.push_back(variable("can_save"));
    // Overwritten in each frame, so the check below sees the state after the last one, when the
    // countdown's sprites should be gone.
    spritesLeft = engine_->spriteImage("Timer_05") != nullptr;
  });
  // Every step from 0 to 10 in order while it runs (10 when exactly the duration has
  // passed), then no picture in the target warp.
  std::vector<int> seen;
  // Folds runs of equal steps into one entry. A skipped step or a step backwards would then change
  // the list.
  for (int step : steps) {
    if (seen.empty() || seen.back() != step) seen.push_back(step);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
  EXPECT_EQ(warps.front(), "first.vr");
  EXPECT_EQ(warps.back(), "second.vr");
  // The script declares can_save as 1, so 0 in the first frame shows that the countdown cleared
  // it, and 1 in the last that it was set again.
  EXPECT_EQ(canSave.front(), 0.0f);
  EXPECT_EQ(canSave.back(), 1.0f);
  EXPECT_FALSE(state_.timerActive);
  EXPECT_FALSE(spritesLeft);
}

TEST_F(CountdownTest, AHiddenCountdownShowsNothingAndStillForbidsSaving) {
  std::vector<int> steps;
  float canSave = -1;
  // Thirty seconds is far longer than five frames, so the timer is still active at the end and
  // only its picture is held back.
  runLevel("START_TIMER(30, second.vr, _HIDE)\n", 5, [&](int) {
    steps.push_back(shownStep());
    canSave = variable("can_save");
  });
  EXPECT_EQ(steps, std::vector<int>(5, -1));
  EXPECT_TRUE(state_.timerActive);
  EXPECT_FALSE(state_.timerShown);
  EXPECT_EQ(canSave, 0.0f);
}

// The first frame comes before the clock has moved: the next one expires it.
TEST_F(CountdownTest, ACountdownOfNoSecondsExpiresAfterTheNextTick) {
  std::vector<std::string> warps;
  runLevel("START_TIMER(0, second.vr)\n", 2, [&](int) { warps.push_back(currentWarpName()); });
  EXPECT_EQ(warps, (std::vector<std::string>{"first.vr", "second.vr"}));
}

TEST_F(CountdownTest, StopTimerTakesThePictureAwayAndAllowsSaving) {
  std::vector<int> steps;
  float canSave = -1;
  std::string warp;
  // The picture is read before STOP_TIMER runs in frame 2, so that frame still shows step 0 and
  // the change appears from frame 3. With 30 seconds, one step lasts 3 seconds, so no other step
  // can appear.
  runLevel("START_TIMER(30, second.vr)\n", 4, [&](int frame) {
    steps.push_back(shownStep());
    if (frame == 2) engine_->ExecuteLine("STOP_TIMER()");
    canSave = variable("can_save");
    warp = currentWarpName();
  });
  EXPECT_EQ(steps, (std::vector<int>{0, 0, -1, -1}));
  EXPECT_EQ(canSave, 1.0f);
  EXPECT_EQ(warp, "first.vr");
}

TEST_F(CountdownTest, EscapeDuringTheCountdownTakesNoSnapshotAndIsNotSeen) {
  platform::Message escape;
  escape.kind = platform::MessageKind::KeyDown;
  escape.key = platform::vk::Escape;
  // The frame number is absolute, hence the offset from the frames already presented. The key
  // arrives while the countdown is running.
  platform_->scheduleMessage(platform_->framesPresented() + 2, escape);
  bool seen = false;
  // `seen` keeps a hit from any frame; checking only the last frame could miss a short key press.
  runLevel("START_TIMER(30, second.vr)\n", 5,
           [&](int) { seen = seen || engine_->IsKeyDown(platform::vk::Escape); });
  EXPECT_FALSE(seen);
  EXPECT_FALSE(state_.snapshot.has_value());
}

// ---- Pending sounds -------------------------------------------------------------------

TEST_F(GameCommandTest, DelayedSoundsAreQueuedNewestFirstWithTheirArguments) {
  // The script is loaded but not run, so no frame passes and the queue keeps both sounds for
  // inspection.
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
  engine_->ExecuteLine("DELAY_SOUND(tone.wav, 0.5, 80, 2)");
  engine_->ExecuteLine("DELAY_3DSOUND(bird.wav, 1.25, 50, 0, 1.5, 0.75)");
  engine_->ExecuteLine("DELAY_SOUND(short.wav, 0.5, 80)");  // one argument short: nothing
  ASSERT_EQ(state_.pendingSounds.size(), 2u);
  // New sounds go in at the front, so the one added last is read first. Seconds become
  // milliseconds (1.25 gives 1250) and a volume in percent becomes a fraction (80 gives 0.8).
  const DelayedSound& bird = state_.pendingSounds.sounds().front();
  const DelayedSound& tone = state_.pendingSounds.sounds().back();
  EXPECT_EQ(bird.name, "bird.wav");
  EXPECT_EQ(bird.delay, 1250u);
  EXPECT_TRUE(bird.is3D);
  EXPECT_FLOAT_EQ(bird.volume, 0.5f);
  EXPECT_FLOAT_EQ(bird.yaw, 1.5f);
  EXPECT_FLOAT_EQ(bird.pitch, 0.75f);
  EXPECT_EQ(tone.name, "tone.wav");
  EXPECT_EQ(tone.delay, 500u);
  EXPECT_FALSE(tone.is3D);
  EXPECT_FLOAT_EQ(tone.volume, 0.8f);
  EXPECT_EQ(tone.repeat, 2);
}

struct DueCase {
  const char* name;
  // Both times are in milliseconds; `elapsed` is counted from the sound's start.
  uint32_t delay;
  uint32_t elapsed;
  bool played;
};
// A failing case is printed by its name.
void PrintTo(const DueCase& c, std::ostream* out) {
  *out << c.name;
}

class PendingSoundTimingTest : public GameCommandTest,
                               public testing::WithParamInterface<DueCase> {};

// A sound plays once more than its delay has passed, not when exactly that much has.
TEST_P(PendingSoundTimingTest, PlaysOnlyAfterItsDelay) {
  DelayedSoundQueue queue;
  DelayedSound sound;
  // A start other than zero shows that the delay is measured from it: with 501 elapsed, playDue is
  // given 1501 and must compare 501 with 500.
  sound.start = 1000;
  sound.delay = GetParam().delay;
  sound.name = "tone.wav";
  queue.add(sound);
  queue.playDue(*engine_, 1000 + GetParam().elapsed);
  // A sound leaves the queue when it is played, so the queue's size tells whether it was due.
  EXPECT_EQ(queue.size(), GetParam().played ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Delays, PendingSoundTimingTest,
                         testing::Values(DueCase{"BeforeItsDelay", 500, 499, false},
                                         DueCase{"AtExactlyItsDelay", 500, 500, false},
                                         DueCase{"JustAfterItsDelay", 500, 501, true},
                                         DueCase{"NoDelayWaitsForTheNextTick", 0, 0, false},
                                         DueCase{"NoDelayAfterATick", 0, 1, true},
                                         DueCase{"AcrossTheCounterWrapping", 500, 700, true}),
                         [](const testing::TestParamInfo<DueCase>& info) {
                           return info.param.name;
                         });

TEST_F(GameCommandTest, StopDelayRemovesOnlyTheExactName) {
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
  // The nine second delay is never reached because no frames run. Newest first, the queue is tone,
  // TONE, Tone, tone; removing both exact matches leaves TONE and Tone in that order.
  for (const char* name : {"tone.wav", "Tone.wav", "TONE.WAV", "tone.wav"}) {
    engine_->ExecuteLine((std::string("DELAY_SOUND(") + name + ", 9, 80, 1)").c_str());
  }
  engine_->ExecuteLine("STOP_DELAY(tone.wav)");
  std::vector<std::string> left;
  for (const DelayedSound& sound : state_.pendingSounds.sounds()) left.push_back(sound.name);
  EXPECT_EQ(left, (std::vector<std::string>{"TONE.WAV", "Tone.wav"}));
  engine_->ExecuteLine("STOP_ALL_SOUNDS()");
  EXPECT_EQ(state_.pendingSounds.size(), 0u);
}

TEST_F(GameCommandTest, ADelayedSoundPlaysInTheFirstFrameAfterItsDelay) {
  levelFile("first.zon", "");
  // Makes a two second mono tone with the external sox program, which must be installed for this
  // test to pass its setup.
  ASSERT_EQ(std::system(("sox -n -r 22050 -b 16 -c 1 '" + tree_.path("level/tone.wav") +
                         "' synth 2 sine 440 2>/dev/null")
                            .c_str()),
            0);
  int playedAt = 0;
  runLevel("DELAY_SOUND(tone.wav, 0.5, 80, 1)\n", 50, [&](int frame) {
    // Keeps only the first frame in which the channel carries the name; later frames still find it
    // there because the tone is long.
    if (playedAt == 0 && engine_->soundSystem().channel(1).name == "tone.wav") playedAt = frame;
  });
  ASSERT_GT(playedAt, 0);
  // Frames take 16.667 ms of the virtual clock: the 31st starts when exactly 500 ms have
  // passed, the 32nd when more have.
  EXPECT_EQ(playedAt, 32);
}

// ---- View limits ----------------------------------------------------------------------

struct LimitCase {
  const char* name;
  const char* line;  // "" keeps the defaults, 30 and 170 degrees
  // The pitch the test sets after each frame, as if the player had looked there.
  float pitchDegrees;
  float expectedDegrees;
};
// A failing case is printed by its name.
void PrintTo(const LimitCase& c, std::ostream* out) {
  *out << c.name;
}

class LimitViewTest : public GameCommandTest, public testing::WithParamInterface<LimitCase> {};

// Each frame reads the pitch first and then pushes it to the wanted angle again, so each later
// reading shows whether that one frame limited it. With limits 60 and 120, a pitch of 10 must come
// back as 60.
TEST_P(LimitViewTest, KeepsThePitchInsideTheLimitsEveryFrame) {
  std::vector<float> pitches;
  runLevel(std::string(GetParam().line) + "\n", 4, [&](int) {
    float yaw = 0, pitch = 0, fov = 0;
    engine_->GetView(&yaw, &pitch, &fov);
    // The engine works in radians; dividing by Degree gives degrees for the comparison.
    pitches.push_back(pitch / Degree);
    engine_->SetViewDirection(yaw, GetParam().pitchDegrees * Degree);
  });
  ASSERT_EQ(pitches.size(), 4u);
  // Starts at the second frame, because the first reading was taken before the test had set any
  // pitch.
  for (size_t frame = 1; frame < pitches.size(); ++frame) {
    EXPECT_NEAR(pitches[frame], GetParam().expectedDegrees, 0.01) << "frame " << frame + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitViewTest,
                         testing::Values(LimitCase{"BelowTheLow", "LIMIT_VIEW(60, 120)", 10, 60},
                                         LimitCase{"AboveTheHigh", "LIMIT_VIEW(60, 120)", 150, 120},
                                         LimitCase{"Inside", "LIMIT_VIEW(60, 120)", 100, 100},
                                         LimitCase{"DefaultLow", "", 5, 30},
                                         LimitCase{"DefaultHigh", "", 179, 170}),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                           return info.param.name;
                         });

// ---- PLAY_AMB, QUIT_URL, STORE_STATE --------------------------------------------------

TEST_F(GameCommandTest, PlayAmbientRemembersTheNameCutTo63Characters) {
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
  // Seventy characters exceed the limit by seven, so the result shows the name is cut and not
  // refused.
  engine_->ExecuteLine(("PLAY_AMB(" + std::string(70, 'a') + ")").c_str());
  EXPECT_EQ(state_.ambientSound, std::string(63, 'a'));
}

TEST_F(GameCommandTest, QuitUrlAsksForTheSetPageNotTheOneGiven) {
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n"));
  // The address is set by the test beforehand. QUIT_URL needs an argument to raise the request,
  // but the argument's text does not replace this address.
  state_.quitPageAddress = "https://example.org/thanks";
  engine_->ExecuteLine("QUIT_URL()");
  EXPECT_FALSE(state_.quitPageRequested);
  engine_->ExecuteLine("QUIT_URL(\"https://elsewhere.example/\")");
  EXPECT_TRUE(state_.quitPageRequested);
  EXPECT_EQ(state_.quitPageAddress, "https://example.org/thanks");
}

TEST_F(GameCommandTest, StoredValuesComeBackInAnyVariable) {
  ASSERT_TRUE(loadScript("[VAR] : a = 2.5\n[VAR] : b = 0\n[WARP] : first.vr , first.zon\n"));
  // Slot 255 is the last valid one, and 256 is the first number past the end.
  engine_->ExecuteLine("STORE_STATE(255, a)");
  engine_->ExecuteLine("STORE_STATE(256, a)");       // outside the slots: nothing
  engine_->ExecuteLine("STORE_STATE(3, nonsense)");  // does not evaluate: the slot keeps 0
  engine_->ExecuteLine("RETRIEVE_STATE(255, b)");
  EXPECT_EQ(variable("b"), 2.5f);
  // b holds 2.5 at this point, so reading 0 shows that the slot's value was really copied.
  engine_->ExecuteLine("RETRIEVE_STATE(3, b)");
  EXPECT_EQ(variable("b"), 0.0f);
  // A negative slot is out of range too, and the variable must keep its own 2.5.
  engine_->ExecuteLine("RETRIEVE_STATE(-1, a)");
  EXPECT_EQ(variable("a"), 2.5f);
}

// ---- The light ------------------------------------------------------------------------

struct BlendCase {
  const char* name;
  // Strength of the light from 0 (frame only) to 31 (light only).
  int level;
  uint16_t lightColour, framePixel, expected;
};
// A failing case is printed by its name.
void PrintTo(const BlendCase& c, std::ostream* out) {
  *out << c.name;
}

class LightBlendTest : public testing::TestWithParam<BlendCase> {};

TEST_P(LightBlendTest, BlendsByLevel) {
  const light::BlendTable table = light::makeBlendTable();
  // A light pixel packs the level above bit 16 and the RGB565 colour in the low 16 bits: level 31
  // with colour 0x1234 is 0x1F1234.
  const uint32_t value = uint32_t(GetParam().level) << 16 | GetParam().lightColour;
  EXPECT_EQ(light::lightPixel(table, GetParam().framePixel, value), GetParam().expected);
}

// At level 1, black light over white gives (240 * 31 * 8) / 248 = 240 in each channel, or 30 in
// five bits, which packs to 0xF79E. Levels 0 and 31 return one of the colours whole: 0x1234 has
// green's lowest bit set and keeps it.
INSTANTIATE_TEST_SUITE_P(
    Levels, LightBlendTest,
    testing::Values(BlendCase{"LevelZeroLeavesTheFrame", 0, 0x0000, 0xFFFF, 0xFFFF},
                    BlendCase{"LevelOneDarkensWhiteALittle", 1, 0x0000, 0xFFFF, 0xF79E},
                    BlendCase{"LevelThirtyIsAlmostTheLight", 30, 0xFFFF, 0x0000, 0xF79E},
                    BlendCase{"LevelThirtyOneIsTheLight", 31, 0x1234, 0xFFFF, 0x1234},
                    // Green is blended on its top five bits: its lowest bit is dropped.
                    BlendCase{"LevelOneKeepsBlackBlack", 1, 0x0000, 0x0000, 0x0000}),
    [](const testing::TestParamInfo<BlendCase>& info) { return info.param.name; });

TEST(LightTable, TheFormulaAtItsEnds) {
  const light::BlendTable table = light::makeBlendTable();
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) {
      // The indexes are level, light channel and frame channel. At level 0 only the frame counts
      // and at level 31 only the light, each scaled from five bits to eight.
      EXPECT_EQ(table[0][size_t(r)][size_t(c)], 8 * c);
      EXPECT_EQ(table[31][size_t(r)][size_t(c)], 8 * r);
    }
  }
  // Both checks work out to 1984 / 248 = 8, one five-bit step: the smallest share of full light
  // over black, and of a full frame under black light.
  EXPECT_EQ(table[1][31][0], ((8 * 31 * 8) / 248) & 0xF8);
  EXPECT_EQ(table[30][0][31], (((248 - 240) * 31 * 8) / 248) & 0xF8);
}

// A light picture: the TGA header, then `pixels` BGRA pixels of one value.
std::string lightFile(int pixels, uint8_t red, uint8_t alpha) {
  // The header stays all zero, so its size fields say nothing; the software light has to take the
  // pixels as rows of 640.
  std::string file(18, '\0');
  for (int i = 0; i < pixels; ++i) file += {char(0), char(0), char(red), char(alpha)};
  return file;
}

TEST_F(GameCommandTest, AShortLightFileLightsOnlyWhatWasRead) {
  // 700 pixels fill row 0 and the first 60 of row 1, so the last one read has index 699 and lies
  // at (59, 1). Alpha 255 becomes level 31 and red 255 becomes 0xF800.
  levelFile("light.tga", lightFile(640 + 60, 255, 255));
  runLevel("START_LIGHT(light.tga)\n", 2);
  ASSERT_EQ(state_.lightImage.size(), 640u * 480u);
  EXPECT_EQ(state_.lightImage[0], 31u << 16 | 0xF800);
  EXPECT_EQ(state_.lightImage[699], 31u << 16 | 0xF800);
  // The image always has the full screen's size, and unread pixels stay 0, which is level 0 and
  // leaves the frame as it is.
  EXPECT_EQ(state_.lightImage[700], 0u);
  // The frame is red where the light was read and the grey picture elsewhere.
  EXPECT_EQ(pixel(10, 0), spritetest::Red);
  EXPECT_EQ(pixel(59, 1), spritetest::Red);
  EXPECT_NE(pixel(60, 1), spritetest::Red);
  EXPECT_NE(pixel(10, 300), spritetest::Red);
}

// Only in the game's package, as the OpenGL light finds it through the engine.
TEST_F(GameCommandTest, TheSoftwareLightIsFoundInTheGamesPackage) {
  const std::string picture = lightFile(640 * 480, 255, 255);
  Bytes package = newPackageFile();
  // The picture is never written as a loose file, so a lit frame can only come from the package.
  ASSERT_TRUE(appendEntryChunks(package, "light.tga", picture.data(), uint32_t(picture.size())));
  levelFile("lights.pak", std::string(package.begin(), package.end()));
  Bytes directory = newDirectoryFile();
  // The directory names the package first and then the file that lies in it.
  appendNameChunk(directory, chunkId("QDPK"), "lights.pak");
  appendNameChunk(directory, chunkId("QDFL"), "light.tga");
  levelFile("directory.pkh", std::string(directory.begin(), directory.end()));
  // The level folder holds both directory.pkh and lights.pak, which are named without a path.
  std::filesystem::current_path(tree_.path("level"));
  engine_->SetDataHandler(new PackageHandler());
  runLevel("START_LIGHT(light.tga)\n", 2);
  ASSERT_EQ(state_.lightImage.size(), 640u * 480u);
  // The very last pixel shows that the whole picture was read, not just its beginning.
  EXPECT_EQ(state_.lightImage[640 * 480 - 1], 31u << 16 | 0xF800);
  EXPECT_EQ(pixel(320, 240), spritetest::Red);
}

TEST_F(GameCommandTest, StopLightAndAMissingFileLeaveNoLight) {
  levelFile("light.tga", lightFile(640 * 480, 255, 255));
  // The light is stopped after frame 2, so frame 3 is the one that must be drawn without it.
  runLevel("START_LIGHT(light.tga)\n", 3, [&](int frame) {
    if (frame == 2) engine_->ExecuteLine("STOP_LIGHT()");
  });
  EXPECT_TRUE(state_.lightImage.empty());
  EXPECT_NE(pixel(10, 10), spritetest::Red);
  // The second START_LIGHT fails to find its file and must also drop the picture loaded by the
  // first.
  runLevel("START_LIGHT(light.tga)\nSTART_LIGHT(missing.tga)\n", 1);
  EXPECT_TRUE(state_.lightImage.empty());
}

}  // namespace
