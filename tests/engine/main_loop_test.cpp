// The main loop on the headless platform: loading, the frame order, the callbacks, the ways
// a run ends, the blocking step and fade.

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

namespace {

// What happened, in order, across the callbacks and the platform's frame sink.
std::vector<std::string>* events;

int recordFrame(EngineInterface*) {
  events->push_back("frame");
  return 0;
}

int recordOverlay(EngineInterface*, void* pixels, int pitch, int bits) {
  events->push_back(pixels && pitch == 1280 && bits == 16 ? "overlay" : "overlay without frame");
  return 0;
}

class MainLoopTest : public HeadlessEngineTest {
 protected:
  // Opening the display presents one frame; three more follow in the main loop.
  static platform::HeadlessSettings quitAfterThreeFrames() {
    platform::HeadlessSettings settings;
    settings.quitAfterFrames = 4;
    return settings;
  }
  void initialise(bool windowed = false) {
    HeadlessEngineTest::initialise(windowed);
    recorded_.clear();
    framesAtStart_ = platform_->framesPresented();
  }
  uint64_t framesInLoop() const { return platform_->framesPresented() - framesAtStart_; }
  uint64_t framesAtStart_ = 0;
  MainLoopTest() : HeadlessEngineTest(quitAfterThreeFrames()) {
    events = &recorded_;
    platform_->setFrameSink(
        [this](const uint16_t*, int, int, int, uint32_t) { recorded_.push_back("present"); });
  }
  std::vector<std::string> recorded_;
};

TEST_F(MainLoopTest, EveryFrameRunsTheFrameCallbackThenTheOverlayThenPresents) {
  initialise();
  engine_->SetFrameCallback(recordFrame);
  engine_->SetOverlayCallback(recordOverlay);
  ASSERT_TRUE(loadScript("[VAR] : A = 1\n"));
  EXPECT_FALSE(engine_->RunFromFirstWarp());  // ended by the quit message
  const std::vector<std::string> frame = {"frame", "overlay", "present"};
  std::vector<std::string> expected;
  for (int count = 0; count < 3; ++count)
    expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(recorded_, expected);
}

TEST_F(MainLoopTest, AFrameCallbackReturningOneSkipsDrawingButTheLoopGoesOn) {
  initialise();
  static int calls;
  calls = 0;
  engine_->SetFrameCallback([](EngineInterface* engine) {
    if (++calls == 5) engine->EndScript();
    return calls % 2;  // every other frame is skipped
  });
  engine_->SetOverlayCallback(recordOverlay);
  EXPECT_TRUE(engine_->RunScript(""));
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(recorded_, (std::vector<std::string>{"overlay", "present", "overlay", "present"}));
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheRunWithFalse) {
  initialise();
  platform::Message close;
  close.kind = platform::MessageKind::Close;
  platform_->scheduleMessage(framesAtStart_ + 1, close);
  EXPECT_FALSE(engine_->RunScript(""));
  EXPECT_EQ(framesInLoop(), 1u);
  EXPECT_TRUE(engine_->GetWindowHandle()->isDestroyed());
  EXPECT_EQ(platform_->window(), nullptr);
}

TEST_F(MainLoopTest, AScriptThatEndsInItsEntryBlockReturnsTrueAndIsUnloaded) {
  initialise();
  static int unloads;
  unloads = 0;
  float valueAtUnload = -1;
  engine_->setScriptUnloadHook([&valueAtUnload](Engine& engine) {
    ++unloads;
    engine.GetVariable("Score", &valueAtUnload);
  });
  ASSERT_TRUE(
      loadScript("[VAR] : Score = 2\n"
                 "[WARP] : first.vr , first.zon\n"
                 "[TEST] : -1\n"
                 "ADD(Score, Score, 40)\n"
                 "END\n"
                 "ADD(Score, Score, 1000)\n"));
  EXPECT_TRUE(engine_->RunFromFirstWarp());
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(valueAtUnload, 42.0f);
  EXPECT_EQ(engine_->GetVariableCount(), 0);
  EXPECT_EQ(engine_->currentWarp(), -1);
  EXPECT_FALSE(engine_->scriptLoaded());
  EXPECT_EQ(framesInLoop(), 0u);
}

TEST_F(MainLoopTest, AMissingScriptLogsBothMessagesAndRunsEmptyForDevelopersOnly) {
  tree_.write("empty/readme.txt", "");
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed);
    auto platform = platform::createHeadlessPlatform(quitAfterThreeFrames());
    Engine engine(*platform);
    std::vector<std::string> logged;
    engine.setLogSink([&logged](const std::string& message) { logged.push_back(message); });
    ASSERT_TRUE(engine.Initialise(nullptr, windowed, 0));
    const uint64_t framesAtStart = platform->framesPresented();
    // At developer level 0 the level ends at once, the loader's message its error; at a
    // developer level it runs with no warps until the quit message.
    EXPECT_EQ(engine.LoadAndRunScript(tree_.path("empty").c_str(), "script.lst"), !windowed);
    EXPECT_EQ(logged, (std::vector<std::string>{" Starting 'script.lst' script",
                                                "!!Unable to find 'script.lst' script",
                                                "!!Unable to load 'script.lst' script"}));
    EXPECT_EQ(platform->framesPresented() - framesAtStart, windowed ? 3u : 0u);
    const Engine::ScriptError& error = engine.scriptError();
    EXPECT_EQ(error.message, windowed ? "" : "!!Unable to find 'script.lst' script");
    EXPECT_EQ(error.scriptPath, windowed ? "" : tree_.path("empty") + "/script.lst");
    EXPECT_EQ(error.fileLine, 0);
  }
}

// The error that ends a run at developer level 0 is kept with the line of the file it is
// about: the line it names, or the statement running when it was logged.
struct EndingErrorCase {
  const char* name;
  const char* script;
  const char* message;  // "" when no error ends the run
  int fileLine;
};
// A failing case is printed by its name.
void PrintTo(const EndingErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class EndingErrorTest : public MainLoopTest, public testing::WithParamInterface<EndingErrorCase> {};

TEST_P(EndingErrorTest, TheFirstErrorOfTheRunIsKeptWithItsLine) {
  initialise();
  tree_.write("level/first.vr", testfiles::flatWarpFile());
  tree_.write("level/script.lst", GetParam().script);
  ASSERT_TRUE(engine_->LoadScript(tree_.path("level").c_str(), "script.lst"));
  engine_->RunFromFirstWarp();
  EXPECT_EQ(engine_->scriptError().message, GetParam().message);
  EXPECT_EQ(engine_->scriptError().fileLine, GetParam().fileLine);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EndingErrorTest,
    testing::Values(
        // Blank lines and comment lines count in the file, not in the engine's numbering.
        EndingErrorCase{"TheLineAMessageNamesIsCountedInTheFile",
                        "[WARP] : first.vr , first.zon\n\n; the entry\n[TEST] : -1\r\n\r\n"
                        "\nFLY(1)\nEND\n",
                        "!Line 3: Syntax error (unknown function)", 7},
        EndingErrorCase{"AMessageWithoutALineTakesTheRunningStatement",
                        "[WARP] : first.vr , first.zon\n[TEST] : -1\n\nGOTO_WARP(nowhere.vr)\n",
                        "!!Unable to find the warp 'nowhere.vr' in script", 4},
        EndingErrorCase{"OnlyTheFirstErrorIsKept",
                        "[VAR] : A = 0\n[WARP] : first.vr , first.zon\n[TEST] : -1\n"
                        "FLY(1)\nWALK(2)\n",
                        "!Line 3: Syntax error (unknown function)", 4},
        EndingErrorCase{"DeclarationMessagesDoNotEndTheRun",
                        "[VAR] : A = Later\n[WARP] : first.vr , first.zon\n[TEST] : -1\nEND\n", "",
                        0},
        EndingErrorCase{"AMissingFirstSceneHasNoLine", "[WARP] : gone.vr , gone.zon\n",
                        "!!Unable to load the warp file 'gone.vr'", 0}),
    [](const testing::TestParamInfo<EndingErrorCase>& info) { return info.param.name; });

TEST_F(MainLoopTest, PresentedFramesAreCounted) {
  initialise();
  const uint64_t before = engine_->presentedFrames();
  EXPECT_FALSE(engine_->RunScript(""));
  EXPECT_EQ(engine_->presentedFrames() - before, 3u);
}

TEST_F(MainLoopTest, CompileMessagesDoNotEndTheRunThatFollows) {
  initialise();  // developer level 0
  ASSERT_TRUE(loadScript("[VAR] : A = Later\n"));
  ASSERT_EQ(logged_.size(), 3u);  // starting, the unrecognized token, no warp
  EXPECT_EQ(logged_[1], "!Line 0: Unrecognized token 'Later'");
  EXPECT_FALSE(engine_->RunFromFirstWarp());
  EXPECT_EQ(framesInLoop(), 3u);
}

TEST_F(MainLoopTest, AnUnknownStartWarpEndsTheRunAtDeveloperLevelZeroOnly) {
  for (bool windowed : {false, true}) {
    SCOPED_TRACE(windowed);
    // A platform of its own: a destroyed window leaves its quit message behind.
    auto platform = platform::createHeadlessPlatform(quitAfterThreeFrames());
    Engine engine(*platform);
    ASSERT_TRUE(engine.Initialise(nullptr, windowed, 0));
    tree_.write("level/first.vr", testfiles::flatWarpFile());
    tree_.write("level/script.lst", "[WARP] : first.vr , first.zon\n");
    ASSERT_TRUE(engine.LoadScript(tree_.path("level").c_str(), "script.lst"));
    const bool result = engine.RunScript("nowhere.vr");
    EXPECT_EQ(result, !windowed);  // windowed, only the quit message ends it
    EXPECT_EQ(platform->framesPresented(), windowed ? 4u : 1u);
  }
}

TEST_F(MainLoopTest, StepRunsOneFrameAndStopsOnceTheScriptHasEnded) {
  initialise();
  engine_->SetFrameCallback(recordFrame);
  static bool stepsOk;
  stepsOk = false;
  ASSERT_TRUE(loadScript("[WARP] : first.vr , first.zon\n[TEST] : -1\nBLOCKING_STEPS()\nEND\n"));
  static const GameCommand commands[] = {{"BLOCKING_STEPS",
                                          [](EngineInterface* engine, int, int, char**) {
                                            stepsOk = engine->Step() && engine->Step();
                                            engine->EndScript();
                                            stepsOk = stepsOk && !engine->Step();
                                            return 0;
                                          }},
                                         {nullptr, nullptr}};
  engine_->SetGameCommandTable(commands);
  EXPECT_TRUE(engine_->RunFromFirstWarp());
  EXPECT_TRUE(stepsOk);
  EXPECT_EQ(std::count(recorded_.begin(), recorded_.end(), "frame"), 2);
}

TEST_F(MainLoopTest, AFadeThatNoFrameAdvancesEndsAfterItsDurationInsteadOfHanging) {
  initialise();
  // Without a scene nothing runs the fade; with every frame skipped no frame is presented.
  for (FrameCallback callback :
       {FrameCallback{nullptr}, FrameCallback{[](EngineInterface*) { return 1; }}}) {
    engine_->SetFrameCallback(callback);
    const uint32_t start = engine_->GetTicks();
    engine_->StartFade(1, 0.5f);
    const float seconds = engine_->TicksToSeconds(engine_->GetTicks() - start);
    EXPECT_GE(seconds, 0.5f);
    EXPECT_LT(seconds, 2.0f);
    EXPECT_TRUE(engine_->viewControl());
  }
  engine_->StartFade(0, 0.0f);  // no duration: over at once
  engine_->StartFade(0, -1.0f);
}

}  // namespace
