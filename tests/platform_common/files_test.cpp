// Files as the file layer uses them, the current folder and the first file of a pattern.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform_common/temp_dir.h"

namespace {

using namespace platform;

// Runs the file layer against real files, mostly inside a TempDir that a test creates first and
// that deletes itself when the test ends. A handle goes from openFile through writeFile, seekFile
// and readFile to closeFile, and these calls share one file position, so their order within a test
// matters. Files are often asked for with a backslash or in another letter case than on disk,
// which tests path resolution along with opening. The current folder belongs to the whole process,
// so the test that changes it also puts it back.
TEST(Files, OpenModes) {
  TempDir dir;
  const std::string existing = dir.write("Existing.DAT", "0123456789");
  struct Case {
    const char* name;
    unsigned mode;
    bool opens;
    const char* contentsAfter;  // null: the file does not exist afterwards
  } cases[] = {
      {"existing.dat", FileRead, true, "0123456789"},
      {"missing.dat", FileRead, false, nullptr},
      {"missing.dat", FileWrite, false, nullptr},  // without create the file must exist
      {"existing.dat", FileWrite, true, "0123456789"},
      {"existing.dat", FileRead | FileWrite, true, "0123456789"},
      {"existing.dat", FileWrite | FileCreate, true, ""},  // truncated
      {"new.dat", FileWrite | FileCreate, true, ""},
      {"existing.dat", FileCreate, false, "0123456789"},  // neither read nor write
  };
  for (const Case& c : cases) {
    // Both files are reset for each case: the FileWrite | FileCreate row empties Existing.DAT, and
    // the last row would otherwise not find "0123456789" there. new.dat is removed so that its row
    // really creates it.
    dir.write("Existing.DAT", "0123456789");
    std::filesystem::remove(dir / "new.dat");
    FileHandle file = openFile(dir.str() + "\\" + c.name, c.mode);
    EXPECT_EQ(file != InvalidFile, c.opens) << c.name << " mode " << c.mode;
    // Also runs when the open failed, so closeFile has to accept InvalidFile.
    closeFile(file);
    // dir.read does not ignore case, so the read-back needs the name as it is on disk, not as the
    // table asks for it.
    std::string onDisk = std::string(c.name) == "new.dat" ? "new.dat" : "Existing.DAT";
    if (c.contentsAfter)
      EXPECT_EQ(dir.read(onDisk), c.contentsAfter) << c.name << " mode " << c.mode;
    else
      EXPECT_FALSE(std::filesystem::exists(dir / c.name)) << c.name << " mode " << c.mode;
  }
}

TEST(Files, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  // POSIX can open a folder read-only without an error, so refusing one takes a check of the file
  // type.
  EXPECT_EQ(openFile(dir.str(), FileRead), InvalidFile);
  EXPECT_EQ(openFile(dir.str() + "/.", FileRead), InvalidFile);
}

TEST(Files, ReadWriteSeekAndSize) {
  TempDir dir;
  FileHandle file = openFile(dir / "f.bin", FileRead | FileWrite | FileCreate);
  ASSERT_NE(file, InvalidFile);
  EXPECT_EQ(writeFile(file, "abcdefghij", 10), 10u);
  EXPECT_EQ(fileLength(file), 10u);
  // Positions in the 10-byte file: 0 + 2 = 2, then 2 + 3 = 5, then 10 - 4 = 6. From 6 only "ghij"
  // is left, so the read of 8 gives 4.
  EXPECT_EQ(seekFile(file, 2, FileSeekBegin), 2);
  EXPECT_EQ(seekFile(file, 3, FileSeekCurrent), 5);
  EXPECT_EQ(seekFile(file, -4, FileSeekEnd), 6);
  char buffer[8] = {};
  EXPECT_EQ(readFile(file, buffer, 8), 4u);  // short at the end
  EXPECT_EQ(std::string(buffer, 4), "ghij");
  EXPECT_EQ(seekFile(file, -1, FileSeekBegin), -1);  // before the start: no move
  // Moving by 0 reports the position: still 10, where the read ended, so the failed seek changed
  // nothing.
  EXPECT_EQ(seekFile(file, 0, FileSeekCurrent), 10);
  EXPECT_EQ(seekFile(file, 0, 3), -1);
  closeFile(file);
  EXPECT_EQ(readFile(file, buffer, 1), 0u);  // closed handle
}

TEST(Files, CurrentDirectory) {
  TempDir dir;
  dir.write("Sub Dir/x", "");
  const std::string saved = currentDirectory();
  ASSERT_TRUE(setCurrentDirectory(dir.str() + "\\SUB DIR"));
  // Compared with the canonical path because the temporary folder may be reached through a
  // symbolic link, which the system's current folder shows resolved.
  EXPECT_EQ(std::filesystem::path(currentDirectory()),
            std::filesystem::canonical(dir.path() / "Sub Dir"));
  EXPECT_FALSE(setCurrentDirectory(dir.str() + "/missing"));
  ASSERT_TRUE(setCurrentDirectory(saved));
}

TEST(Files, PatternMatching) {
  // The pattern must cover the whole name, so "game.wbmx" fails "*.wbm". '*' may stand for nothing
  // (".wbm") or run past an earlier dot ("a.b.wbm"); each '?' takes exactly one character, so
  // "save_1.dat" is one short.
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"game.wbm", "*.wbm", true},
      {"GAME.WBM", "*.wbm", true},
      {"game.wbmx", "*.wbm", false},
      {"game.wbm.bak", "*.wbm", false},
      {".wbm", "*.wbm", true},
      {"a.b.wbm", "*.wbm", true},
      {"save_12.dat", "save_??.dat", true},
      {"save_1.dat", "save_??.dat", false},
      {"anything", "*", true},
      {"", "*", true},
      {"abc", "a*c*", true},
      {"abd", "a*c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(Files, FirstFileOfAPatternIsAFileInNameOrder) {
  TempDir dir;
  dir.write("b.wbm", "");
  dir.write("A.WBM", "");
  dir.write("c.wbm", "");
  std::filesystem::create_directory(dir.path() / "0.wbm");  // a folder, not a level file
  // The folder 0.wbm matches and sorts first, so it would be the answer if folders were not
  // skipped. b.wbm was written first, so creation order would fail too. The name comes back
  // without its folder and in the case it has on disk.
  EXPECT_EQ(findFirstFile(dir.str(), "*.wbm"), "A.WBM");
  EXPECT_EQ(findFirstFile(dir.str(), "*.ini"), "");
  EXPECT_EQ(findFirstFile(dir.str() + "/missing", "*"), "");
}

TEST(WriteFileAtomically, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  // Neither "new" nor "new/folder" exists yet; the first write has to create both.
  const std::string path = dir / "new/folder/settings.ini";
  std::string error;
  ASSERT_TRUE(platform::writeFileAtomically(path, "first", error)) << error;
  ASSERT_TRUE(platform::writeFileAtomically(path, "second, longer", error)) << error;
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "second, longer");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "new/folder")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(WriteFileAtomically, AFolderInTheWayIsReportedAndNothingIsLeft) {
  TempDir dir;
  dir.write("taken/inside", "x");
  std::string error;
  // The target is a folder with a file in it, which a rename cannot replace with a file.
  EXPECT_FALSE(platform::writeFileAtomically(dir / "taken", "text", error));
  EXPECT_NE(error.find(dir / "taken"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken"));
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  // The one entry is "taken" itself; a temporary file left beside it would make two.
  EXPECT_EQ(files, 1);
}

}  // namespace
