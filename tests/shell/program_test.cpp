// The panoplay program as users run it: its options, headless runs and developer outputs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"

namespace {

using Result = testfiles::ProgramResult;
using testfiles::readFile;

// The program runs inside a folder made afresh for each test, so relative names in arguments are
// found there and dumped frames land there.
class ProgramTest : public testing::Test {
 protected:
  // Runs panoplay with `arguments` in the tree's root, `environment` before the command.
  Result panoplay(const std::string& arguments, const std::string& environment = "") {
    // The environment is glued straight onto the next variable, so a non-empty one must end with a
    // space, as in "ASAN_OPTIONS=detect_leaks=0 ". SDL's dummy drivers need neither a screen nor a
    // sound device.
    return testfiles::runProgram(tree_.path(), environment +
                                                   "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                                                   "'" PANOPLAY_BINARY_DIR "/shell/panoplay' " +
                                                   arguments);
  }
  testfiles::TempTree tree_;
};

TEST_F(ProgramTest, HelpAndVersionExitWithZero) {
  Result help = panoplay("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--windowed", "--renderer", "--headless", "--frames", "--replay", "--log", "--dump-vars",
        "--dump-frames", "--scaling", "--display", "--volume", "--cd", "--frame-stats"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  Result version = panoplay("--version");
  EXPECT_EQ(version.exitCode, 0);
  // rfind from position 0 can match only at the very start, so the output has to begin with the
  // program's name.
  EXPECT_EQ(version.out.rfind("panoplay ", 0), 0u);
}

TEST_F(ProgramTest, BadCommandLinesExitWithTwo) {
  for (const char* arguments :
       {"--frames 3", "--renderer vulkan", "--headless --frames x", "--no-such-option", "a b"}) {
    SCOPED_TRACE(arguments);
    Result result = panoplay(arguments);
    // 2 is kept for a wrong command line; the tests below expect 1 or 3 when the arguments are
    // fine but the files are not.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(result.err.empty());
  }
}

TEST_F(ProgramTest, ABadReplayLineIsNamed) {
  tree_.write("input.txt", "1 key_down 27\n2 fly away\n");
  Result result = panoplay("--headless --replay input.txt");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("input.txt:2: unknown event 'fly'"), std::string::npos) << result.err;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Stops at the opening bracket because the reason inside it depends on the machine; the tests
// check the text after the bracket separately.
constexpr const char* NoContext = "no OpenGL context could be made (";

// A game without MODE=0 asks for OpenGL; where no context can be made it plays with the
// software renderer, saying so once.
TEST_F(ProgramTest, WithoutAnOpenGlContextTheSoftwareRendererPlays) {
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree_.write("a/hall.vr", testfiles::flatWarpFile());
  tree_.write("a/script.lst", "[WARP] : hall.vr , hall.zon\n");
  const Result result = panoplay("--headless --frames 3 --dump-frames frames");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Occurrences(result.err, NoContext), 1u) << result.err;
  EXPECT_NE(result.err.find("): using the software renderer"), std::string::npos) << result.err;
  // The user gave no renderer option here, so the message must not speak of one.
  EXPECT_EQ(result.err.find("--renderer opengl"), std::string::npos) << result.err;
  EXPECT_TRUE(std::filesystem::exists(tree_.path("frames/frame_000002.png")));
}

// SDL's dummy video driver has no OpenGL: the fall-back names the option the user gave. (The
// script's mistake ends the game at once, after the start-up.)
TEST_F(ProgramTest, AnExplicitOpenGlRendererThatCannotStartIsNamed) {
  // The game itself asks for the software renderer, so an attempt at OpenGL can come only from the
  // option.
  tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree_.write("a/hall.vr", testfiles::flatWarpFile());
  tree_.write("a/script.lst", "[WARP] : hall.vr , hall.zon\n[TEST] : -1\nNO_SUCH_COMMAND\n");
  // Runs without --headless on purpose: a headless run would render on an offscreen context
  // instead of meeting the dummy driver.
  const Result result = panoplay("--renderer opengl --log");
  EXPECT_EQ(Occurrences(result.err, NoContext), 1u) << result.err;
  EXPECT_NE(result.err.find("panoplay: --renderer opengl: no OpenGL context could be made"),
            std::string::npos)
      << result.err;
}

// --headless --renderer opengl renders on an offscreen context: no fall-back, real frames.
TEST_F(ProgramTest, HeadlessOpenGlRendersOffscreen) {
  // There is no level file here: the argument a names the folder that holds script.lst directly.
  tree_.write("a/hall.vr", testfiles::flatWarpFile());
  tree_.write("a/script.lst", "[WARP] : hall.vr , hall.zon\n");
  // Mesa's driver allocates in code unloaded before a leak check could name it.
  const Result gl = panoplay("--headless --frames 3 --renderer opengl --dump-frames gl a",
                             "ASAN_OPTIONS=detect_leaks=0 ");
  // Checked first because a fall-back to the software renderer would make the two pictures equal
  // without OpenGL having drawn anything.
  EXPECT_EQ(gl.err.find(NoContext), std::string::npos) << gl.err;
  const Result software = panoplay("--headless --frames 3 --renderer software --dump-frames sw a");
  EXPECT_EQ(gl.exitCode, software.exitCode) << gl.err;
  ASSERT_TRUE(std::filesystem::exists(tree_.path("gl/frame_000002.png"))) << gl.err;
  // Compares the PNG files byte for byte, so both renderers must give exactly the same picture of
  // this flat scene.
  EXPECT_EQ(readFile(tree_.path("gl/frame_000002.png")),
            readFile(tree_.path("sw/frame_000002.png")));
}

TEST_F(ProgramTest, HeadlessRunWithLogVariablesAndFrames) {
  // The script declares variables but no warp. That is logged as an error, yet the run still
  // delivers its three frames and exits with 0.
  tree_.write("level/script.lst",
              "[VAR] : Score = 1.5\n"
              "[BOOL] : Done\n"
              "[VAR] : Third = 0.1\n");
  Result result = panoplay(
      "--headless --frames 3 --renderer software --log --dump-vars --dump-frames frames level");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The whole of stdout is compared, so the log must stay on stderr. The variables keep the
  // script's order, a [BOOL] without a value prints as 0, and 0.1 prints as 0.100000001 because it
  // is held as a float and written with nine digits.
  EXPECT_EQ(result.out, "var Score 1.5\nvar Done 0\nvar Third 0.100000001\n");
  EXPECT_NE(result.err.find("log  Starting 'script.lst' script\n"), std::string::npos);
  EXPECT_NE(result.err.find("log !!There is no warp defined\n"), std::string::npos);
  for (const char* frame : {"frame_000000.png", "frame_000001.png", "frame_000002.png"}) {
    EXPECT_TRUE(std::filesystem::exists(tree_.path(std::string("frames/") + frame))) << frame;
  }
  // Frames are numbered from 0, so --frames 3 ends with number 2.
  EXPECT_FALSE(std::filesystem::exists(tree_.path("frames/frame_000003.png")));
  const std::string png = readFile(tree_.path("frames/frame_000000.png"));
  // A PNG starts with an 8-byte signature, then the header chunk's length, type, width and height
  // at 4 bytes each: 8 + 16 = 24, the offset of the bit depth, with the colour type after it. The
  // size check keeps both indices in range.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png[24], 8);  // 8 bits a channel
  EXPECT_EQ(png[25], 2);  // colour type 2: RGB, 24 bits a pixel
}

TEST_F(ProgramTest, AReplayedCloseEndsTheLevelSequence) {
  tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree_.write("a/script.lst", "[VAR] : A = 1\n");
  // There is no --frames, so this event is what ends the run. It takes effect before frame 5 is
  // written: frames 0 to 4 exist and 5 does not.
  tree_.write("input.txt", "5 close\n");
  Result result = panoplay("--headless --replay input.txt --dump-frames frames");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(std::filesystem::exists(tree_.path("frames/frame_000004.png")));
  EXPECT_FALSE(std::filesystem::exists(tree_.path("frames/frame_000005.png")));
}

TEST_F(ProgramTest, PlayNamesAWrongFolderBeforeBuildingAnything) {
  tree_.write("notes.txt", "not a game");
  for (const auto& [folder, message] : std::vector<std::pair<std::string, std::string>>{
           {"/no/such/folder", "play: no such folder: /no/such/folder\n"},
           {"notes.txt",
            "play: not a folder: notes.txt (give the folder that holds the game)\n"}}) {
    // Runs the play script from the source folder, not the panoplay binary. Comparing its stderr
    // as a whole leaves no room for build messages there, and a run that took longer than 10
    // seconds would return 124 instead of 1.
    const Result result = testfiles::runProgram(
        tree_.path(), "timeout 10 '" PANOPLAY_SOURCE_DIR "/play' '" + folder + "'");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, message);
  }
}

// A level that ends before its first frame starts again and again; the window is still
// heard meanwhile: closing it ends the game normally.
TEST_F(ProgramTest, ClosingTheWindowEndsALevelThatNeverShowsAFrame) {
  tree_.write("game.ini", "[ENGINE]\nMODE=0\n");
  tree_.write("game.wbm", "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n");
  tree_.write("a/hall.vr", testfiles::flatWarpFile());
  tree_.write("a/script.lst", "[WARP] : hall.vr , hall.zon\n[TEST] : -1\nEND\n");
  tree_.write("input.txt", "0 close\n");
  const Result result = panoplay("--headless --replay input.txt --log");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Left alone, such a level is given up after 100 frameless runs with this message and exit code
  // 3. Its absence shows that the close was heard before that.
  EXPECT_EQ(result.err.find("times in a row"), std::string::npos) << result.err;
}

// ---- What a user meets when something is wrong ------------------------------------------

constexpr const char* OneLevelFile = "[GAME]\nLEVELS=1\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n";

struct MistakeCase {
  const char* name;
  // Written in the order given; for a folder the second string is ignored.
  std::vector<std::pair<std::string, std::string>> files;  // a name ending in '/' is a folder
  const char* arguments;
  // In the cases below, 1 means the game could not be opened, 3 that a level failed, and 0 that
  // the message is only a notice.
  int exitCode;
  // Each must appear as a complete line after "panoplay: "; other lines on stderr are allowed.
  std::vector<std::string> messages;  // on stderr, "{}" standing for the game folder
};
// A failing case is printed by its name.
void PrintTo(const MistakeCase& c, std::ostream* out) {
  *out << c.name;
}

// ProgramTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UserMistakeTest : public ProgramTest, public testing::WithParamInterface<MistakeCase> {};

// Each run is bounded: a run that hangs or spins fails with timeout's status 124.
TEST_P(UserMistakeTest, EndsQuicklyNamingTheFileAndTheReason) {
  for (const auto& [name, text] : GetParam().files) {
    if (name.back() == '/') {
      std::filesystem::create_directories(tree_.path(name));
    } else {
      tree_.write(name, text);
    }
  }
  // Does not go through panoplay(), which puts variable assignments right after its prefix:
  // timeout would take the first of them for the command to run.
  const Result result = testfiles::runProgram(
      tree_.path(), std::string("timeout 60 '" PANOPLAY_BINARY_DIR "/shell/panoplay' --headless ") +
                        GetParam().arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  // The messages name the folder by its resolved path, which differs from the tree's own when the
  // temporary folder is reached through a symbolic link.
  const std::string folder = std::filesystem::canonical(tree_.path()).string();
  for (std::string message : GetParam().messages) {
    // Works on a copy, as the parameters are const. Every message needs a "{}": without one, find
    // gives npos and replace throws. Only the first is filled in.
    message.replace(message.find("{}"), 2, folder);
    EXPECT_NE(result.err.find("panoplay: " + message + "\n"), std::string::npos)
        << "missing: " << message << "\nstderr: " << result.err;
  }
}

// With this file present there is neither the notice about a missing game.ini nor an attempt at
// OpenGL, so the case's own mistake is what the run reports.
const std::pair<std::string, std::string> SoftwareMode{"game.ini", "[ENGINE]\nMODE=0\n"};
const std::pair<std::string, std::string> LevelFile{"game.wbm", OneLevelFile};

INSTANTIATE_TEST_SUITE_P(
    Games, UserMistakeTest,
    testing::Values(
        MistakeCase{"AFolderWithoutAGame",
                    {{"notes.txt", "not a game"}},
                    "",
                    1,
                    {"no level file (*.wbm) in {}: give a game folder, or DIRECTORY holding "
                     "script.lst"}},
        MistakeCase{"NoGameIniWithNoRendererOption",
                    {LevelFile,
                     {"a/hall.vr", testfiles::flatWarpFile()},
                     {"a/script.lst", "[WARP] : hall.vr , hall.zon\n"}},
                    "--frames 2",
                    0,
                    {"no game.ini in {}: using the default MODE=1 (the OpenGL renderer)"}},
        MistakeCase{"AnUnreadableGameIni",
                    {LevelFile, {"game.ini/", ""}},
                    "",
                    1,
                    {"cannot read the settings file {}/game.ini"}},
        MistakeCase{"ALevelWithoutAScript",
                    {SoftwareMode, LevelFile, {"a/", ""}},
                    "",
                    3,
                    {"{}/a/script.lst: !!Unable to find 'script.lst' script"}},
        MistakeCase{"ATypoInAScript",
                    {SoftwareMode,
                     LevelFile,
                     {"a/hall.vr", testfiles::flatWarpFile()},
                     {"a/script.lst",
                      "; the hall\n\n[VAR] : Count = 0\n[WARP] : hall.vr , hall.zon\n"
                      "[TEST] : -1\n\nCount = 1\nADD(Count, Count, Cuont)\n"}},
                    "",
                    3,
                    {"{}/a/script.lst:8: !Line 5: unknown token 'Cuont'"}},
        MistakeCase{"ADamagedFirstScene",
                    {SoftwareMode,
                     LevelFile,
                     {"a/hall.vr", "HEAD damaged"},
                     {"a/script.lst", "[WARP] : hall.vr , hall.zon\n"}},
                    "--frames 1000",
                    3,
                    {"{}/a/script.lst: !!Unable to load the warp file 'hall.vr'"}},
        // --frames counts frames that never come: the hundred frameless runs end it.
        MistakeCase{"ALevelThatEndsBeforeItsFirstFrame",
                    {SoftwareMode,
                     LevelFile,
                     {"a/hall.vr", testfiles::flatWarpFile()},
                     {"a/script.lst", "[WARP] : hall.vr , hall.zon\n[TEST] : -1\nEND\n"}},
                    "--frames 5",
                    3,
                    {"{}/a/script.lst: the level 'a' ended 100 times in a row without showing "
                     "a frame (its script ends before its first frame)"}}),
    [](const testing::TestParamInfo<MistakeCase>& info) { return info.param.name; });

}  // namespace
