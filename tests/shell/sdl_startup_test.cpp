// One start-up of the game on the SDL platform under X (label x11): the window opens with
// the game's caption, a level runs its frames and the game ends normally.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/engine.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/game_shell.h"
#include "tests/engine/test_files.h"

// SDL's session-bus connection (libdbus) is never freed by the library itself; only the
// sanitizer build sees it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

TEST(SdlStartup, RunsALevelInARealWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (scripts/with-xvfb.sh)";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testfiles::CurrentDirectoryGuard guard;
  testfiles::TempTree tree;
  tree.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree.write("a/script.lst", "[VAR] : Frames = 0\n");
  std::filesystem::current_path(tree.path());

  std::string error;
  std::unique_ptr<platform::Platform> sdl = platform::createSdlPlatform({}, &error);
  ASSERT_NE(sdl, nullptr) << error;
  ShellSettings settings;
  settings.windowed = true;
  GameShell shell(*sdl, settings);
  static std::string caption;
  static int frames;
  frames = 0;
  shell.setEngineSetup([&shell](Engine& engine) {
    caption = engine.GetWindowHandle()->caption();
    // Ten frames, then the script ends and the game with it (as EXIT_GAME would).
    engine.SetFrameCallback([](EngineInterface* running) {
      if (++frames == 10) running->EndScript();
      return 0;
    });
    engine.setScriptUnloadHook([&shell](Engine&) { shell.state().currentLevelName.clear(); });
  });
  EXPECT_EQ(shell.run(), ExitNormal) << shell.startupError();
  EXPECT_EQ(caption, "Sethara");
  EXPECT_EQ(frames, 10);
}

}  // namespace
