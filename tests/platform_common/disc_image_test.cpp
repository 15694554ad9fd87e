// Disc images as CD-ROM drives: ISO 9660 images (plain, and with Joliet and Rock Ridge
// names) and BIN/CUE images made in the test with genisoimage, read through the file
// functions like loose files; damaged images count as empty drives.
#include "platform/disc_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/paths.h"
#include "tests/platform_common/temp_dir.h"

namespace {

// Builds small disc images in a temporary folder, registers them with addDiscImage and reads them
// through the ordinary file functions. A registered image acts as a folder: the path of the image
// file, a slash, then a path inside it. The fixture lays out two source trees, one with mixed-case
// names and one with plain upper-case names, and the tests turn them into images with different
// options. The images are made by running genisoimage, so that program must be installed.
std::string readAll(platform::FileHandle file) {
  std::string text(platform::fileLength(file), '\0');
  // Reads from the current position and cuts the text to what was really read, so a short read
  // shows as a shorter string and not as trailing zeros.
  text.resize(platform::readFile(file, text.data(), uint32_t(text.size())));
  return text;
}

// Bytes that differ from sector to sector, so that a read from the wrong place shows.
std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 7;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after short periods,
    // which could make sectors look alike.
    byte = char(state >> 24);
  }
  return bytes;
}

// The image as raw 2352-byte MODE1 sectors (sync, address, mode, data; the error codes
// left zero), as CD rippers write BIN files.
void writeBin(const std::string& iso, const std::string& bin) {
  std::ifstream in(iso, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(bin, std::ios::binary);
  auto bcd = [](int n) { return char(((n / 10) << 4) | (n % 10)); };
  for (size_t sector = 0; sector * 2048 < data.size(); ++sector) {
    // Disc addresses run in minutes, seconds and frames, 75 frames to the second, and the data
    // area begins at 00:02:00. Sector 0 is therefore frame 150, written as 00 02 00.
    const int frame = int(sector) + 150;
    std::string header = std::string(1, '\0') + std::string(10, '\xff') + std::string(1, '\0');
    header += {bcd(frame / 4500), bcd(frame / 75 % 60), bcd(frame % 75), '\1'};
    // 12 bytes of sync, 4 of address and mode, 2048 of data and 288 of zeros make 2352, so the
    // data of sector n starts at n * 2352 + 16.
    out << header << data.substr(sector * 2048, 2048) << std::string(288, '\0');
  }
}

class DiscImages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("disc/Level1/Script.LST", "[VAR] : A = 1\n");
    dir.write("disc/MOVIES/Intro.MOV", movie);
    dir.write("disc/Garden.PAK", "package");
    dir.write("plain/LEVEL1/SCRIPT.LST", "plain");
    dir.write("plain/README", "no extension");
  }
  // An image of the folder `from`; `options` as genisoimage takes them.
  std::string makeImage(const std::string& from, const std::string& name,
                        const std::string& options) {
    const std::string image = dir / name;
    const std::string command =
        "genisoimage -quiet " + options + " -o '" + image + "' '" + (dir / from) + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return image;
  }

  TempDir dir;
  // Three whole sectors and 777 bytes, 6921 in all: a reader that took the length from the number
  // of sectors would return too much.
  const std::string movie = pattern(3 * 2048 + 777);
};

TEST_F(DiscImages, JolietAndRockRidgeNamesMatchWithoutRegardToCase) {
  const std::string image = makeImage("disc", "game.iso", "-J -R");
  ASSERT_TRUE(platform::addDiscImage(image));
  const std::string root = image + "/";
  EXPECT_TRUE(platform::directoryExists(root + "LEVEL1"));
  // A backslash separates folders just as a slash does, and case is ignored in folder and file
  // names alike.
  EXPECT_TRUE(platform::fileExists(root + "level1\\script.lst"));
  EXPECT_FALSE(platform::fileExists(root + "level1/missing.lst"));
  EXPECT_FALSE(platform::fileExists(root + "Level1"));  // a directory, not a file

  platform::FileHandle file = platform::openFile(root + "movies/intro.mov", platform::FileRead);
  ASSERT_NE(file, platform::InvalidFile);
  EXPECT_EQ(platform::fileLength(file), movie.size());
  EXPECT_EQ(readAll(file), movie);
  // At random: across a sector boundary, then from the end.
  EXPECT_EQ(platform::seekFile(file, 2040, platform::FileSeekBegin), 2040);
  std::string part(20, '\0');
  EXPECT_EQ(platform::readFile(file, part.data(), 20), 20u);
  EXPECT_EQ(part, movie.substr(2040, 20));
  EXPECT_EQ(platform::seekFile(file, -5, platform::FileSeekEnd), int64_t(movie.size() - 5));
  // Five bytes remain before the end, so a request for 20 returns 5 instead of failing.
  EXPECT_EQ(platform::readFile(file, part.data(), 20), 5u);
  EXPECT_EQ(platform::writeFile(file, "x", 1), 0u);
  platform::closeFile(file);
  // Asking for write access makes the open fail; it does not fall back to reading.
  EXPECT_EQ(platform::openFile(root + "Garden.PAK", platform::FileRead | platform::FileWrite),
            platform::InvalidFile);
}

TEST_F(DiscImages, PlainNamesLoseTheirVersionAndTheCurrentDirectoryCanBeInside) {
  const std::string image = makeImage("plain", "plain.iso", "");
  ASSERT_TRUE(platform::addDiscImage(image));
  // The current directory is shared by the whole process, so it is kept here and put back at the
  // end for the tests that follow.
  const std::string before = platform::currentDirectory();
  ASSERT_TRUE(platform::setCurrentDirectory(image + "/level1"));
  // Asked for as level1, but reported with the spelling stored in the image.
  EXPECT_EQ(platform::currentDirectory(), image + "/LEVEL1");
  platform::FileHandle file = platform::openFile("script.lst", platform::FileRead);
  ASSERT_NE(file, platform::InvalidFile);
  EXPECT_EQ(readAll(file), "plain");
  platform::closeFile(file);
  EXPECT_EQ(platform::findFirstFile("", "*.LST"), "SCRIPT.LST");
  // The parent of LEVEL1 is the root of the image. Plain ISO 9660 stores a name without extension
  // as README.;1, so both the dot and the version have to be dropped for this to match.
  EXPECT_TRUE(platform::fileExists("../readme"));
  EXPECT_FALSE(platform::setCurrentDirectory(image + "/nowhere"));
  ASSERT_TRUE(platform::setCurrentDirectory(before));
  EXPECT_EQ(platform::currentDirectory(), before);
}

TEST_F(DiscImages, BinCueImagesReadLikeIsoImages) {
  const std::string iso = makeImage("disc", "game.iso", "-J -R");
  writeBin(iso, dir / "game.bin");
  dir.write("game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
  // The cue sheet is what gets registered, and its path becomes the root of the drive. It names
  // the BIN file without a folder, so that file is looked for beside it.
  ASSERT_TRUE(platform::addDiscImage(dir / "game.cue"));
  platform::FileHandle file =
      platform::openFile(dir / "game.cue/Movies/INTRO.mov", platform::FileRead);
  ASSERT_NE(file, platform::InvalidFile);
  // The movie spans four sectors, so it comes out right only if the 304 bytes between the data of
  // neighbouring raw sectors are skipped.
  EXPECT_EQ(readAll(file), movie);
  platform::closeFile(file);
}

TEST_F(DiscImages, ADamagedImageIsReportedOnceAndCountsAsAnEmptyDrive) {
  // An ISO 9660 volume descriptor sits in sector 16, at byte 32768. With 40000 bytes that sector
  // exists but holds noise, so the image is refused for its content and not for being too short.
  const std::string image = dir.write("broken.iso", pattern(40000));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::addDiscImage(image));
  EXPECT_FALSE(platform::addDiscImage(image));
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(image), std::string::npos) << reported;
  EXPECT_NE(reported.find("not an ISO 9660 image"), std::string::npos) << reported;
  // The first and the last place where the path occurs are the same, so it was printed once over
  // both calls. The check above rules out that it was not found at all.
  EXPECT_EQ(reported.find(image), reported.rfind(image)) << "reported twice: " << reported;
  EXPECT_FALSE(platform::fileExists(image + "/level1/script.lst"));
  EXPECT_FALSE(platform::directoryExists(image + "/"));
  EXPECT_EQ(platform::openFile(image + "/x", platform::FileRead), platform::InvalidFile);
  // The drive is there, empty, in the order given.
  const std::vector<std::string> roots = platform::cdRomRoots();
  EXPECT_NE(std::find(roots.begin(), roots.end(), image + "/"), roots.end());
}

TEST_F(DiscImages, ImagesNamedInTheEnvironmentAreDrivesAfterTheAddedOnes) {
  const std::string added = makeImage("plain", "first.iso", "");
  const std::string listed = makeImage("disc", "second.iso", "-J -R");
  ASSERT_TRUE(platform::addDiscImage(added));
  ::setenv("PANOPLAY_CDROM_ROOTS", (dir.str() + "/plain:" + listed).c_str(), 1);
  // The list is fetched while the variable is set: a plain folder and an image, separated by a
  // colon. Removing the variable straight afterwards keeps it out of the other tests.
  const std::vector<std::string> roots = platform::cdRomRoots();
  ::unsetenv("PANOPLAY_CDROM_ROOTS");
  auto at = [&](const std::string& root) {
    // A root that is missing gets the size of the list as its position. The comparisons below,
    // closed by the one against roots.size(), thus prove that all three are present as well as in
    // order.
    return std::find(roots.begin(), roots.end(), root) - roots.begin();
  };
  EXPECT_LT(at(added + "/"), at(dir.str() + "/plain/"));
  EXPECT_LT(at(dir.str() + "/plain/"), at(listed + "/"));
  EXPECT_LT(at(listed + "/"), ptrdiff_t(roots.size()));
  // The image was named just in the variable, which is gone by now, yet its files must still be
  // readable.
  EXPECT_TRUE(platform::fileExists(listed + "/MOVIES/intro.mov"));
}

}  // namespace
