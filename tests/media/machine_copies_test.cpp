// The copy of the media's machine-specific functions (media/machine_copies.h) that the program
// loader picks, with each compiler the project builds with: the build's own for the program
// and the tests, clang for the fuzz targets. A probe program is built with the compiler and
// reports the copy it ran and the one the processor calls for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/engine/test_files.h"

namespace {

struct CompilerCase {
  const char* name;
  const char* compiler;
};
// A failing case is printed by its name.
void PrintTo(const CompilerCase& c, std::ostream* out) {
  *out << c.name;
}

class MachineCopies : public testing::TestWithParam<CompilerCase> {};

TEST_P(MachineCopies, TheLoaderPicksTheCopyForThisProcessor) {
  const std::string compiler = GetParam().compiler;
  if (std::system(("command -v '" + compiler + "' >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << compiler << " is not installed";
  testfiles::TempTree tree;
  const testfiles::ProgramResult build = testfiles::runProgram(
      tree.path(), "'" + compiler +
                       "' -std=c++20 -O2 -I'" PANOPLAY_SOURCE_DIR "' '" PANOPLAY_SOURCE_DIR
                       "/tests/media/machine_copy_probe.cpp' -o probe");
  ASSERT_EQ(build.exitCode, 0) << build.err;
  const testfiles::ProgramResult probe = testfiles::runProgram(tree.path(), "./probe");
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  std::istringstream lines(probe.out);
  int kinds = 0;
  for (std::string kind, pickedWord, picked, wantedWord, wanted;
       lines >> kind >> pickedWord >> picked >> wantedWord >> wanted; ++kinds) {
    EXPECT_EQ(pickedWord + " " + wantedWord, "picked wanted") << probe.out;
    EXPECT_EQ(picked, wanted) << kind << " copies: " << probe.out;
  }
  EXPECT_EQ(kinds, 2) << probe.out;
}

INSTANTIATE_TEST_SUITE_P(Compilers, MachineCopies,
                         testing::Values(CompilerCase{"build_compiler", PANOPLAY_CXX_COMPILER},
                                         CompilerCase{"clang", "clang++"}),
                         [](const testing::TestParamInfo<CompilerCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
