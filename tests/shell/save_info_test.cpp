// panotool save-info on save files made as SAVE_SLOT makes them, and on files that are not.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/little_endian.h"
#include "engine/state_blob.h"
#include "shell/save_file.h"
#include "tests/engine/test_files.h"

namespace {

using Result = testfiles::ProgramResult;

class SaveInfoTest : public testing::Test {
 protected:
  // The arguments are appended unquoted, so one string can carry several of them. File names are
  // relative to the temporary tree, where write() puts the saves.
  Result info(const std::string& arguments) {
    return testfiles::runProgram(tree_.path(),
                                 "'" PANOPLAY_BINARY_DIR "/tools/panotool' save-info " + arguments);
  }
  // A save of two variables and a history of one entry.
  std::vector<uint8_t> saveBytes() {
    std::vector<script::ScriptVariable> variables(2);
    std::strcpy(variables[0].name, "apples");
    variables[0].value = 3;
    std::strcpy(variables[1].name, "can_save");
    variables[1].value = 1;
    stateblob::History history{};
    history[0] = {2, 1.5f, 1.25f, 1.5f, 1.0f};
    savefile::SaveFile save;
    save.levelName = "garden";
    save.ambientSound = "birds.wav";
    // writeBlob receives only a pointer, so the buffer needs its full size beforehand: 16 bytes of
    // header, 2 variables of 36 and 10 history entries of 20 make 288.
    save.blob.resize(size_t(stateblob::blobSize(2)));
    stateblob::writeBlob(variables, history, save.blob.data());
    save.thumbnail.fill(0xF800);
    return savefile::encodeSaveFile(save);
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    tree_.write(name, std::string(bytes.begin(), bytes.end()));
  }
  testfiles::TempTree tree_;
};

TEST_F(SaveInfoTest, PrintsTheLevelTheVariablesAndTheHistory) {
  write("save_04.dat", saveBytes());
  const Result result = info("save_04.dat --thumbnail thumb.png");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string expected =
      "level garden\nambient birds.wav\nvar 0 apples 3\nvar 1 can_save 1\n"
      "history 0 2 1.5 1.25 1.5 1\n";
  // The history always has ten entries; the nine unused ones are printed with warp -1 and zeros.
  for (int entry = 1; entry < 10; ++entry) {
    expected += "history " + std::to_string(entry) + " -1 0 0 0 0\n";
  }
  EXPECT_EQ(result.out, expected);
  const std::string png = testfiles::readFile(tree_.path("thumb.png"));
  // A PNG file opens with an 8-byte signature whose bytes 1 to 3 are the letters PNG, so a longer
  // file holds more than the signature.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

struct NotASaveCase {
  const char* name;
  size_t keep;      // bytes of a good save kept (0: all)
  size_t damageAt;  // a byte changed there (0: none)
  const char* reasonPart;
};
// A failing case is printed by its name.
void PrintTo(const NotASaveCase& c, std::ostream* out) {
  *out << c.name;
}

// SaveInfoTest is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NotASaveTest : public SaveInfoTest, public testing::WithParamInterface<NotASaveCase> {};

TEST_P(NotASaveTest, ExitsWithTheReason) {
  std::vector<uint8_t> bytes = saveBytes();
  if (GetParam().keep) bytes.resize(GetParam().keep);
  // XOR with a nonzero value changes the byte whatever it held. Since 0 means no damage, byte 0
  // itself cannot be chosen.
  if (GetParam().damageAt) bytes[GetParam().damageAt] ^= 0x55;
  write("save_00.dat", bytes);
  const Result result = info("save_00.dat");
  EXPECT_EQ(result.exitCode, 1);
  // Standard output stays empty on failure; the file name and the reason go to standard error.
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("save_00.dat"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(GetParam().reasonPart), std::string::npos) << result.err;
}

// The sizes follow from the layout of 328 header bytes, 288 of state and then the thumbnail.
// Keeping 400 leaves 400 - 328 = 72 bytes of state, keeping 716 leaves 100 bytes of thumbnail, and
// byte 330 is the third byte of the state.
INSTANTIATE_TEST_SUITE_P(
    Files, NotASaveTest,
    testing::Values(NotASaveCase{"ShorterThanItsHeader", 100, 0, "shorter than the 328"},
                    NotASaveCase{"StateCutShort", 400, 0, "only 72 follow"},
                    NotASaveCase{"ThumbnailCutShort", 328 + 288 + 100, 0, "thumbnail stops"},
                    NotASaveCase{"DamagedState", 0, 330, "the saved state is damaged"}),
    [](const testing::TestParamInfo<NotASaveCase>& info) { return info.param.name; });

TEST_F(SaveInfoTest, AMissingFileAndHelp) {
  EXPECT_EQ(info("nothing.dat").exitCode, 1);
  // Help counts as success and is written to standard output, unlike the errors.
  const Result help = info("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--thumbnail"), std::string::npos);
}

}  // namespace
