// panotool's render, warp-decode and image-convert writing .bmp and .tga files through the
// engine's picture writer, and render drawing a zone file's shapes over the frame.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"

namespace {

const std::string Panotool = std::string(PANOPLAY_BINARY_DIR) + "/tools/panotool";
const std::string View = " --yaw 0 --pitch 90 --fov 85";

// A zone file of one shape, edges in radians.
std::string OneShape(float yawA, float yawB, float pitchA, float pitchB) {
  std::string bytes;
  for (const float edge : {yawA, yawB, pitchA, pitchB}) {
    char raw[4];
    std::memcpy(raw, &edge, 4);
    bytes.append(raw, 4);
  }
  return bytes;
}

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

class PictureTools : public testing::Test {
 protected:
  void SetUp() override { warp_ = tree_.write("flat.vr", testfiles::flatWarpFile()); }
  testfiles::ProgramResult run(const std::string& arguments) {
    return testfiles::runProgram(tree_.path(), "'" + Panotool + "' " + arguments);
  }
  std::string file(const std::string& name) { return testfiles::readFile(tree_.path(name)); }
  testfiles::TempTree tree_;
  std::string warp_;
};

// The 16-bit bitmap holds the frame's own pixels as 5-5-5 words, bottom row first; the
// 24-bit TGA holds them widened. ImageMagick reads both as 640 x 480 pictures.
TEST_F(PictureTools, RenderWritesTheFrameThroughTheEnginesWriter) {
  ASSERT_EQ(run("render flat.vr frame.raw" + View).exitCode, 0);
  ASSERT_EQ(run("render flat.vr frame.bmp" + View).exitCode, 0);
  ASSERT_EQ(run("render flat.vr frame.tga --depth 24" + View).exitCode, 0);
  const std::string raw = file("frame.raw"), bmp = file("frame.bmp"), tga = file("frame.tga");
  ASSERT_EQ(raw.size(), 640u * 480u * 2u);
  ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 2u);
  ASSERT_EQ(tga.size(), 18u + 640u * 480u * 3u);
  for (const size_t pixel : {size_t{0}, size_t{640 * 240 + 320}, size_t{640 * 480 - 1}}) {
    const size_t x = pixel % 640, y = pixel / 640;
    const uint16_t source = Word(raw, pixel * 2);
    const uint16_t stored = Word(bmp, 54 + ((479 - y) * 640 + x) * 2);
    EXPECT_EQ(stored, ((source >> 1) & 0x7FE0) | (source & 0x1F)) << "pixel " << pixel;
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + ((479 - y) * 640 + x) * 3 + 2]) >> 3, source >> 11);
  }
  const testfiles::ProgramResult identify =
      testfiles::runProgram(tree_.path(), "identify -format '%m %w %h %z;' frame.bmp frame.tga");
  EXPECT_EQ(identify.out, "BMP3 640 480 8;TGA 640 480 8;");
}

TEST_F(PictureTools, RenderDrawsTheZonesOfAZoneFile) {
  tree_.write("hall.zon", OneShape(6.1f, 0.2f, 1.4f, 1.7f));
  ASSERT_EQ(run("render flat.vr plain.raw" + View).exitCode, 0);
  const testfiles::ProgramResult zoned = run("render flat.vr zoned.raw --zones hall.zon" + View);
  ASSERT_EQ(zoned.exitCode, 0) << zoned.err;
  const std::string plain = file("plain.raw"), withZones = file("zoned.raw");
  int boxPixels = 0, changed = 0;
  for (size_t i = 0; i < plain.size(); i += 2) {
    boxPixels += Word(withZones, i) == 0x00FF;
    changed += Word(withZones, i) != Word(plain, i);
  }
  EXPECT_GT(boxPixels, 100);
  // Only the outline and the number: the inside of the box is left as it is.
  EXPECT_LT(changed, 2000);

  const testfiles::ProgramResult missing = run("render flat.vr x.raw --zones none.zon" + View);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("none.zon: cannot be opened"), std::string::npos) << missing.err;
}

TEST_F(PictureTools, WarpDecodeAndImageConvertWriteBitmapsAndTgaFiles) {
  ASSERT_EQ(run("warp-decode flat.vr scene.bmp").exitCode, 0);
  ASSERT_EQ(run("warp-decode flat.vr scene.tga --depth 24 --bits 15").exitCode, 0);
  EXPECT_EQ(file("scene.bmp").size(), 54u + 640u * 480u * 2u);
  EXPECT_EQ(file("scene.tga").size(), 18u + 640u * 480u * 3u);
  ASSERT_EQ(run("image-convert scene.tga sprite.tga").exitCode, 0);
  EXPECT_EQ(file("sprite.tga").size(), 18u + 640u * 480u * 2u);
  EXPECT_EQ(static_cast<uint8_t>(file("sprite.tga")[16]), 16);
}

// A file that cannot be written in full (here: beyond a file size limit) is reported and
// removed instead of being left short.
TEST_F(PictureTools, AFileThatCannotBeWrittenInFullIsRemoved) {
  const testfiles::ProgramResult limited =
      testfiles::runProgram(tree_.path(), "prlimit --fsize=100000 sh -c 'trap \"\" XFSZ; exec \"" +
                                              Panotool + "\" render flat.vr big.bmp" + View + "'");
  EXPECT_EQ(limited.exitCode, 1);
  EXPECT_NE(limited.err.find("big.bmp: cannot be written in full"), std::string::npos)
      << limited.err;
  EXPECT_FALSE(std::filesystem::exists(tree_.path("big.bmp")));
}

}  // namespace
