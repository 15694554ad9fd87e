// Picture files of panotool: PNG and TGA written and read back, TGA variants other tools
// write, and files that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own directory under the system's temporary one, named after the random seed
// and the test. Tests in one run therefore do not see each other's files, and whatever a test
// wrote goes away with the directory in TearDown.
class ImageIo : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        fs::temp_directory_path() /
        ("imageio_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when a test goes on to read it.
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  fs::path directory_;
};

// Fills every channel byte with a value that depends on its position. The i / 7 term breaks the
// 256-byte period that i * 37 alone would have: byte 0 is 0, while byte 256 is 36.
imageio::RgbImage Pattern(int width, int height, int channels) {
  imageio::RgbImage image = imageio::makeImage(width, height, channels);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
  return image;
}

// The mixed-case names require the extension to be matched without regard to case. Unequal odd
// sides expose swapped dimensions, and the 39-byte rows at three channels expose unwanted row
// padding.
TEST_F(ImageIo, RoundTrips) {
  for (const char* name : {"a.png", "b.PNG", "c.tga", "d.Tga"}) {
    for (int channels : {3, 4}) {
      const imageio::RgbImage image = Pattern(13, 7, channels);
      std::string error;
      ASSERT_TRUE(imageio::writeImage(Path(name), image, error)) << error;
      imageio::RgbImage back;
      ASSERT_TRUE(imageio::readImage(Path(name), back, error)) << error;
      EXPECT_EQ(back.width, 13);
      EXPECT_EQ(back.height, 7);
      EXPECT_EQ(back.channels, channels) << name;
      EXPECT_EQ(back.pixels, image.pixels) << name;
    }
  }
}

// An uncompressed TGA header for width x height, bits per pixel, descriptor.
std::vector<uint8_t> TgaHeader(int type, int width, int height, int bits, int descriptor) {
  // Fields left at zero mean no image id, no colour map and an origin of 0. Only the low byte of
  // each dimension is set, so width and height must stay below 256.
  std::vector<uint8_t> h(18, 0);
  h[2] = static_cast<uint8_t>(type);
  h[12] = static_cast<uint8_t>(width);
  h[14] = static_cast<uint8_t>(height);
  h[16] = static_cast<uint8_t>(bits);
  // The low four bits count the alpha bits, 0x10 means right to left and 0x20 means top row first.
  // 0x28 is thus a top-down picture with eight alpha bits.
  h[17] = static_cast<uint8_t>(descriptor);
  return h;
}

TEST_F(ImageIo, TgaVariants) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<uint8_t> rgb;  // expected, top row first
    int channels;
  };
  std::vector<uint8_t> bottomUp = TgaHeader(2, 1, 2, 24, 0);
  bottomUp.insert(bottomUp.end(), {1, 2, 3, 4, 5, 6});  // bottom row first, B G R
  std::vector<uint8_t> sixteen = TgaHeader(2, 1, 1, 16, 0x21);
  sixteen.insert(sixteen.end(), {0x1F, 0xFC});  // alpha bit, red 31, green 0, blue 31
  std::vector<uint8_t> grey = TgaHeader(3, 2, 1, 8, 0x20);
  grey.insert(grey.end(), {9, 200});
  std::vector<uint8_t> withId = TgaHeader(2, 1, 1, 32, 0x28);
  // The three id bytes stand between the header and the pixel, so a reader that does not skip them
  // would take 'a', 'b', 'c' as colour.
  withId[0] = 3;
  withId.insert(withId.end(), {'a', 'b', 'c', 10, 20, 30, 40});
  std::vector<uint8_t> fifteen = TgaHeader(2, 1, 1, 15, 0x20);
  fifteen.insert(fifteen.end(), {0x1F, 0x7C});  // red 31, green 0, blue 31
  std::vector<uint8_t> runs = TgaHeader(10, 3, 1, 24, 0x20);
  // The high bit of 0x82 marks a run, and its low seven bits hold the length minus one: 2 + 1 = 3
  // pixels.
  runs.insert(runs.end(), {0x82, 1, 2, 3});  // one pixel three times
  std::vector<uint8_t> rightToLeft = TgaHeader(2, 2, 1, 24, 0x30);
  rightToLeft.insert(rightToLeft.end(), {1, 2, 3, 4, 5, 6});
  std::vector<uint8_t> mapped = TgaHeader(1, 2, 1, 8, 0x20);
  mapped[1] = 1, mapped[5] = 2, mapped[7] = 24;           // two 24-bit map entries
  // Index 1 comes first, so the second entry, 4 5 6 in B G R order, becomes the left pixel 6 5 4.
  mapped.insert(mapped.end(), {1, 2, 3, 4, 5, 6, 1, 0});  // the map, then the indexes
  const Case cases[] = {
      {"bottom-up rows", bottomUp, {6, 5, 4, 3, 2, 1}, 3},
      {"15-bit", fifteen, {255, 0, 255}, 3},
      {"run-length compressed", runs, {3, 2, 1, 3, 2, 1, 3, 2, 1}, 3},
      {"rows right to left", rightToLeft, {6, 5, 4, 3, 2, 1}, 3},
      {"colour-mapped", mapped, {6, 5, 4, 3, 2, 1}, 3},
      {"16-bit with alpha", sixteen, {255, 0, 255, 255}, 4},
      {"8-bit grey", grey, {9, 9, 9, 200, 200, 200}, 3},
      {"image id field", withId, {30, 20, 10, 40}, 4},
  };
  for (const Case& c : cases) {
    // The same file is overwritten for each case. A failed read ends the whole test, so later
    // variants are not tried.
    WriteBytes("v.tga", c.file);
    imageio::RgbImage image;
    std::string error;
    ASSERT_TRUE(imageio::readImage(Path("v.tga"), image, error)) << c.what << ": " << error;
    EXPECT_EQ(image.channels, c.channels) << c.what;
    EXPECT_EQ(image.pixels, c.rgb) << c.what;
  }
}

TEST_F(ImageIo, UnreadableFilesNameTheFile) {
  // 4 x 4 pixels of three bytes need 48 bytes, and only 10 follow the header.
  std::vector<uint8_t> truncated = TgaHeader(2, 4, 4, 24, 0);
  truncated.resize(truncated.size() + 10);
  std::vector<uint8_t> compressed = TgaHeader(10, 4, 4, 24, 0);
  // A zero packet byte announces one literal pixel, so each packet takes four bytes. The 48 zeros
  // hold 12 of the 16 pixels, and the data runs out although its size equals that of the
  // uncompressed picture.
  compressed.resize(compressed.size() + 48);
  // A valid signature, then three bytes, which is too short even for the four-byte length of the
  // first chunk.
  std::vector<uint8_t> badPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0};
  WriteBytes("truncated.tga", truncated);
  WriteBytes("compressed.tga", compressed);
  WriteBytes("bad.png", badPng);
  WriteBytes("tiny", {1, 2});
  for (const char* name : {"truncated.tga", "compressed.tga", "bad.png", "tiny", "missing.png"}) {
    imageio::RgbImage image;
    std::string error;
    EXPECT_FALSE(imageio::readImage(Path(name), image, error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(imageio::writeImage(Path("x.bmp"), Pattern(2, 2, 3), error));
  EXPECT_NE(error.find("x.bmp"), std::string::npos);
  // The directory does not exist, and the writer has to report that instead of succeeding.
  EXPECT_FALSE(imageio::writeImage(Path("nowhere/x.png"), Pattern(2, 2, 3), error));
}

}  // namespace
