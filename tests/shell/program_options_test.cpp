/*
 * Checks how a panoplay command line becomes a ProgramOptions. The helper parse builds an argument
 * vector like the one main receives and folds the optional exit code into one int, so each test
 * compares a single number: -100 to go on, 2 for a usage error. After a successful parse the tests
 * read the fields, including the separate record of choices that outrank the settings file.
 */
#include "shell/program_options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Parses the arguments (after the program name); the exit code parsing asked for, or -100
// when the program should go on.
int parse(std::initializer_list<const char*> arguments, ProgramOptions& options) {
  std::vector<std::string> words{"panoplay"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must be complete before this loop and
  // outlive the parse. The loop takes references because a copy's buffer would be gone after each
  // turn.
  for (std::string& word : words) argv.push_back(word.data());
  const std::optional<int> code =
      parseProgramOptions(static_cast<int>(argv.size()), argv.data(), options);
  return code ? *code : -100;
}

TEST(ProgramOptions, OptionsFillTheirFields) {
  ProgramOptions options;
  ASSERT_EQ(
      parse({"--headless", "--frames", "12", "--renderer", "SOFTWARE", "--log", "--dump-vars",
             "--dump-frames", "out", "--display", "window", "--scaling", "integer", "--filtering",
             "nearest", "--window-scale", "2", "--no-background-mute", "game/level"},
            options),
      -100);
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frames, 12u);
  // 0 is the software renderer and 1 is OpenGL; the capitals of SOFTWARE do not matter.
  EXPECT_EQ(options.rendererMode, 0);
  EXPECT_TRUE(options.log);
  EXPECT_TRUE(options.dumpVars);
  EXPECT_EQ(options.dumpFramesDirectory, "out");
  EXPECT_EQ(options.inWindow, true);
  EXPECT_EQ(options.sdl.scaling, platform::SdlScaling::Integer);
  EXPECT_EQ(options.sdl.filtering, platform::SdlFiltering::Nearest);
  EXPECT_EQ(options.sdl.windowScale, 2);
  EXPECT_FALSE(options.sdl.muteInBackground);
  EXPECT_EQ(options.directory, "game/level");
  // --display window fills inWindow and leaves this separate flag alone; only --windowed sets it.
  EXPECT_FALSE(options.windowed);
}

TEST(ProgramOptions, DefaultsLeaveTheChoicesToTheGame) {
  ProgramOptions options;
  ASSERT_EQ(parse({}, options), -100);
  EXPECT_FALSE(options.rendererMode.has_value());  // game.ini decides
  EXPECT_FALSE(options.inWindow.has_value());      // the engine's mode decides
  EXPECT_TRUE(options.directory.empty());
  EXPECT_TRUE(options.sdl.muteInBackground);
  ProgramOptions opengl;
  ASSERT_EQ(parse({"--renderer", "opengl", "--windowed"}, opengl), -100);
  EXPECT_EQ(opengl.rendererMode, 1);
  EXPECT_TRUE(opengl.windowed);
}

// Only what the command line names is chosen over the settings file.
TEST(ProgramOptions, TheCommandLinesChoicesAreRecordedForTheSettings) {
  ProgramOptions options;
  ASSERT_EQ(parse({"--display", "fullscreen", "--volume", "30", "--scaling", "fit"}, options),
            -100);
  // A chosen value lands in two places: in chosen, compared here as a whole so that an extra entry
  // would show, and in the field the program uses, such as sdl.volume.
  PlayerSettings expected;
  expected.fullScreen = true;
  expected.volume = 30;
  expected.scaling = platform::SdlScaling::AspectFit;
  EXPECT_EQ(options.chosen, expected);
  EXPECT_EQ(options.sdl.volume, 30);
  ProgramOptions none;
  ASSERT_EQ(parse({}, none), -100);
  EXPECT_EQ(none.chosen, PlayerSettings{});
  // One past the top of the range, which is 0 to 100 as in the settings file.
  EXPECT_EQ(parse({"--volume", "101"}, none), 2);
}

TEST(ProgramOptions, DiscImagesAreKeptInTheOrderGiven) {
  ProgramOptions options;
  // Existing files stand in for images: the option checks only that they exist.
  ASSERT_EQ(parse({"--cd", PANOPLAY_SOURCE_DIR "/README.md", "--cd",
                   PANOPLAY_SOURCE_DIR "/CMakeLists.txt"},
                  options),
            -100);
  EXPECT_EQ(options.discImages, (std::vector<std::string>{PANOPLAY_SOURCE_DIR "/README.md",
                                                          PANOPLAY_SOURCE_DIR "/CMakeLists.txt"}));
  EXPECT_EQ(parse({"--cd", "/no/such/disc.iso"}, options), 2);
}

TEST(ProgramOptions, BadCommandLinesAreUsageErrors) {
  // The first element spells out its type because the type of a nested braced list cannot be
  // deduced. "--frames 3" is wrong for want of --headless, with which a frame count is accepted
  // above; "one two" names two directories where one is allowed.
  for (auto arguments : {std::initializer_list<const char*>{"--frames", "3"},
                         {"--replay", "x"},
                         {"--headless", "--frames", "-1"},
                         {"--renderer", "vulkan"},
                         {"--display", "maybe"},
                         {"--window-scale", "99"},
                         {"one", "two"}}) {
    ProgramOptions options;
    // Keeps the expected error messages out of the test's output. Each capture must be ended
    // before the next begins, so the check between is an EXPECT, which does not leave the loop.
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(arguments, options), 2) << *arguments.begin();
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
