// Profile (INI) reads as the start-up code uses them on the settings and level files.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform_common/temp_dir.h"

namespace {

using platform::getProfileInt;
using platform::getProfileString;

// Reads strings and integers from an INI file that SetUp writes afresh for each test. String tests
// mostly go through read(), which passes a buffer of a chosen size and checks the returned length
// against the text; integer tests call getProfileInt directly. The file mixes line endings, letter
// case, blanks, quotes and a repeated key, so each lookup meets one of these.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.write("Game.WBM",
                     "[GAME]\r\n"
                     "LEVELS=3\r\n"
                     "[LEVEL_0]\n"
                     "MEDIA = HD\n"
                     "NAME=intro\n"
                     "NAME=second\n"
                     "PATH=\"levels\\intro\"\n"
                     "    CDINDEX=2\n"
                     "[level_1]\n"
                     "media=cd\n"
                     "CDINDEX=12abc\n"
                     "NEG=-3\n"
                     "EMPTY=\n"
                     "WORD=abc\n");
  }
  std::string read(const char* section, const char* key, uint32_t capacity = 64) {
    // Filled with 'x' so that the buffer holds no terminator of its own: strlen below is right
    // only if getProfileString wrote one.
    std::vector<char> buffer(capacity, 'x');
    uint32_t n = getProfileString(section, key, "default", buffer.data(), capacity, file);
    EXPECT_EQ(n, std::strlen(buffer.data()));
    return buffer.data();
  }
  TempDir dir;
  std::string file;
};

TEST_F(Profile, Strings) {
  EXPECT_EQ(read("GAME", "LEVELS"), "3");
  EXPECT_EQ(read("LEVEL_0", "MEDIA"), "HD");            // blanks round '=' removed
  EXPECT_EQ(read("level_0", "name"), "intro");          // any case; the first occurrence
  EXPECT_EQ(read("LEVEL_0", "PATH"), "levels\\intro");  // quotes removed
  EXPECT_EQ(read("LEVEL_0", "CDINDEX"), "2");           // an indented line is a line of its own
  EXPECT_EQ(read("LEVEL_1", "MEDIA"), "cd");
  EXPECT_EQ(read("LEVEL_1", "EMPTY"), "");  // present but empty: not the default
  EXPECT_EQ(read("LEVEL_1", "MISSING"), "default");
  EXPECT_EQ(read("LEVEL_9", "NAME"), "default");
  // The capacity includes the terminator: 1 leaves room for no text, 3 for "in", and 4 cuts the
  // default to "def".
  EXPECT_EQ(read("GAME", "LEVELS", 1), "");  // truncated to the buffer
  EXPECT_EQ(read("LEVEL_0", "NAME", 3), "in");
  EXPECT_EQ(read("LEVEL_1", "MISSING", 4), "def");
}

TEST_F(Profile, MissingFileGivesTheDefault) {
  char buffer[16];
  EXPECT_EQ(getProfileString("ENGINE", "MODE", "dflt", buffer, sizeof buffer, dir / "none.ini"),
            4u);
  EXPECT_STREQ(buffer, "dflt");
  EXPECT_EQ(getProfileInt("ENGINE", "MODE", 1, dir / "none.ini"), 1);
}

TEST_F(Profile, Integers) {
  // Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0, not
  // the default. An empty value does give the default 77, unlike the string read, which returns it
  // empty.
  struct Case {
    const char* section;
    const char* key;
    int expected;
  } cases[] = {
      {"GAME", "LEVELS", 3},  {"LEVEL_1", "CDINDEX", 12}, {"LEVEL_1", "NEG", -3},
      {"LEVEL_1", "WORD", 0}, {"LEVEL_1", "EMPTY", 77},   {"LEVEL_1", "MISSING", 77},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getProfileInt(c.section, c.key, 77, file), c.expected) << c.key;
}

TEST_F(Profile, FileNameWithBackslashesAndAnyCase) {
  CurrentDirScope inside(dir.path());
  EXPECT_EQ(getProfileInt("GAME", "LEVELS", 0, ".\\game.wbm"), 3);
}

}  // namespace
