// panotool image-convert, run as an author runs it on pictures made by ImageMagick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/pictures/tga_fixtures.h"
#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;

// What one run of the tool left behind: its exit status and everything it wrote to stderr.
// Standard output is discarded, so the tests judge results by the files written.
struct Result {
  int status;
  std::string err;
};

class ImageConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the running test, so the tests do not share pictures or the
    // captured stderr file.
    dir = pictures_test::ScratchDirectory(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Channels that RGB565 holds exactly, so the written frame is known.
    picture.width = 2;
    picture.height = 2;
    picture.rgba = {0, 64, 128, 255, 192, 0, 64, 0, 128, 128, 128, 40, 0, 0, 0, 255};
  }
  // Pastes the arguments into a shell command unchanged, which is why in() and out() return their
  // paths already in single quotes. Each run overwrites the stderr file of the one before.
  Result run(const std::string& arguments) {
    const auto err = dir / "stderr";
    const std::string command = PANOPLAY_BINARY_DIR "/tools/panotool image-convert " + arguments +
                                " >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    const auto bytes = pictures_test::ReadFile(err);
    // On POSIX, system() returns a wait status with the exit code in bits 8 to 15: exit code 2
    // arrives as 512, and 512 >> 8 = 2. A failed system() gives -1, which becomes 255 and so
    // cannot pass for success.
    return {(raw >> 8) & 0xFF, std::string(bytes.begin(), bytes.end())};
  }
  std::string in(const char* name, bool alpha) {
    const auto path = dir / name;
    // EXPECT, not ASSERT, because ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_TRUE(pictures_test::ConvertToTga(picture, alpha, "-orient BottomLeft", path));
    return "'" + path.string() + "'";
  }
  // Only builds a quoted path and creates nothing, so it also serves to name inputs that are
  // damaged or absent.
  std::string out(const char* name) { return "'" + (dir / name).string() + "'"; }

  fs::path dir;
  pictures_test::RgbaPicture picture;
};

TEST_F(ImageConvert, WritesThePngAndTheAlphaPlane) {
  ASSERT_EQ(run(in("sprite.tga", true) + " " + out("sprite.png")).status, 0);
  imageio::RgbImage png;
  std::string error;
  ASSERT_TRUE(imageio::readImage((dir / "sprite.png").string(), png, error)) << error;
  ASSERT_EQ(png.width, 2);
  ASSERT_EQ(png.height, 2);
  // 64 in five bits is 8, shown again as 8 << 3 | 8 >> 2 = 66; 128 as 132; 192 as 198.
  const std::vector<uint8_t> expected{0, 65, 132, 198, 0, 66, 132, 130, 132, 0, 0, 0};
  // Green has six bits: 64 is 16, shown again as 16 << 2 | 16 >> 4 = 65, and 128 is 32, shown as
  // 130.
  EXPECT_EQ(std::vector<uint8_t>(png.pixels.begin(), png.pixels.end()), expected);
  // One byte a pixel in the picture's order, without rounding: 40 stays 40.
  EXPECT_EQ(pictures_test::ReadFile(dir / "sprite.png.alpha"),
            (std::vector<uint8_t>{255, 0, 40, 255}));
}

TEST_F(ImageConvert, WritesRawWordsAndNoAlphaForOpaquePictures) {
  struct Case {
    const char* bits;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      // (0, 64, 128): 565 = 0 | 16 << 5 | 16 = 0x0210; 555 = 0 | 8 << 5 | 16 = 0x0110
      {"", {0x10, 0x02, 0x08, 0xC0, 0x10, 0x84, 0x00, 0x00}},
      {"--bits 15", {0x10, 0x01, 0x08, 0x60, 0x10, 0x42, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // Without this, a run that wrote nothing could pass on the previous case's file.
    fs::remove(dir / "frame.raw");
    ASSERT_EQ(run(in("opaque.tga", false) + " " + out("frame.raw") + " " + c.bits).status, 0)
        << c.bits;
    // Words are stored low byte first. The second pixel (192, 0, 64) is 24 << 11 | 8 = 0xC008 in
    // 565 and 24 << 10 | 8 = 0x6008 in 555.
    EXPECT_EQ(pictures_test::ReadFile(dir / "frame.raw"), c.expected) << c.bits;
    EXPECT_FALSE(fs::exists(dir / "frame.raw.alpha"));
  }
}

TEST_F(ImageConvert, ReportsBadArgumentsAndDamagedFiles) {
  // Must come first: in() writes good.tga, which the next line reads back to make the short copy.
  const std::string good = in("good.tga", false);
  auto truncated = pictures_test::ReadFile(dir / "good.tga");
  truncated.resize(truncated.size() - 2);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool opens it.
  std::ofstream(dir / "short.tga", std::ios::binary)
      .write(reinterpret_cast<const char*>(truncated.data()),
             static_cast<std::streamsize>(truncated.size()));
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  // Status 2 stands for arguments the tool rejects, 1 for files it fails to open, read or write.
  const Case cases[] = {
      {good + " " + out("x.jpeg"), 2, "must end in .png, .raw, .bmp or .tga"},
      {good + " " + out("x.png") + " --bits 12", 2, "--bits"},
      {good, 2, "OUT"},
      {out("missing.tga") + " " + out("x.png"), 1, "missing.tga: cannot be opened"},
      {out("short.tga") + " " + out("x.png"), 1,
       "short.tga: holds fewer pixels than its header promises"},
      {good + " " + out("no/such/dir/x.png"), 1, "x.png"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.arguments << "\n" << result.err;
  }
  EXPECT_EQ(run("--help").status, 0);
}

// The tool reads pictures with the engine's reader: a run-length compressed and a
// colour-mapped file give the frame of the uncompressed one, and a kind it cannot read is
// named.
TEST_F(ImageConvert, ReadsCompressedAndMappedPicturesAndNamesTheOthers) {
  const auto make = [&](const char* name, const char* arguments) {
    EXPECT_TRUE(pictures_test::ConvertToTga(picture, false, arguments, dir / name));
    return "'" + (dir / name).string() + "'";
  };
  ASSERT_EQ(run(make("plain.tga", "-type TrueColor") + " " + out("plain.raw")).status, 0);
  const auto plain = pictures_test::ReadFile(dir / "plain.raw");
  // Four pixels of two bytes. The check also keeps the comparisons below from passing on two empty
  // files.
  ASSERT_EQ(plain.size(), 8u);
  for (const char* arguments : {"-type TrueColor -compress RLE", "-type Palette -compress RLE"}) {
    fs::remove(dir / "other.raw");
    const Result result = run(make("other.tga", arguments) + " " + out("other.raw"));
    ASSERT_EQ(result.status, 0) << arguments << "\n" << result.err;
    EXPECT_EQ(pictures_test::ReadFile(dir / "other.raw"), plain) << arguments;
  }
  auto unknown = pictures_test::HandMadeTga(2, 2, 24, true, std::vector<uint8_t>(12, 0x40));
  // Byte 2 of a TGA header is the image type; nothing else in the file is changed.
  unknown[2] = 32;
  std::ofstream(dir / "unknown.tga", std::ios::binary)
      .write(reinterpret_cast<const char*>(unknown.data()),
             static_cast<std::streamsize>(unknown.size()));
  const Result refused = run(out("unknown.tga") + " " + out("x.png"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("unknown.tga: is a TGA of image type 32, which is not read"),
            std::string::npos)
      << refused.err;
}

}  // namespace
