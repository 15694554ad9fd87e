// panotool script-check as authors run it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/engine/test_files.h"

namespace {

using Result = testfiles::ProgramResult;
using testfiles::readFile;

// Runs the real panotool program on scripts written to a temporary folder and compares its exit
// code and printed text. Each test writes its script into tree_ before calling check, because
// paths in the arguments are relative to that folder. The arguments go into the command line
// unquoted, so one string can hold several words or none.
class ScriptCheckTest : public testing::Test {
 protected:
  Result check(const std::string& arguments) {
    return testfiles::runProgram(
        tree_.path(), "'" PANOPLAY_BINARY_DIR "/tools/panotool' script-check " + arguments);
  }
  testfiles::TempTree tree_;
};

TEST_F(ScriptCheckTest, PrintsTheMessagesAndTablesAndFailsOnErrors) {
  tree_.write("level/script.lst",
              "[VAR] : Score = 5\n"
              "[BOOL] : Done\n"
              "[VAR] : Score = 0.1\n"
              "[WARP] : a.vr , a.zon\n"
              "[TEST] : -1\n"
              "[IN]\n"
              "END\n"
              "[STEST] : 3\n"
              "[CLIC]\n"
              "BREAK\n"
              "[WARP] : b.vr , b.zon\n");
  const Result result = check("level/script.lst");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "log  Starting 'script.lst' script\n"
            "log !Line 2: Variable 'Score' already defined\n"
            "var 0 Score 5\n"
            "var 1 Done 0\n"
            "var 2 Score 0.100000001\n"
            "warp 0 a.vr a.zon 3\n"
            "warp 1 b.vr b.zon 10\n"
            "zone 0 0 -1 4 7 0 0 5 7 0 0\n"
            "zone 0 1 8195 7 10 8 10 0 0 0 0\n");
}

TEST_F(ScriptCheckTest, ACleanScriptPasses) {
  tree_.write("script.lst", "[VAR] : A = _TRUE\n[WARP] : a.vr , a.zon\n");
  const Result result = check("script.lst");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(result.out, "log  Starting 'script.lst' script\nvar 0 A 1\nwarp 0 a.vr a.zon 1\n");
}

// Editors jump to FILE:LINE: the line counts blank lines, comment lines and CR LF endings,
// which the engine's own numbering (kept in the message) skips.
TEST_F(ScriptCheckTest, LocationsGiveTheLineInTheFile) {
  tree_.write("level/script.lst",
              "; the hall\r\n"
              "\r\n"
              "[VAR] : Score = 5\r\n"
              "\r\n"
              "\r\n"
              "[VAR] : Score = 1   ; again\r\n"
              "[WARP] : hall.vr , hall.zon\n"
              "\n"
              "[TEST] : x\n");
  const Result result = check("--locations level/script.lst");
  EXPECT_EQ(result.exitCode, 1);
  // A message without a line of its own gets just the file name in front.
  EXPECT_EQ(result.out,
            "level/script.lst:  Starting 'script.lst' script\n"
            "level/script.lst:6: !Line 2: Variable 'Score' already defined\n"
            "level/script.lst:9: !Line 4: Syntax error (test index isn't a number)\n"
            "var 0 Score 5\n"
            "var 1 Score 1\n"
            "warp 0 hall.vr hall.zon 3\n");
}

TEST_F(ScriptCheckTest, UsageAndMissingFiles) {
  // Exit code 2 stands for a wrong number of arguments, 1 for a script that fails.
  EXPECT_EQ(check("").exitCode, 2);
  EXPECT_EQ(check("a b").exitCode, 2);
  EXPECT_EQ(check("--help").exitCode, 0);
  const Result missing = check("nowhere/script.lst");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nowhere/script.lst: no such file"), std::string::npos);
}

}  // namespace
