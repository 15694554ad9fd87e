// Start-up and the level sequence of the game shell, on the headless platform with level
// files and level directories in a temporary tree.

#include "shell/game_shell.h"
#include "shell/game_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/system.h"
#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"

namespace {

// A level script that marks its run with a variable named `mark` and ends as soon as its
// warp has been entered.
std::string levelScript(const std::string& mark) {
  // The mark is the first variable the script declares, because the fixture identifies a finished
  // run by reading variable 0. For the mark "b" the script opens with "[VAR] : b = 1", so the run
  // is recorded as "b".
  return "[VAR] : " + mark + " = 1\n[WARP] : w.vr , w.zon\n[TEST] : -1\nEND\n";
}

// Writes a level directory: its script and its warp.
void writeLevel(const testfiles::TempTree& tree, const std::string& directory,
                const std::string& mark) {
  tree.write(directory + "/script.lst", levelScript(mark));
  // The file name has to match the [WARP] line in levelScript.
  tree.write(directory + "/w.vr", testfiles::flatWarpFile());
}

// Sets an environment variable for the guard's scope. The destructor removes the variable instead
// of putting back an earlier value, and the name is kept as a bare pointer, so it must outlive the
// guard, as a string literal does.
class EnvironmentGuard {
 public:
  EnvironmentGuard(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentGuard() { unsetenv(name_); }

 private:
  const char* name_;
};

// Runs a real shell against a temporary game folder and keeps what it did. The shell and its
// engine exist only inside run(), so whatever a test wants to check afterwards is copied into
// members: the runs through the unload hook, the messages through the report callback, the final
// state once the shell returns.
class GameShellTest : public testing::Test {
 protected:
  GameShellTest() {
    platform::HeadlessSettings settings;
    settings.quitAfterFrames = 1000;  // bounds a level that would never end
    platform_ = platform::createHeadlessPlatform(settings);
    // MODE=0 selects the software renderer. Without it the default would be OpenGL, which falls
    // back here with an extra report and would upset the tests that compare the whole list of
    // reports. Tests of the settings remove or overwrite this file.
    tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
  }

  // Runs the shell in the tree's root; after `maxRuns` level runs the level name is
  // emptied, as EXIT_GAME does, which ends the sequence.
  int run(size_t maxRuns = 3, ShellSettings settings = {}) {
    // The tree's root becomes the shell's start directory, which is why level paths and game.ini
    // are found there without naming the tree.
    std::filesystem::current_path(tree_.path());
    GameShell shell(*platform_, std::move(settings));
    shell.setReport([this](const std::string& text) { reports_.push_back(text); });
    // The callbacks capture the local shell and maxRuns by reference, which holds because they are
    // used while shell.run() is on the stack. The subclass hook setup() goes first, before the
    // unload hook is installed.
    shell.setEngineSetup([&](Engine& engine) {
      setup(engine);
      // Called as a level's script is unloaded, while its variables can still be read and its
      // directory is still current. One entry goes into both lists per call, so directories_[i]
      // belongs to runs_[i].
      engine.setScriptUnloadHook([&](Engine& unloading) {
        char name[32] = "(none)";
        float value = 0;
        unloading.GetVariableAt(0, name, &value);
        runs_.push_back(name);
        directories_.push_back(platform::currentDirectory());
        // The run is recorded before the comparison, so a limit of 3 gives three entries: the name
        // is cleared in the third unload. runs_ is not emptied between calls of run() in one test,
        // so the limit counts runs over the whole test, and >= still stops a second call.
        if (runs_.size() >= maxRuns) shell.state().currentLevelName.clear();
      });
    });
    const int code = shell.run();
    // The state and the error text are copied because the shell is destroyed on return.
    state_ = shell.state();
    startupError_ = shell.startupError();
    return code;
  }
  // Override this to inspect the engine or to add hooks to it before the level plays.
  virtual void setup(Engine&) {}

  // Declared before the tree, so it is constructed first and destroyed last.
  testfiles::CurrentDirectoryGuard directoryGuard_;
  testfiles::TempTree tree_;
  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::vector<std::string> runs_;
  std::vector<std::string> directories_;
  std::vector<std::string> reports_;
  ShellState state_;
  std::string startupError_;
};

// ---- The level sequence ---------------------------------------------------------------

struct SequenceCase {
  const char* name;
  const char* levelFile;
  std::vector<std::string> levelDirectories;  // relative to the start directory
  // The marks of the runs in order. The test uses each directory's name as its mark, so these are
  // PATH values and not level NAMEs.
  std::vector<std::string> expectedRuns;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* out) {
  *out << c.name;
}

class LevelSequenceTest : public GameShellTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(LevelSequenceTest, RunsTheLevelsItFinds) {
  tree_.write("game.wbm", GetParam().levelFile);
  for (const std::string& directory : GetParam().levelDirectories) {
    // The directory doubles as the mark, so an entry "two" in runs_ could only come from the level
    // in directory "two".
    writeLevel(tree_, directory, directory);
  }
  // The default limit of three runs ends a level that replays itself. That is far below the
  // shell's own limit on runs without a frame, so the exit is a normal one.
  EXPECT_EQ(run(), ExitNormal);
  EXPECT_EQ(runs_, GetParam().expectedRuns);
  EXPECT_EQ(platform_->window(), nullptr);  // the engine is gone
}

// Expectations of three equal entries mean that the level was chosen and then replayed up to the
// limit; an empty list means that no level could start, which is still a normal exit. The lambda
// turns the case name into the test's suffix, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    LevelFiles, LevelSequenceTest,
    testing::Values(
        // A script that ends without a game command replays the same level.
        SequenceCase{"TheFirstHdLevelStartsAndReplays",
                     "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nNAME=a\nPATH=a\n"
                     "[LEVEL_1]\nMEDIA=HD\nNAME=b\nPATH=b\n",
                     {"a", "b"},
                     {"b", "b", "b"}},
        SequenceCase{"AllOnCdStartsWithTheFirst",
                     "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nNAME=a\nPATH=a\n"
                     "[LEVEL_1]\nMEDIA=CD\nNAME=b\nPATH=b\n",
                     {"a", "b"},
                     {"a", "a", "a"}},
        SequenceCase{"OfTwoEqualNamesTheFirstRuns",
                     "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=HD\nNAME=x\nPATH=one\n"
                     "[LEVEL_1]\nMEDIA=HD\nNAME=x\nPATH=two\n",
                     {"one", "two"},
                     {"one", "one", "one"}},
        // Lower-case "hd" is a CD level: found under the start directory, it runs.
        SequenceCase{"LowerCaseHdIsLookedForLikeACdLevel",
                     "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=hd\nNAME=a\nPATH=a\n",
                     {"a"},
                     {"a", "a", "a"}},
        // A CD level found nowhere switches to the level that asks for its disc.
        SequenceCase{"AMissingCdLevelAsksForItsDisc",
                     "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nCDINDEX=3\nNAME=a\nPATH=a\n"
                     "[LEVEL_1]\nMEDIA=HD\nNAME=cd_3\nPATH=disc\n",
                     {"disc"},
                     {"disc", "disc", "disc"}},
        SequenceCase{"AMissingCdLevelWithoutADiscLevelEndsTheGame",
                     "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=CD\nCDINDEX=3\nNAME=a\nPATH=a\n",
                     {},
                     {}},
        SequenceCase{"NoLevelsNoGame", "[GAME]\nLEVELS=0\n", {"a"}, {}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// Both levels are on CD, so the first one, "start", is chosen, but its directory "a" is never
// written. CDINDEX=1 leads to the level named "cd_1", and the name of the level that could not be
// found has to survive in returnLevelName.
TEST_F(GameShellTest, TheMissingCdLevelIsRememberedForTheDiscLevel) {
  tree_.write("game.wbm",
              "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nCDINDEX=1\nNAME=start\nPATH=a\n"
              "[LEVEL_1]\nMEDIA=CD\nNAME=cd_1\nPATH=disc\n");
  writeLevel(tree_, "disc", "disc");
  EXPECT_EQ(run(1), ExitNormal);
  EXPECT_EQ(state_.returnLevelName, "start");
}

// The same relative path exists on the disc and in the game folder with different marks, so the
// mark shows which copy ran. PATH is written with a backslash and must still find "levels/a".
TEST_F(GameShellTest, CdLevelsAreFoundInTheCdRomRootsFirst) {
  testfiles::TempTree disc;
  writeLevel(disc, "levels/a", "on_disc");
  writeLevel(tree_, "levels/a", "installed");
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=CD\nNAME=a\nPATH=levels\\a\n");
  // The roots are separated by colons. The first does not exist and must be passed over for the
  // second. The guard has to stay alive until run() has returned.
  EnvironmentGuard roots("PANOPLAY_CDROM_ROOTS", "/nonexistent:" + disc.path());
  EXPECT_EQ(run(2), ExitNormal);
  EXPECT_EQ(runs_, (std::vector<std::string>{"on_disc", "on_disc"}));
  // The level's directory is current while it runs.
  ASSERT_FALSE(directories_.empty());
  // The temporary path may contain symbolic links, while the current directory is reported
  // resolved, so the expected path is made canonical first.
  EXPECT_EQ(std::filesystem::path(directories_[0]),
            std::filesystem::canonical(disc.path("levels/a")));
}

TEST_F(GameShellTest, ACommandLineDirectoryRunsOnceInsteadOfTheLevels) {
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  writeLevel(tree_, "a", "level");
  writeLevel(tree_, "other", "other");
  ShellSettings settings;
  settings.directory = tree_.path("other");
  // The limit of 10 is never reached: the single entry in runs_ shows that the shell itself stops
  // after one run of the given directory. The level file names a playable level too, and its mark
  // "level" must not appear.
  EXPECT_EQ(run(10, settings), ExitNormal);
  EXPECT_EQ(runs_, std::vector<std::string>{"other"});
  EXPECT_EQ(state_.startDirectory, tree_.path("other"));
}

// ---- Errors end the game -------------------------------------------------------------------

constexpr const char* OneLevel = "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n";

struct GameErrorCase {
  const char* name;
  const char* script;  // null: the level has no script
  const char* report;  // what the player is told, after the level's directory
};
// A failing case is printed by its name.
void PrintTo(const GameErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class GameErrorTest : public GameShellTest, public testing::WithParamInterface<GameErrorCase> {};

// At developer level 0 a level that an error ends is not started again: the game ends
// with the message, its script's path and line, on the report and in a message box.
TEST_P(GameErrorTest, TheGameEndsWithTheMessageAndWhereItIs) {
  tree_.write("game.wbm", OneLevel);
  tree_.write("a/w.vr", testfiles::flatWarpFile());
  // The warp file is present in every case, so a null script leaves a level directory that lacks
  // nothing but its script.
  if (GetParam().script) tree_.write("a/script.lst", GetParam().script);
  // The limit of 50 is far above the one run expected, so a level that was wrongly started again
  // would show up in runs_ and not be cut short by the fixture.
  EXPECT_EQ(run(50), ExitGameError);
  // Zero is allowed as well as one, since a level can fail before there is a script to unload.
  EXPECT_LE(runs_.size(), 1u);
  const std::string expected =
      std::filesystem::canonical(tree_.path("a")).string() + "/script.lst" + GetParam().report;
  EXPECT_EQ(reports_, std::vector<std::string>{expected});
  ASSERT_EQ(platform_->messageBoxes().size(), 1u);
  EXPECT_EQ(platform_->messageBoxes()[0].text, expected);
  EXPECT_EQ(platform_->messageBoxes()[0].caption, "panoplay");
  EXPECT_EQ(platform_->window(), nullptr);  // the engine is gone
}

INSTANTIATE_TEST_SUITE_P(
    Levels, GameErrorTest,
    testing::Values(
        GameErrorCase{"AScriptError",
                      "[WARP] : w.vr , w.zon\n\n; entering the hall\n[TEST] : -1\nFLY(3)\n",
                      ":5: !Line 3: Syntax error (unknown function)"},
        GameErrorCase{"ADamagedFirstScene", "[WARP] : broken.vr , w.zon\n",
                      ": !!Unable to load the warp file 'broken.vr'"},
        GameErrorCase{"ALevelWithoutAScript", nullptr, ": !!Unable to find 'script.lst' script"}),
    [](const testing::TestParamInfo<GameErrorCase>& info) { return info.param.name; });

// The script ends on entry, before a frame is presented, and each replay adds to the shell's
// count. The fixture's limit of 1000 lies above MaxFramelessRuns, so the shell's own limit is what
// ends the game; the expected text also ties that constant to 100.
TEST_F(GameShellTest, ALevelThatNeverShowsAFrameEndsTheGameAfterAHundredRuns) {
  tree_.write("game.wbm", OneLevel);
  writeLevel(tree_, "a", "a");  // ends as soon as its warp is entered
  EXPECT_EQ(run(1000), ExitGameError);
  EXPECT_EQ(runs_.size(), static_cast<size_t>(MaxFramelessRuns));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("/a/script.lst: the level 'a' ended 100 times in a row without "
                             "showing a frame"),
            std::string::npos)
      << reports_[0];
  EXPECT_EQ(platform_->messageBoxes().size(), 1u);
}

// The script has the same unknown function as AScriptError, and the windowed setting is what
// differs from that test. The error does not end the game here, so the limit of one run has to.
TEST_F(GameShellTest, AtADeveloperLevelAnErrorIsOnlyLogged) {
  tree_.write("game.wbm", OneLevel);
  tree_.write("a/w.vr", testfiles::flatWarpFile());
  tree_.write("a/script.lst", "[WARP] : w.vr , w.zon\n[TEST] : -1\nFLY(3)\n");
  ShellSettings settings;
  settings.windowed = true;
  EXPECT_EQ(run(1, settings), ExitNormal);
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(platform_->messageBoxes().empty());
}

// The directory holds no w.vr, so loading the first warp fails, and that is the one report
// expected. The path in it is the directory as it was given, not its canonical form.
TEST_F(GameShellTest, AnErrorInTheCommandLineDirectoryEndsTheGameToo) {
  tree_.write("other/script.lst", "[VAR] : A = 0\nFLY(1)\n[WARP] : w.vr , w.zon\n");
  ShellSettings settings;
  settings.directory = tree_.path("other");
  EXPECT_EQ(run(1, settings), ExitGameError);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0],
            tree_.path("other") + "/script.lst: !!Unable to load the warp file 'w.vr'");
}

// ---- What start-up finds missing ---------------------------------------------------------

struct StartupCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // a name ending in '/' is a folder
  bool rendererOption;                                     // --renderer software was given
  int expectedExit;
  const char* startupError;      // "{}" stands for the start directory; "" for none
  const char* report;            // likewise
  // The default lets the cases with one report or none leave this field out.
  const char* laterReport = "";  // a second report after it, "" for none
};
// A failing case is printed by its name.
void PrintTo(const StartupCase& c, std::ostream* out) {
  *out << c.name;
}

// Replaces the first "{}" only. With the folder "/t", "no game.ini in {}: using" becomes "no
// game.ini in /t: using"; the 2 skips the braces. Text without the marker is returned unchanged.
std::string withFolder(const std::string& text, const std::string& folder) {
  const size_t at = text.find("{}");
  return at == std::string::npos ? text : text.substr(0, at) + folder + text.substr(at + 2);
}

class StartupTest : public GameShellTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTest, SaysWhatIsMissingBeforeAWindowOpens) {
  // The fixture has already written a game.ini. It is removed so that the case's own list decides
  // whether there is one.
  std::filesystem::remove(tree_.path("game.ini"));
  for (const auto& [name, text] : GetParam().files) {
    // A folder called "game.ini" exists but cannot be read as a file, which is how a case makes
    // the settings unreadable. Names must not be empty, because back() is called on them.
    if (name.back() == '/') {
      std::filesystem::create_directories(tree_.path(name));
    } else {
      tree_.write(name, text);
    }
  }
  writeLevel(tree_, "a", "a");
  ShellSettings settings;
  // Without the option the field stays unset, and the mode comes from game.ini or its default.
  if (GetParam().rendererOption) settings.rendererMode = SoftwareRenderer;
  const int code = run(1, settings);
  EXPECT_EQ(code, GetParam().expectedExit);
  EXPECT_EQ(startupError_, withFolder(GetParam().startupError, tree_.path()));
  std::vector<std::string> reports;
  if (*GetParam().report) reports.push_back(withFolder(GetParam().report, tree_.path()));
  // This text is compared as it stands, without withFolder, so a later report cannot use the "{}"
  // marker.
  if (*GetParam().laterReport) reports.push_back(GetParam().laterReport);
  // The whole list is compared, so both an extra report and a changed order fail. The notice about
  // game.ini has to come before the one about the renderer.
  EXPECT_EQ(reports_, reports);
  if (code == ExitStartupMistake) {
    EXPECT_EQ(platform_->framesPresented(), 0u);
  }
}

// Only the two cases with ExitStartupMistake carry a startupError. A missing game.ini and a level
// file without levels are reported and yet exit normally.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartupTest,
    testing::Values(
        StartupCase{"NoLevelFile",
                    {{"game.ini", "[ENGINE]\nMODE=0\n"}},
                    false,
                    ExitStartupMistake,
                    "no level file (*.wbm) in {}: give a game folder, or DIRECTORY holding "
                    "script.lst",
                    ""},
        StartupCase{"AnUnreadableGameIni",
                    {{"game.wbm", OneLevel}, {"game.ini/", ""}},
                    false,
                    ExitStartupMistake,
                    "cannot read the settings file {}/game.ini",
                    ""},
        StartupCase{"AMissingGameIniSaysItsDefault",
                    {{"game.wbm", OneLevel}},
                    false,
                    ExitNormal,
                    "",
                    "no game.ini in {}: using the default MODE=1 (the OpenGL renderer)",
                    "no OpenGL context could be made (the headless platform was given no "
                    "offscreen OpenGL): using the software renderer"},
        StartupCase{"AMissingGameIniWithTheRendererGivenIsFine",
                    {{"game.wbm", OneLevel}},
                    true,
                    ExitNormal,
                    "",
                    ""},
        StartupCase{"ALevelFileWithoutLevels",
                    {{"game.ini", "[ENGINE]\nMODE=0\n"}, {"game.wbm", "[GAME]\n"}},
                    false,
                    ExitNormal,
                    "",
                    "the level file {}/game.wbm lists no levels (LEVELS in [GAME] is missing, 0 "
                    "or above 65536): there is nothing to play"}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

// Reads the engine's configuration from inside the setup callback, since the engine is gone by the
// time run() returns. The values are therefore those in force before the level plays.
class ConfiguredShellTest : public GameShellTest {
 protected:
  void setup(Engine& engine) override {
    caption_ = engine.GetWindowHandle()->caption();
    cursorSpeed_ = engine.cursorSpeed();
    buttonMask_ = engine.mouseButtonMask();
    soundDepth_ = engine.soundDepth();
    fullScreen_ = engine.isFullScreen();
    uint32_t autorun = 0;
    // A value that cannot be read is recorded as 0, so 0 after the run means that autorun was not
    // switched off.
    autorunDuringRun_ = platform::readRegistryValue(
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                            "NoDriveTypeAutoRun", autorun)
                            ? autorun
                            : 0;
  }
  std::string caption_;
  int cursorSpeed_ = 0, buttonMask_ = 0;
  float soundDepth_ = 0;
  bool fullScreen_ = false;
  uint32_t autorunDuringRun_ = 0;
};

// No level file is needed, because a directory is given. Full screen is expected because the
// settings leave windowed unset.
TEST_F(ConfiguredShellTest, ConfiguresTheEngineForTheGame) {
  writeLevel(tree_, "other", "other");
  ShellSettings settings;
  settings.directory = tree_.path("other");
  EXPECT_EQ(run(1, settings), ExitNormal);
  EXPECT_EQ(caption_, "panoplay");
  EXPECT_EQ(cursorSpeed_, 50);
  EXPECT_EQ(buttonMask_, 1);
  EXPECT_EQ(soundDepth_, 0.25f);
  EXPECT_TRUE(fullScreen_);
}

TEST_F(ConfiguredShellTest, AutorunIsSwitchedOffWhileTheGameRunsAndRestored) {
  const char* key = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
  uint32_t value = 0;
  // The never-set behaviour can be checked only if the value is absent at the start. The second
  // half writes its own value first, so it runs either way.
  const bool existed = platform::readRegistryValue(key, "NoDriveTypeAutoRun", value);
  writeLevel(tree_, "other", "other");
  ShellSettings settings;
  settings.directory = tree_.path("other");
  if (!existed) {
    // Never set: left alone during the run, and 149 is written at exit.
    EXPECT_EQ(run(1, settings), ExitNormal);
    EXPECT_EQ(autorunDuringRun_, 0u);
    ASSERT_TRUE(platform::readRegistryValue(key, "NoDriveTypeAutoRun", value));
    EXPECT_EQ(value, 149u);
  }
  // 7 differs from both 255, expected during the run, and 149, written at exit when there was no
  // value. Finding 7 afterwards therefore proves that the earlier value was put back.
  platform::writeRegistryValue(key, "NoDriveTypeAutoRun", 7);
  EXPECT_EQ(run(1, settings), ExitNormal);
  EXPECT_EQ(autorunDuringRun_, 255u);
  ASSERT_TRUE(platform::readRegistryValue(key, "NoDriveTypeAutoRun", value));
  EXPECT_EQ(value, 7u);
}

// ---- game.ini ----------------------------------------------------------------------------

struct SettingsCase {
  const char* name;
  const char* gameIni;  // null: no file
  std::optional<int> rendererOption;
  // The mode asked for, not the one played on: 1 means that the fallback report is expected, 0
  // that it must not appear.
  int expectedMode;
  int expectedExit;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

class GameSettingsTest : public GameShellTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(GameSettingsTest, ModeChoosesTheRenderer) {
  std::filesystem::remove(tree_.path("game.ini"));
  if (GetParam().gameIni) tree_.write("game.ini", GetParam().gameIni);
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  writeLevel(tree_, "a", "a");
  ShellSettings settings;
  settings.rendererMode = GetParam().rendererOption;
  EXPECT_EQ(run(1, settings), GetParam().expectedExit);
  EXPECT_EQ(runs_, std::vector<std::string>{"a"});
  // OpenGL has no context on the headless platform: the game plays on the software
  // renderer, and says so; the shell's light commands follow the renderer it plays on.
  EXPECT_EQ(state_.rendererMode, SoftwareRenderer);
  // Searches all the reports for part of the text, because the case without a game.ini also gets a
  // notice about its default mode.
  const bool fellBack = std::any_of(reports_.begin(), reports_.end(), [](const std::string& r) {
    return r.find("no OpenGL context could be made") != std::string::npos;
  });
  EXPECT_EQ(fellBack, GetParam().expectedMode == 1);
}

// In TheOptionOverridesTheFile the file says 1 and the option 0, so no fallback is reported;
// TheOptionCanAskForOpenGl reverses the two and expects one.
INSTANTIATE_TEST_SUITE_P(
    GameIni, GameSettingsTest,
    testing::Values(
        SettingsCase{"ZeroIsSoftware", "[ENGINE]\nMODE=0\n", std::nullopt, 0, ExitNormal},
        SettingsCase{"MissingFileIsOpenGl", nullptr, std::nullopt, 1, ExitNormal},
        SettingsCase{"MissingKeyIsOpenGl", "[ENGINE]\nOTHER=0\n", std::nullopt, 1, ExitNormal},
        SettingsCase{"AnyOtherValueIsOpenGl", "[ENGINE]\nMODE=2\n", std::nullopt, 1, ExitNormal},
        SettingsCase{"TheOptionOverridesTheFile", "[ENGINE]\nMODE=1\n", 0, 0, ExitNormal},
        SettingsCase{"TheOptionCanAskForOpenGl", "[ENGINE]\nMODE=0\n", 1, 1, ExitNormal}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

// With LEVELS=0 no level runs, yet the settings are still read. Having an address must not by
// itself request the page.
TEST_F(GameShellTest, TheQuitPageAddressComesFromGameIni) {
  tree_.write("game.ini", "[ENGINE]\nMODE=0\nQuitPageAddress=https://example.org/thanks\n");
  tree_.write("game.wbm", "[GAME]\nLEVELS=0\n");
  EXPECT_EQ(run(), ExitNormal);
  EXPECT_EQ(state_.quitPageAddress, "https://example.org/thanks");
  EXPECT_FALSE(state_.quitPageRequested);
}

// ---- Levels chained by the game commands -----------------------------------------------

// A level of two warps (w.vr, w2.vr) whose entry block holds `entry`.
void writeCommandLevel(const testfiles::TempTree& tree, const std::string& directory,
                       const std::string& variables, const std::string& entry) {
  // The variables come first so that variable 0 is again the run's mark. The entry lines follow
  // the test of the first warp, and the second [WARP] header closes that block. Both strings must
  // end in a line break, or the next header would join their last line. With no END, the level
  // stays open and shows frames.
  tree.write(directory + "/script.lst", variables + "[WARP] : w.vr , w.zon\n[TEST] : -1\n" + entry +
                                            "[WARP] : w2.vr , w.zon\n");
  tree.write(directory + "/w.vr", testfiles::flatWarpFile());
  tree.write(directory + "/w2.vr", testfiles::flatWarpFile());
}

// Runs `atFrame` after every presented frame with the number of levels run before and the
// frame's number in this level (from 1).
class DrivenShellTest : public GameShellTest {
 protected:
  void setup(Engine& engine) override {
    engine.setPresentHook([this](Engine& presenting) {
      // runs_ grows when a level is unloaded, so its size is the index of the level now playing.
      // On the first frame of the second level the size is 1 and level_ still 0; the frame count
      // restarts, and the callback gets level 1, frame 1.
      if (runs_.size() != level_) {
        level_ = runs_.size();
        frame_ = 0;
      }
      if (atFrame_) atFrame_(presenting, level_, ++frame_);
    });
  }
  // Set this before run(); while it is empty, frames pass without a callback.
  std::function<void(Engine&, size_t level, int frame)> atFrame_;
  size_t level_ = 0;
  int frame_ = 0;
};

// The first level leaves from its entry block through GOTO_LEVEL, the second at its second frame
// through EXIT_GAME. The limit of 10 keeps the fixture from clearing the level name, so the empty
// name and the stopped state come from the command.
TEST_F(DrivenShellTest, GotoLevelChainsLevelsAndExitGameEndsTheGame) {
  tree_.write("game.wbm",
              "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=HD\nNAME=first\nPATH=a\n"
              "[LEVEL_1]\nMEDIA=HD\nNAME=second\nPATH=b\n");
  writeCommandLevel(tree_, "a", "[VAR] : in_a = 1\n", "GOTO_LEVEL(second)\n");
  writeCommandLevel(tree_, "b", "[VAR] : in_b = 1\n", "");
  atFrame_ = [](Engine& engine, size_t, int frame) {
    if (frame == 2) engine.ExecuteLine("EXIT_GAME()");
  };
  EXPECT_EQ(run(10), ExitNormal);
  EXPECT_EQ(runs_, (std::vector<std::string>{"in_a", "in_b"}));
  EXPECT_FALSE(state_.running);
  EXPECT_EQ(state_.currentLevelName, "");
}

TEST_F(DrivenShellTest, ContinueGameTriesTheLevelLeftForItsDiscAgain) {
  tree_.write("game.wbm",
              "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nCDINDEX=1\nNAME=start\nPATH=a\n"
              "[LEVEL_1]\nMEDIA=CD\nNAME=cd_1\nPATH=disc\n");
  writeCommandLevel(tree_, "disc", "[VAR] : asking = 1\n", "");
  // Directory "a" is written during the asking level and not before the run, since otherwise
  // "start" would be found at once and the disc level never shown. CONTINUE_GAME then goes back to
  // "start", whose own entry block ends the game.
  atFrame_ = [&](Engine& engine, size_t level, int frame) {
    if (level == 0 && frame == 1) {
      // The disc goes in: the level can now be found.
      writeCommandLevel(tree_, "a", "[VAR] : on_disc = 1\n", "EXIT_GAME()\n");
      engine.ExecuteLine("CONTINUE_GAME()");
    }
  };
  EXPECT_EQ(run(10), ExitNormal);
  EXPECT_EQ(runs_, (std::vector<std::string>{"asking", "on_disc"}));
}

TEST_F(DrivenShellTest, ASaveMadeInOneLevelLoadsIntoItFromAnother) {
  tree_.write("game.wbm",
              "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=HD\nNAME=title\nPATH=title\n"
              "[LEVEL_1]\nMEDIA=HD\nNAME=house\nPATH=house\n");
  // The title sends a new game to the house and, the second time, loads slot 1; the phase
  // goes from level to level in the stored values.
  writeCommandLevel(tree_, "title", "[VAR] : phase = 0\n",
                    "RETRIEVE_STATE(0, phase)\nSTORE_STATE(0, 1)\n"
                    "[IFAND] : phase = 0\nGOTO_LEVEL(house)\n[ENDIF]\nLOAD_SLOT(1)\n");
  writeCommandLevel(tree_, "house", "[VAR] : apples = 0\n", "ENTER_LEVEL()\n");
  float resumedApples = -1;
  int resumedWarp = -1;
  // Level 0 is the title with phase 0: it stores 1 and goes to the house. Level 1 is the house,
  // which saves and returns. Level 2 is the title again, which now retrieves 1, skips the jump and
  // loads slot 1. Level 3 is the house as restored, where apples must be 5 although its script
  // declares 0.
  atFrame_ = [&](Engine& engine, size_t level, int frame) {
    if (level == 1 && frame == 2) {
      // The variable, the warp and the Escape key are dealt with one frame before the save, so the
      // save at frame 3 is made from the changed game.
      engine.ExecuteLine("apples = 5");
      engine.GotoWarp("w2.vr");
      platform::Message escape;
      escape.kind = platform::MessageKind::KeyDown;
      escape.key = platform::vk::Escape;
      engine.handleMessage(*engine.GetWindowHandle(), escape);
    } else if (level == 1 && frame == 3) {
      engine.ExecuteLine("SAVE_SLOT(1, thumb)");
      engine.ExecuteLine("GOTO_LEVEL(title)");
    } else if (level == 3 && frame == 1) {
      engine.GetVariable("apples", &resumedApples);
      resumedWarp = engine.currentWarp();
      engine.ExecuteLine("EXIT_GAME()");
    }
  };
  EXPECT_EQ(run(10), ExitNormal);
  EXPECT_EQ(runs_, (std::vector<std::string>{"phase", "apples", "phase", "apples"}));
  EXPECT_EQ(resumedApples, 5.0f);
  EXPECT_EQ(resumedWarp, 1);  // w2.vr, where the game was saved
  // The save lands in the start directory, although the level's own directory is current while it
  // plays.
  EXPECT_TRUE(std::filesystem::exists(tree_.path("save_01.dat")));
}

TEST_F(DrivenShellTest, TheCountdownLightAndViewLimitsAreResetBeforeEveryLevel) {
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  writeCommandLevel(tree_, "a", "[VAR] : in_a = 1\n", "");
  bool reset = false;
  // Level 0 changes the countdown, the view limits and the light image, and ends without a game
  // command, so the same level is replayed as level 1. There the first frame must find no timer,
  // limits of 30 and 170 and an empty image.
  atFrame_ = [&](Engine& engine, size_t level, int frame) {
    ShellState& state = *attachedShellState(&engine);
    if (level == 0 && frame == 1) {
      engine.ExecuteLine("START_TIMER(30, w2.vr, _HIDE)");
      engine.ExecuteLine("LIMIT_VIEW(60, 120)");
      // The image only has to be non-empty, so that finding it empty in the next run proves it was
      // cleared.
      state.lightImage.assign(640 * 480, 31u << 16);
      engine.EndScript();  // the same level starts again
    } else if (level == 1 && frame == 1) {
      reset = !state.timerActive && state.pitchLimitLow == 30.0f &&
              state.pitchLimitHigh == 170.0f && state.lightImage.empty();
      engine.ExecuteLine("EXIT_GAME()");
    }
  };
  EXPECT_EQ(run(10), ExitNormal);
  EXPECT_EQ(runs_.size(), 2u);
  // The flag starts as false, so the test also fails if the second run never shows a frame.
  EXPECT_TRUE(reset);
}

}  // namespace
