// docs/TUTORIAL.md as a reader follows it: every file it shows is written where it says,
// every block of commands runs in the reader's folder with this build's panotool and
// panoplay, and what it says a command prints is what the command prints. So the tutorial
// cannot drift from the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/test_files.h"

namespace {

// One step of the tutorial: a file to write, or commands to run (with the output the
// tutorial shows for them, when it shows one).
struct Step {
  std::string file;  // empty for commands
  std::string text;  // the file's text, or the commands
  std::string output;
  bool hasOutput = false;
};

// Reads the fenced block that starts after line `at`; `at` moves past its closing fence.
std::string fencedBlock(const std::vector<std::string>& lines, size_t& at) {
  std::string text;
  for (++at; at < lines.size() && lines[at].rfind("```", 0) != 0; ++at) text += lines[at] + "\n";
  return text;
}

// The steps of the tutorial, in order: a line "File `PATH`:" announces the block after it;
// "```sh" blocks are commands; a line "Output:" gives the block after it as the output of
// the commands before it. Other blocks are for reading only.
std::vector<Step> tutorialSteps(const std::string& markdown) {
  std::vector<std::string> lines;
  std::istringstream input(markdown);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  std::vector<Step> steps;
  std::string announcedFile;
  bool outputNext = false;
  for (size_t at = 0; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    if (line.rfind("File `", 0) == 0 && line.size() > 8 && line.substr(line.size() - 2) == "`:") {
      announcedFile = line.substr(6, line.size() - 8);
    } else if (line == "Output:") {
      outputNext = true;
    } else if (line.rfind("```", 0) == 0) {
      const bool commands = line == "```sh";
      const std::string text = fencedBlock(lines, at);
      if (!announcedFile.empty()) {
        steps.push_back({announcedFile, text, "", false});
      } else if (outputNext && !steps.empty()) {
        steps.back().output = text;
        steps.back().hasOutput = true;
      } else if (commands) {
        steps.push_back({"", text, "", false});
      }
      announcedFile.clear();
      outputNext = false;
    }
  }
  return steps;
}

// The build's programs come first on the PATH, as the tutorial asks the reader to set it.
std::string withTools(const std::string& commands) {
  return "PATH='" PANOPLAY_BINARY_DIR "/tools:" PANOPLAY_BINARY_DIR
         "/shell':\"$PATH\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy bash -e -c '" +
         commands + "'";
}

class TutorialTest : public testing::Test {
 protected:
  void SetUp() override {
    tutorial_ = testfiles::readFile(PANOPLAY_SOURCE_DIR "/docs/TUTORIAL.md");
    ASSERT_FALSE(tutorial_.empty());
    steps_ = tutorialSteps(tutorial_);
  }
  // Follows every step; false (with the failure reported) at the first that fails.
  void followTheTutorial() {
    for (const Step& step : steps_) {
      if (!step.file.empty()) {
        reader_.write(step.file, step.text);
        continue;
      }
      ASSERT_EQ(step.text.find('\''), std::string::npos) << "quotes in " << step.text;
      const testfiles::ProgramResult result =
          testfiles::runProgram(reader_.path(), withTools(step.text), output_.path());
      ASSERT_EQ(result.exitCode, 0) << step.text << result.err;
      EXPECT_EQ(result.err.find("!"), std::string::npos) << step.text << result.err;
      if (step.hasOutput) {
        EXPECT_EQ(result.out, step.output) << step.text;
      }
    }
  }
  std::string tutorial_;
  std::vector<Step> steps_;
  testfiles::TempTree reader_, output_;
};

TEST_F(TutorialTest, TheGameIsBuiltAndPlayedFromTheTutorialsOwnCommands) {
  ASSERT_GE(steps_.size(), 8u);
  followTheTutorial();
  // script-check found no error in the tutorial's script (it would have exited with 1).
  EXPECT_TRUE(std::filesystem::exists(reader_.path("mygame/house/garden.zon")));
}

TEST_F(TutorialTest, TheMistakeItShowsIsReportedAsItSays) {
  ASSERT_NO_FATAL_FAILURE(followTheTutorial());
  const std::string example = "panoplay: /home/you/mygame/";
  const size_t at = tutorial_.find(example);
  ASSERT_NE(at, std::string::npos);
  std::string expected = tutorial_.substr(at, tutorial_.find('\n', at) - at);
  expected.replace(0, example.size(),
                   "panoplay: " + std::filesystem::canonical(reader_.path()).string() + "/mygame/");
  const std::string scriptPath = reader_.path("mygame/house/script.lst");
  std::string script = testfiles::readFile(scriptPath);
  const size_t add = script.find("ADD(");
  ASSERT_NE(add, std::string::npos);
  script.replace(add, 3, "ADDD");
  reader_.write("mygame/house/script.lst", script);
  const testfiles::ProgramResult result = testfiles::runProgram(
      reader_.path("mygame"), withTools("panoplay --headless --frames 150 --replay walk.txt"),
      output_.path());
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.err.find(expected + "\n"), std::string::npos) << expected << "\n" << result.err;
}

}  // namespace
