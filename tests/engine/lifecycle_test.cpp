// Construction, Initialise and Shutdown of the engine, and its log.

#include <gtest/gtest.h>

#include <algorithm>

#include "data/data_handler.h"
#include "tests/engine/engine_fixture.h"

namespace {

using EngineLifecycleTest = HeadlessEngineTest;

TEST_F(EngineLifecycleTest, UnknownAndMissingRenderersFailWithoutLeavingAWindow) {
  // The other tests pass 0 for the software renderer and 1 for OpenGL; these two values lie just
  // outside that range on either side.
  for (int mode : {2, -1}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(engine_->Initialise(nullptr, true, mode));
    EXPECT_EQ(engine_->GetWindowHandle(), nullptr);
    // The platform is asked as well as the engine, so a window that the engine merely forgot about
    // would still be noticed.
    EXPECT_EQ(platform_->window(), nullptr);
    EXPECT_EQ(engine_->renderer(), nullptr);
    EXPECT_EQ(engine_->GetDataHandler(), nullptr);
  }
  EXPECT_TRUE(logged_.empty());  // Initialise writes no log text
}

// The headless platform makes no OpenGL context here: the software renderer takes over, and
// the log says so once.
TEST_F(EngineLifecycleTest, OpenGlWithoutAContextFallsBackToTheSoftwareRenderer) {
  ASSERT_TRUE(engine_->Initialise(nullptr, true, 1));
  EXPECT_EQ(engine_->rendererMode(), 0);
  ASSERT_NE(engine_->renderer(), nullptr);
  EXPECT_NE(engine_->renderer()->GetFramePixels(), nullptr);  // the software frame
  const std::string expected =
      "no OpenGL context could be made (the headless platform was given no offscreen OpenGL): "
      "using the software renderer";
  EXPECT_EQ(engine_->openGlFallback(), expected);
  EXPECT_EQ(std::count(logged_.begin(), logged_.end(), expected), 1);
  engine_->Shutdown();
  // The fallback reason belongs to one Initialise: a later start that asks for the software
  // renderer directly leaves it empty, although the same engine fell back before.
  ASSERT_TRUE(engine_->Initialise(nullptr, true, 0));
  EXPECT_EQ(engine_->openGlFallback(), "");
}

TEST_F(EngineLifecycleTest, ShutdownIsHarmlessBeforeInitialiseAndTwiceAfter) {
  engine_->Shutdown();
  EXPECT_EQ(platform_->window(), nullptr);
  initialise();
  ASSERT_NE(platform_->window(), nullptr);
  ASSERT_NE(engine_->GetDataHandler(), nullptr);
  engine_->Shutdown();
  EXPECT_EQ(platform_->window(), nullptr);
  EXPECT_EQ(engine_->GetWindowHandle(), nullptr);
  EXPECT_EQ(engine_->GetDataHandler(), nullptr);
  // A constructed engine starts with the system cursor hidden, so Shutdown has to turn it back on.
  EXPECT_TRUE(engine_->systemCursorShown());
  engine_->Shutdown();
  engine_.reset();  // the destructor shuts down a third time
}

TEST_F(EngineLifecycleTest, WindowedStartsAtDeveloperLevelOneWithTheOverlay) {
  struct Case {
    bool windowed;
    int developerLevel, overlayMode;
    bool fullScreen;
  };
  for (const Case& c : {Case{true, 1, 1, false}, Case{false, 0, 0, true}}) {
    SCOPED_TRACE(c.windowed);
    // Each case gets its own engine, destroyed at the end of the pass, so no developer level or
    // overlay mode carries over. The fixture's engine_ is never initialised here and leaves the
    // platform's window to this one.
    Engine engine(*platform_);
    ASSERT_TRUE(engine.Initialise(nullptr, c.windowed, 0));
    EXPECT_EQ(engine.developerLevel(), c.developerLevel);
    EXPECT_EQ(engine.overlayMode(), c.overlayMode);
    EXPECT_EQ(engine.isFullScreen(), c.fullScreen);
    EXPECT_EQ(engine.GetWindowHandle()->isFullScreen(), c.fullScreen);
    EXPECT_EQ(engine.masterVolume(), 1.0f);
    EXPECT_EQ(engine.soundDepth(), 0.25f);
  }
}

// Nothing calls Initialise here, so these are the values the constructor leaves, the 640 by 480
// screen size included.
TEST_F(EngineLifecycleTest, StartsInFollowModeWithThePointerCapturedAndHidden) {
  EXPECT_EQ(engine_->cursorMode(), 3);
  EXPECT_EQ(engine_->cursorDisplayMode(), 3);
  EXPECT_TRUE(engine_->viewControl());
  EXPECT_FALSE(engine_->systemCursorShown());
  EXPECT_EQ(engine_->mouseButtonMask(), 3);
  EXPECT_EQ(engine_->cursorSpeed(), 128);
  EXPECT_EQ(engine_->log().scrollPosition(), 25);
  EXPECT_EQ(engine_->GetScreenWidth(), 640);
  EXPECT_EQ(engine_->GetScreenHeight(), 480);
}

TEST_F(EngineLifecycleTest, ASetDataHandlerIsKeptAcrossInitialiseAndReleasedByShutdown) {
  testfiles::CurrentDirectoryGuard guard;
  auto* handler = new PackageHandler();
  engine_->SetDataHandler(handler);
  // The count goes 1 after SetDataHandler, 2 after Initialise, 3 with the test's own reference and
  // 2 after Shutdown; the two releases at the end bring it to 0.
  EXPECT_EQ(handler->refCount, 1);
  initialise();
  EXPECT_EQ(engine_->GetDataHandler(), handler);
  EXPECT_EQ(handler->refCount, 2);
  handler->addRef();  // keep it alive to look at it after Shutdown
  engine_->Shutdown();
  EXPECT_EQ(handler->refCount, 2);
  handler->release();
  handler->release();
}

// ---- The log ------------------------------------------------------------------------

TEST_F(EngineLifecycleTest, LogKeepsTheNewest31LinesCutTo69Characters) {
  for (int index = 0; index < 40; ++index) engine_->Log(" message %d", index);
  EXPECT_STREQ(engine_->log().line(0), " message 9");
  EXPECT_STREQ(engine_->log().line(30), " message 39");
  const std::string longMessage(100, 'x');
  engine_->Log(" %s", longMessage.c_str());
  // The leading space counts towards the 69 characters, which leaves room for 68 of the 100 x's.
  EXPECT_EQ(std::string(engine_->log().line(30)), " " + std::string(68, 'x'));
  EXPECT_EQ(logged_.back(), " " + longMessage);  // the sink gets it whole
  engine_->Log(nullptr);
  // 40 numbered messages and the long one make 41; the null message never reaches the sink.
  EXPECT_EQ(logged_.size(), 41u);
}

TEST_F(EngineLifecycleTest, ErrorMessagesEndTheScriptOnlyAtDeveloperLevelZero) {
  struct Case {
    int developerLevel;
    const char* message;
    bool stillRunning;
  };
  const Case cases[] = {
      {0, "!!Unable to find '%s' script", false},
      {0, "!Line %s: unknown token", false},
      {0, " %s loaded", true},
      {1, "!!Unable to find '%s' script", true},
      {2, "!Line %s: unknown token", true},
  };
  initialise();
  ASSERT_TRUE(loadScript("[VAR] : Flag = 0\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    engine_->setDeveloperLevel(c.developerLevel);
    bool running = false;
    // The frame callback runs inside the main loop, where the running flag is set.
    static Case current;
    // The callback lambda captures nothing, so it reaches the case and the result through statics.
    // Both are set again on every pass, because `running` is a new local each time.
    static bool* observed;
    current = c;
    observed = &running;
    engine_->SetFrameCallback([](EngineInterface* engine) {
      // The flag is read straight after the message is logged and before EndScript, so a false
      // value can only come from the message itself.
      engine->Log(current.message, "x");
      *observed = static_cast<Engine*>(engine)->isRunning();
      // Ends the run in the cases whose message leaves it going; otherwise RunScript would not
      // return.
      engine->EndScript();
      return 1;
    });
    EXPECT_TRUE(engine_->RunScript(""));
    EXPECT_EQ(running, c.stillRunning);
  }
}

}  // namespace
