// Paths from game data: backslashes and any letter case, directories included.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files.h"
#include "tests/platform_common/temp_dir.h"

namespace {

// Checks how paths with backslashes and any letter case become the names that exist on disk. The
// fixture builds a small tree of mixed-case names before each of its tests, which ask for them in
// other spellings and compare the resolved string. The later tests do without that tree: they pass
// a mount table or user-dirs text as a string, or set environment variables that the functions
// read when called.
class ResolvePath : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Levels/Level1/Script.LST", "script");
    dir.write("Levels/Level1/WARPS/Room1.VR", "warp");
    dir.write("DATA.PKG", "package");
  }
  TempDir dir;
};

TEST_F(ResolvePath, FindsEveryComponentWhateverItsCase) {
  // Only separators and letter case change: "." and ".." stay in the result instead of being
  // folded away, and a trailing separator is kept as '/'.
  struct Case {
    const char* asked;     // relative to the temporary folder, as game data writes it
    const char* expected;  // what exists on disk
  } cases[] = {
      {"Levels/Level1/Script.LST", "Levels/Level1/Script.LST"},  // as written
      {"levels\\level1\\script.lst", "Levels/Level1/Script.LST"},
      {"LEVELS\\LEVEL1\\warps\\room1.vr", "Levels/Level1/WARPS/Room1.VR"},
      {"data.pkg", "DATA.PKG"},
      {"levels\\LEVEL1\\", "Levels/Level1/"},
      {"levels\\.\\level1\\..\\level1\\script.lst", "Levels/./Level1/../Level1/Script.LST"},
  };
  for (const Case& c : cases) {
    std::string resolved = platform::resolvePath(dir.str() + "\\" + c.asked);
    EXPECT_EQ(resolved, dir.str() + "/" + c.expected) << c.asked;
  }
}

TEST_F(ResolvePath, KeepsMissingComponentsAsWritten) {
  // A new file in an existing folder keeps its own name; nothing below a missing folder is
  // looked up.
  EXPECT_EQ(platform::resolvePath(dir.str() + "\\levels\\level1\\New.Zone"),
            dir.str() + "/Levels/Level1/New.Zone");
  // "LEVELS" stays in capitals although the tree has a "Levels" folder, because the search stops
  // at "nowhere".
  EXPECT_EQ(platform::resolvePath(dir.str() + "\\nowhere\\LEVELS\\x"),
            dir.str() + "/nowhere/LEVELS/x");
}

TEST_F(ResolvePath, RelativePathsResolveFromTheCurrentFolder) {
  // Declared after the fixture's folder exists and destroyed before it, so the process has left
  // the folder when it is removed. The result of a relative path stays relative.
  CurrentDirScope inside(dir.path());
  EXPECT_EQ(platform::resolvePath("levels\\level1\\script.lst"), "Levels/Level1/Script.LST");
  EXPECT_TRUE(platform::fileExists("LEVELS\\Level1\\SCRIPT.LST"));
  EXPECT_TRUE(platform::directoryExists("levels\\level1\\warps"));
}

TEST_F(ResolvePath, SeveralMatchesAlwaysGiveTheSameOne) {
  // Needs a file system that tells case apart, so that both folders can exist. Folder listings
  // come in no fixed order, so taking the first match found could vary between runs.
  dir.write("Twin/readme", "upper");
  dir.write("twin/readme", "lower");
  // "Twin" < "twin" in byte order.
  EXPECT_EQ(platform::resolvePath(dir.str() + "/TWIN/README"), dir.str() + "/Twin/readme");
}

TEST(CdRomRoots, MountPointsOfDiscFileSystemsOnly) {
  // The third field, the file system type, selects iso9660 and udf. Mount tables write a blank as
  // octal 040, which has to be decoded in the result; "garbage" has too few fields and is passed
  // over.
  const char* mounts =
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sr0 /media/user/GAME\\040DISC iso9660 ro,nosuid 0 0\n"
      "/dev/sr1 /mnt/dvd udf ro 0 0\n"
      "proc /proc proc rw 0 0\n"
      "garbage\n";
  EXPECT_EQ(platform::cdRomMountPoints(mounts),
            (std::vector<std::string>{"/media/user/GAME DISC/", "/mnt/dvd/"}));
}

TEST(CdRomRoots, ListedFoldersComeFirstEachEndingInASlash) {
  ::setenv("PANOPLAY_CDROM_ROOTS", "/tmp/cd1::/tmp/cd2/:/tmp/cd1", 1);
  // The list splits into "/tmp/cd1", an empty entry, "/tmp/cd2/" and "/tmp/cd1" again. The empty
  // one is skipped, and the repeat is dropped once both have their slash.
  std::vector<std::string> roots = platform::cdRomRoots();
  ::unsetenv("PANOPLAY_CDROM_ROOTS");
  // Not an exact count, since discs mounted on the machine may follow the listed folders.
  ASSERT_GE(roots.size(), 2u);
  EXPECT_EQ(roots[0], "/tmp/cd1/");
  EXPECT_EQ(roots[1], "/tmp/cd2/");
  EXPECT_EQ(std::count(roots.begin(), roots.end(), "/tmp/cd1/"), 1);
}

struct PicturesCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* userDirs;
  // Empty when the text has no usable entry.
  const char* expected;
};
// A failing case is printed by its name.
void PrintTo(const PicturesCase& c, std::ostream* out) {
  *out << c.name;
}

class PicturesDirectoryIn : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(PicturesDirectoryIn, TakesTheUserDirsEntryWithHomeReplaced) {
  EXPECT_EQ(platform::picturesDirectoryIn(GetParam().userDirs, "/home/ann"), GetParam().expected);
}

// $HOME counts only as a whole name: replacing it as a mere prefix would turn "$HOMER/x" into
// "/home/annR/x". A path that is not absolute or lacks its closing quote gives nothing.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, PicturesDirectoryIn,
    ::testing::Values(PicturesCase{"UnderHome", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                                   "/home/ann/Bilder"},
                      PicturesCase{"Absolute", "XDG_PICTURES_DIR=\"/data/pics\"\n", "/data/pics"},
                      PicturesCase{"OtherEntriesOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
                      PicturesCase{"Relative", "XDG_PICTURES_DIR=\"pics\"\n", ""},
                      PicturesCase{"HomePrefixOfAnotherName", "XDG_PICTURES_DIR=\"$HOMER/x\"\n",
                                   ""},
                      PicturesCase{"Unterminated", "XDG_PICTURES_DIR=\"$HOME/x\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserFolders, ConfigHomeFallsBackToDotConfigAndPicturesToHomePictures) {
  TempDir home;
  ::setenv("HOME", home.str().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  // A relative XDG_CONFIG_HOME is passed over, so user-dirs.dirs is looked for under HOME/.config.
  // It does not exist yet, hence the plain Pictures folder on the next line.
  EXPECT_EQ(platform::configHome(), home.str() + "/.config");
  EXPECT_EQ(platform::picturesDirectory(), home.str() + "/Pictures");
  home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Shots\"\n");
  EXPECT_EQ(platform::picturesDirectory(), home.str() + "/Shots");
  ::setenv("XDG_CONFIG_HOME", (home.str() + "/elsewhere").c_str(), 1);
  EXPECT_EQ(platform::configHome(), home.str() + "/elsewhere");
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
