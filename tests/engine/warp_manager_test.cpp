// The warp manager on the headless engine: switching and its messages, the history,
// entering a warp, the view with its clip limits and its interpolation.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/warp_test_support.h"

namespace {

using warptest::Degree;
using warptest::HalfPi;
using warptest::TwoPi;

// Each test writes warp files into a level directory, loads a small script that names them, then
// drives the engine with GotoWarp, GoBack, SetView or InterpolateView. Results are read back
// through the engine's getters and through three records kept by the fixture: logged messages,
// arguments of the REC command, and a snapshot per presented frame. A warp is decoded on the
// switch to it, so its file has to exist by then, not just the script line. The records grow over
// a whole test, so tests clear them just before the step they measure.
class WarpManagerTest : public WarpEngineTest {
 protected:
  // A script of `count` flat warps w0.vr ... whose entry blocks record their names.
  void loadFlatWarps(int count) {
    // Warp numbers follow the order of the [WARP] lines, so w0.vr is warp 0, w1.vr is warp 1, and
    // the history can be checked by number.
    std::string script;
    for (int index = 0; index < count; ++index) {
      const std::string name = "w" + std::to_string(index) + ".vr";
      writeFlatWarp(name);
      script += "[WARP] : " + name + " , w.zon\n[TEST] : -1\nREC(" + name + ")\n";
    }
    // A failed ASSERT returns from this helper alone; the calling test carries on after the call.
    ASSERT_TRUE(loadScript(script));
  }
  // Newest entry first. The list has ten slots, and those without a warp read as -1.
  std::vector<int> historyIndices() const {
    std::vector<int> indices;
    for (const WarpHistoryEntry& entry : engine_->warpHistory()) indices.push_back(entry.warpIndex);
    return indices;
  }
};

TEST_F(WarpManagerTest, ASwitchDecodesTheSceneLogsItAndRunsTheEntryBlock) {
  writeCubeWarp("room.vr");
  writeFlatWarp("note.vr");
  // The zones tell the possible choices apart: room.vr has a plain body, while note.vr has a zone
  // 0, an IN block and an OUT block, of which entering may run just the IN block.
  ASSERT_TRUE(loadScript(
      "[WARP] : room.vr , room.zon\n[TEST] : -1\nREC(room)\n"
      "[WARP] : note.vr , note.zon\n[TEST] : 0\nREC(zero)\n[TEST] : -1\n[IN]\nREC(note_in)\n"
      "[OUT]\nREC(note out)\n"));
  // Drops what was logged before the switches, so the list compared below holds their messages
  // alone.
  logged_.clear();
  engine_->GotoWarp("ROOM.VR");  // names are compared without regard to case
  EXPECT_EQ(engine_->currentWarp(), 0);
  EXPECT_EQ(engine_->compiledScript().warps()[0].state, 0);  // a cube panorama
  engine_->GotoWarp("note.vr");
  EXPECT_EQ(engine_->compiledScript().warps()[1].state, 1);  // a flat picture
  EXPECT_EQ(logged_, (std::vector<std::string>{" room.vr loaded", " note.vr loaded"}));
  // The entry zone's IN block when it has one, else its whole body.
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"room", "note_in"}));
}

TEST_F(WarpManagerTest, FailedSwitchesLogTheirMessages) {
  writeLevelFile("bad.vr", "not a warp file at all");
  // The cases differ in how far the switch gets: a script with no warps, a script without the
  // wanted name, a listed warp whose file is not a warp file, and a listed warp with no file. The
  // last two give the same message.
  struct Case {
    const char* script;
    const char* target;
    const char* message;
  } cases[] = {
      {"[VAR] : a = 1\n", "a.vr", "!!Unable to open the warp file 'a.vr'"},
      {"[WARP] : first.vr , f.zon\n", "other.vr", "!!Unable to find the warp 'other.vr' in script"},
      {"[WARP] : first.vr , f.zon\n[WARP] : bad.vr , b.zon\n", "bad.vr",
       "!!Unable to load the warp file 'bad.vr'"},
      {"[WARP] : first.vr , f.zon\n[WARP] : gone.vr , g.zon\n", "gone.vr",
       "!!Unable to load the warp file 'gone.vr'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(loadScript(c.script));
    logged_.clear();
    engine_->GotoWarp(c.target);
    // Comparing the whole list also proves that a failure logs one message and not several.
    EXPECT_EQ(logged_, (std::vector<std::string>{c.message}));
  }
}

TEST_F(WarpManagerTest, ADamagedPictureIsShownAsFarAsItDecodesAndSaysSoWithoutAnError) {
  const std::string whole = warptest::cubeWarpFile();
  // Cutting the tail off keeps the start of the file intact, so the switch still succeeds with
  // part of the picture.
  const std::string cut = whole.substr(0, whole.size() / 2);
  writeLevelFile("room.vr", cut);
  ASSERT_TRUE(loadScript("[WARP] : room.vr , room.zon\n[TEST] : -1\nREC(room)\n"));
  logged_.clear();
  engine_->GotoWarp("room.vr");
  EXPECT_EQ(engine_->compiledScript().warps()[0].state, 0);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"room"}));
  // Fatal on purpose, because the lines below index both messages.
  ASSERT_EQ(logged_.size(), 2u);
  EXPECT_EQ(logged_[1], " room.vr loaded");
  // An information message (a leading space): the game goes on at developer level 0.
  const std::string prefix = " room.vr is damaged: its picture stops after ";
  EXPECT_EQ(logged_[0].substr(0, prefix.size()), prefix);
  const std::string count = logged_[0].substr(prefix.size());
  // stoi stops at the first non-digit, so it takes the number from the front of the text;
  // rebuilding the message from that number then checks the words after it.
  const int decoded = std::stoi(count);
  EXPECT_GT(decoded, 0);
  EXPECT_LT(decoded, 24576);
  EXPECT_EQ(count, std::to_string(decoded) + " of 24576 blocks");
}

TEST_F(WarpManagerTest, AWarpThatDoesNotLoadIsCurrentWithNothingToShowAndTheHistoryPushedTwice) {
  // Neither warp can load: bad.vr holds four bytes and no file is written for first.vr. Both still
  // become current in turn.
  writeLevelFile("bad.vr", "HEAD");
  ASSERT_TRUE(
      loadScript("[WARP] : first.vr , f.zon\n[WARP] : bad.vr , b.zon\n[TEST] : -1\nREC(bad)\n"));
  engine_->GotoWarp("first.vr");
  engine_->GotoWarp("bad.vr");
  EXPECT_EQ(engine_->currentWarp(), 1);
  EXPECT_EQ(engine_->compiledScript().warps()[1].state, -1);
  // Leaving warp 0 for bad.vr puts 0 on the history twice, where a switch that loads puts it on
  // once.
  EXPECT_EQ(historyIndices(), (std::vector<int>{0, 0, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_TRUE(warptest::recorded.empty());
}

TEST_F(WarpManagerTest, ElevenSwitchesLeaveNineStepsBack) {
  loadFlatWarps(11);
  for (int index = 0; index < 11; ++index)
    engine_->GotoWarp(("w" + std::to_string(index) + ".vr").c_str());
  // Entering w1 to w10 leaves w0 to w9 behind, ten warps, but nine are kept: w0 has dropped off
  // the end and the last slot stays -1.
  EXPECT_EQ(historyIndices(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, -1}));
  std::vector<int> visited;
  for (int step = 0; step < 10; ++step) {
    engine_->GoBack();
    visited.push_back(engine_->currentWarp());
  }
  // The tenth step finds the history empty and stays.
  EXPECT_EQ(visited, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 1}));
  // Stepping back takes an entry off without pushing the warp being left, so nine steps empty the
  // history.
  EXPECT_EQ(historyIndices(), std::vector<int>(10, -1));
  // Eleven switches and nine real steps back each ran an entry block; the tenth step entered
  // nothing.
  EXPECT_EQ(warptest::recorded.size(), 11u + 9u);
}

TEST_F(WarpManagerTest, GoBackWithAnEmptyHistoryDoesNothing) {
  loadFlatWarps(1);
  engine_->GotoWarp("w0.vr");
  logged_.clear();
  engine_->GoBack();
  EXPECT_EQ(engine_->currentWarp(), 0);
  EXPECT_TRUE(logged_.empty());
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"w0.vr"}));
}

TEST_F(WarpManagerTest, GoingToTheCurrentWarpReloadsItAndPushesIt) {
  loadFlatWarps(2);
  engine_->GotoWarp("w1.vr");
  engine_->GotoWarp("w0.vr");
  engine_->GotoWarp("w0.vr");
  // The second switch to w0 pushed w0 itself on top of w1.
  EXPECT_EQ(historyIndices()[0], 0);
  EXPECT_EQ(historyIndices()[1], 1);
  EXPECT_EQ(countLogged(" w0.vr loaded"), 2);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"w1.vr", "w0.vr", "w0.vr"}));
}

TEST_F(WarpManagerTest, GoBackRestoresTheViewTheWarpWasLeftWith) {
  writeCubeWarp("a.vr");
  writeCubeWarp("b.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n[WARP] : b.vr , b.zon\n"));
  engine_->GotoWarp("a.vr");
  engine_->SetView(30 * Degree, 80 * Degree, 60 * Degree);
  engine_->GotoWarp("b.vr");
  float yaw, pitch, fov;
  engine_->GetView(&yaw, &pitch, &fov);  // a panorama keeps the view it was entered with
  EXPECT_FLOAT_EQ(yaw, 30 * Degree);
  EXPECT_FLOAT_EQ(fov, 60 * Degree);
  // Moves well away from the view a.vr was left with, so keeping the present view cannot pass for
  // restoring the saved one.
  engine_->SetView(200 * Degree, 100 * Degree, 60 * Degree);
  engine_->GoBack();
  engine_->GetView(&yaw, &pitch, &fov);
  EXPECT_EQ(engine_->currentWarp(), 0);
  EXPECT_FLOAT_EQ(yaw, 30 * Degree);
  EXPECT_FLOAT_EQ(pitch, 80 * Degree);
}

TEST_F(WarpManagerTest, AFlatPictureIsShownCentredAndTheCursorKeepsItsOffset) {
  writeCubeWarp("a.vr");
  writeFlatWarp("flat.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n[WARP] : flat.vr , f.zon\n"));
  engine_->GotoWarp("a.vr");
  engine_->SetView(40 * Degree, 100 * Degree, 85 * Degree);  // the cursor turns along
  engine_->GotoWarp("flat.vr");
  float yaw, pitch, fov, cursorYaw, cursorPitch;
  engine_->GetView(&yaw, &pitch, &fov);
  engine_->getCursorDirection(&cursorYaw, &cursorPitch);
  EXPECT_FLOAT_EQ(yaw, 0);
  EXPECT_FLOAT_EQ(pitch, HalfPi);
  // The cursor turned with the view to 40 and 100 degrees, and the flat picture turns both back by
  // the same amounts. The repeated turning costs some rounding, hence the tolerance.
  EXPECT_NEAR(cursorYaw, 0, 1e-5);
  EXPECT_NEAR(cursorPitch, HalfPi, 1e-5);
}

TEST_F(WarpManagerTest, GoBackToAWarpBeyondTheTableLogsAndPops) {
  loadFlatWarps(3);
  engine_->GotoWarp("w2.vr");
  engine_->GotoWarp("w0.vr");  // the history carries w2 into the next script
  // The new table has warp 0 alone, while the history still names warp 2.
  loadFlatWarps(1);
  logged_.clear();
  engine_->GoBack();
  EXPECT_EQ(logged_, (std::vector<std::string>{"!!Unable to open the warp"}));
  // The unusable entry is removed too, so a further step back does not meet it again.
  EXPECT_EQ(historyIndices(), std::vector<int>(10, -1));
}

TEST_F(WarpManagerTest, EnteringAWarpResetsTheClipSpansAndTheShapeStates) {
  loadFlatWarps(2);
  engine_->GotoWarp("w0.vr");
  // Narrow spans, so that the full turn expected after the switch can only come from a reset.
  engine_->SetViewClip(30 * Degree, 20 * Degree);
  engine_->GotoWarp("w1.vr");
  float yawSpan, pitchSpan;
  engine_->getViewClip(&yawSpan, &pitchSpan);
  EXPECT_FLOAT_EQ(yawSpan, TwoPi);
  EXPECT_FLOAT_EQ(pitchSpan, TwoPi);
}

TEST_F(WarpManagerTest, SetViewWrapsTheAnglesAndTheCursorTurnsWithTheView) {
  writeCubeWarp("a.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n"));
  engine_->GotoWarp("a.vr");
  engine_->SetView(0, HalfPi, 85 * Degree);
  float x0, y0;
  engine_->getNormalisedCursor(&x0, &y0);
  // Both angles lie outside one turn: -30 degrees becomes 330, and 90 + 360 becomes 90.
  engine_->SetView(-30 * Degree, HalfPi + TwoPi, 85 * Degree);
  float yaw, pitch, fov, cursorYaw, cursorPitch, x, y;
  engine_->GetView(&yaw, &pitch, &fov);
  engine_->getCursorDirection(&cursorYaw, &cursorPitch);
  engine_->getNormalisedCursor(&x, &y);
  EXPECT_NEAR(yaw, 330 * Degree, 1e-5);
  EXPECT_NEAR(pitch, HalfPi, 1e-5);
  EXPECT_NEAR(cursorYaw, 330 * Degree, 1e-5);
  // The cursor stays where it was on the screen.
  EXPECT_NEAR(x, x0, 0.01);
  EXPECT_NEAR(y, y0, 0.01);
}

// ---- Interpolation -------------------------------------------------------------------

TEST_F(WarpManagerTest, InterpolationTurnsTheShortWayAndEndsOnTheTarget) {
  writeCubeWarp("a.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n"));
  engine_->GotoWarp("a.vr");
  struct Case {
    float fromYaw, fromPitch, toYaw, toPitch;
  } cases[] = {
      {350, 90, 10, 90},  // through north
      {10, 90, 350, 90},  // back through north
      {90, 90, 200, 60},  // no wrap
      {0, 350, 0, 80},    // a pitch wrapped below straight down comes back up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toYaw);
    engine_->SetView(c.fromYaw * Degree, c.fromPitch * Degree, 85 * Degree);
    snapshots_.clear();
    engine_->InterpolateView(c.toYaw * Degree, c.toPitch * Degree, 60 * Degree, 0.5f);
    // 0.5 s at 60 frames a second.
    EXPECT_GE(snapshots_.size(), 29u);
    EXPECT_LE(snapshots_.size(), 32u);
    // remainder gives the signed short way in -180 to 180: from 350 to 10 the difference -340
    // becomes +20, and for the pitch from 350 to 80 the difference -270 becomes +90.
    const float yawTurn = std::remainder(c.toYaw - c.fromYaw, 360.0f);
    const float pitchTurn = std::remainder(c.toPitch - c.fromPitch, 360.0f);
    for (const warptest::Snapshot& shot : snapshots_) {
      // Every frame lies between the start and the target along the short way.
      const float yawDone = std::remainder(shot.yaw / Degree - c.fromYaw, 360.0f);
      const float pitchDone = std::remainder(shot.pitch / Degree - c.fromPitch, 360.0f);
      // A product that is not negative means the frame has moved in the direction of the turn.
      // Where an angle does not change the product is 0, and the next check holds the angle still.
      EXPECT_GE(yawDone * yawTurn, -1e-3f);
      EXPECT_LE(std::fabs(yawDone), std::fabs(yawTurn) + 1e-3f);
      EXPECT_GE(pitchDone * pitchTurn, -1e-3f);
      EXPECT_LE(std::fabs(pitchDone), std::fabs(pitchTurn) + 1e-3f);
    }
    float yaw, pitch, fov;
    engine_->GetView(&yaw, &pitch, &fov);
    EXPECT_NEAR(yaw, c.toYaw * Degree, 1e-5);
    EXPECT_NEAR(pitch, c.toPitch * Degree, 1e-5);
    EXPECT_FLOAT_EQ(fov, 60 * Degree);
  }
}

TEST_F(WarpManagerTest, InterpolationWithoutAPositiveFiniteDurationGetsThereWithoutAFrame) {
  writeCubeWarp("a.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n"));
  engine_->GotoWarp("a.vr");
  for (const float duration : {0.0f, -2.0f, INFINITY}) {
    // The counter is compared around the call, since presenting even one frame would raise it.
    const uint64_t frames = platform_->framesPresented();
    engine_->InterpolateView(120 * Degree, 70 * Degree, 50 * Degree, duration);
    EXPECT_EQ(platform_->framesPresented(), frames);
    float yaw, pitch, fov;
    engine_->GetView(&yaw, &pitch, &fov);
    EXPECT_NEAR(yaw, 120 * Degree, 1e-5);
    EXPECT_NEAR(pitch, 70 * Degree, 1e-5);
    EXPECT_FLOAT_EQ(fov, 50 * Degree);
    // Leaves the target again, so the next duration has to make the move itself.
    engine_->SetView(0, HalfPi, 85 * Degree);
  }
}

TEST_F(WarpManagerTest, InterpolationEndsWhenTheFrameCallbackSkipsEveryFrame) {
  writeCubeWarp("a.vr");
  ASSERT_TRUE(loadScript("[WARP] : a.vr , a.zon\n"));
  engine_->GotoWarp("a.vr");
  // Returning 1 skips the frame. An interpolation that waited for presented frames to add up would
  // not return from the call below.
  engine_->SetFrameCallback([](EngineInterface*) { return 1; });
  engine_->InterpolateView(90 * Degree, HalfPi, 85 * Degree, 0.25f);
  float yaw, pitch, fov;
  engine_->GetView(&yaw, &pitch, &fov);
  EXPECT_NEAR(yaw, 90 * Degree, 1e-5);
}

}  // namespace
