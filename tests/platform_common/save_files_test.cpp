// Files replaced whole: a write that fails half-way leaves the old file as it was.

#include "platform/save_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform_common/temp_dir.h"

namespace {

// Replaces files through replaceFile, which gets the new contents from a callback. writing()
// builds that callback: it writes a text to the handle and can then report failure, so the error
// comes when data has already been written. The tests read the target back and count the folder's
// entries with filesIn, where 1 means that no temporary file stayed behind.
size_t filesIn(const TempDir& dir) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++count;
  }
  return count;
}

// The lambda captures by value, so the filler owns its text and does not depend on the argument's
// lifetime. Failure is a false result with the reason in error.
platform::FileFiller writing(const std::string& text, bool failAfterwards = false) {
  return [=](platform::FileHandle file, std::string& error) {
    platform::writeFile(file, text.data(), uint32_t(text.size()));
    if (failAfterwards) error = "the disk is full";
    return !failAfterwards;
  };
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOne) {
  TempDir dir;
  const std::string path = dir / "save_00.dat";
  std::string error;
  ASSERT_TRUE(platform::replaceFile(path, writing("first"), error)) << error;
  EXPECT_EQ(dir.read("save_00.dat"), "first");
  namespace fs = std::filesystem;
  // Mode 0640 differs from the 0600 of a private temporary file and from the usual 0644, so
  // finding it again shows that it was carried over.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(platform::replaceFile(path, writing("second, longer"), error)) << error;
  EXPECT_EQ(dir.read("save_00.dat"), "second, longer");
  EXPECT_EQ(filesIn(dir), 1u);
  // The new file keeps the old one's permissions.
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplaceFile, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte) {
  TempDir dir;
  const std::string path = dir / "save_00.dat";
  // The old and new contents differ in both length and byte value, so even a partial overwrite
  // would show.
  const std::string old(5000, '\x5a');
  std::string error;
  ASSERT_TRUE(platform::replaceFile(path, writing(old), error));
  EXPECT_FALSE(platform::replaceFile(path, writing(std::string(2500, 'n'), true), error));
  // The filler's own message reaches the caller unchanged.
  EXPECT_EQ(error, "the disk is full");
  EXPECT_EQ(dir.read("save_00.dat"), old);
  EXPECT_EQ(filesIn(dir), 1u);  // the temporary file is gone
}

TEST(ReplaceFile, AFolderThatTakesNoFilesIsReportedWithThePath) {
  std::string error;
  // /proc/self takes no new files even from root, so the result does not depend on who runs the
  // test.
  EXPECT_FALSE(platform::replaceFile("/proc/self/save_00.dat", writing("x"), error));
  EXPECT_NE(error.find("/proc/self/save_00.dat"), std::string::npos) << error;
}

TEST(ReplaceFile, CreatableFoldersAndTheUsersDataFolder) {
  TempDir dir;
  EXPECT_TRUE(platform::canCreateFilesIn(dir.str()));
  EXPECT_EQ(filesIn(dir), 0u);  // the probe is removed
  EXPECT_FALSE(platform::canCreateFilesIn("/proc/self"));
  EXPECT_TRUE(platform::createDirectories(dir / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  const char* home = std::getenv("HOME");
  // Copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string savedHome = home ? home : "";
  setenv("XDG_DATA_HOME", "/somewhere", 1);
  EXPECT_EQ(platform::userDataDirectory(), "/somewhere");
  // An empty value counts as unset, so the folder is derived from HOME.
  setenv("XDG_DATA_HOME", "", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(platform::userDataDirectory(), "/home/player/.local/share");
  unsetenv("XDG_DATA_HOME");
  // A HOME that was not set is removed again, since an empty one would be a different state.
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
