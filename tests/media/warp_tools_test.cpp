// panotool warp-encode and warp-decode as authors run them: files in, files out, exit
// codes and messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/dct_image.h"
#include "media/warp_writer.h"
#include "tests/media/natural_picture.h"
#include "tests/media/test_pictures.h"
#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string output;  // stdout and stderr
};

class WarpTools : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() /
                 ("warp_tools_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  ToolRun Panotool(const std::string& arguments) const {
    const std::string log = Path("log.txt");
    const std::string command =
        std::string(PANOPLAY_BINARY_DIR) + "/tools/panotool " + arguments + " > '" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream in(log);
    return {WEXITSTATUS(raw), std::string(std::istreambuf_iterator<char>(in), {})};
  }

  std::vector<uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  void WritePicture(const std::string& name, int width, int height, uint32_t seed) const {
    imageio::RgbImage image = imageio::makeImage(width, height, 3);
    image.pixels = media_test::MakeNaturalPicture(width, height, seed);
    std::string error;
    ASSERT_TRUE(imageio::writeImage(Path(name), image, error)) << error;
  }

  fs::path directory_;
};

std::vector<uint16_t> RawPixels(const std::vector<uint8_t>& bytes) {
  std::vector<uint16_t> pixels(bytes.size() / 2);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return pixels;
}

TEST_F(WarpTools, FlatPictureRoundTrip) {
  WritePicture("flat.tga", 640, 480, 3);
  ToolRun encode =
      Panotool("warp-encode --quality 75 --flat " + Path("flat.tga") + " " + Path("flat.vr"));
  ASSERT_EQ(encode.status, 0) << encode.output;
  for (int bits : {15, 16}) {
    ToolRun decode = Panotool("warp-decode " + Path("flat.vr") + " " + Path("flat.raw") +
                              " --bits " + std::to_string(bits));
    ASSERT_EQ(decode.status, 0) << decode.output;
    EXPECT_EQ(decode.output, "flat\n");
    const std::vector<uint16_t> pixels = RawPixels(ReadFile("flat.raw"));
    ASSERT_EQ(pixels.size(), 640u * 480u);
    imageio::RgbImage source;
    std::string error;
    ASSERT_TRUE(imageio::readImage(Path("flat.tga"), source, error));
    EXPECT_GT(media_test::Psnr(source.pixels, pixels, bits), 29.0) << bits;
  }
  // The PNG output is the same scene widened to 8 bits a channel.
  ASSERT_EQ(Panotool("warp-decode " + Path("flat.vr") + " " + Path("flat.png")).status, 0);
  imageio::RgbImage png;
  std::string error;
  ASSERT_TRUE(imageio::readImage(Path("flat.png"), png, error)) << error;
  EXPECT_EQ(png.width, 640);
  const uint16_t first = RawPixels(ReadFile("flat.raw"))[0];  // last written with --bits 16
  EXPECT_EQ(png.pixels[0] >> 3, first >> 11);
}

TEST_F(WarpTools, CubeFromFacesAndFromPanorama) {
  std::string faces;
  for (int f = 0; f < 6; ++f) {
    WritePicture("face" + std::to_string(f) + ".png", 512, 512, 20 + f);
    faces += " " + Path("face" + std::to_string(f) + ".png");
  }
  ToolRun encode = Panotool("warp-encode --quality 60 --cube" + faces + " " + Path("cube.vr"));
  ASSERT_EQ(encode.status, 0) << encode.output;
  EXPECT_NE(encode.output.find("100%"), std::string::npos) << "progress is shown";
  ToolRun decode = Panotool("warp-decode " + Path("cube.vr") + " " + Path("cube.raw"));
  ASSERT_EQ(decode.status, 0) << decode.output;
  EXPECT_EQ(decode.output, "cube\n");
  EXPECT_EQ(ReadFile("cube.raw").size(), 256u * 6144u * 2u);

  WritePicture("panorama.png", 1024, 512, 5);
  ASSERT_EQ(Panotool("warp-encode --quality 60 --equirect " + Path("panorama.png") + " " +
                     Path("panorama.vr"))
                .status,
            0);
  ToolRun fromPanorama =
      Panotool("warp-decode " + Path("panorama.vr") + " " + Path("panorama.tga"));
  EXPECT_EQ(fromPanorama.status, 0) << fromPanorama.output;
  EXPECT_EQ(fromPanorama.output, "cube\n");
}

TEST_F(WarpTools, ADamagedPictureIsWrittenAsFarAsItDecodesWithExitStatusThree) {
  WritePicture("flat.tga", 640, 480, 3);
  ASSERT_EQ(Panotool("warp-encode --quality 75 --flat " + Path("flat.tga") + " " + Path("flat.vr"))
                .status,
            0);
  const std::vector<uint8_t> whole = ReadFile("flat.vr");
  std::ofstream(Path("cut.vr"), std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()),
             static_cast<std::streamsize>(whole.size() / 2));
  const ToolRun decode = Panotool("warp-decode " + Path("cut.vr") + " " + Path("cut.raw"));
  EXPECT_EQ(decode.status, 3) << decode.output;
  const std::string sentence = Path("cut.vr") + " is damaged: its picture stops after ";
  EXPECT_NE(decode.output.find(sentence), std::string::npos) << decode.output;
  EXPECT_NE(decode.output.find(" of 4800 blocks\n"), std::string::npos) << decode.output;
  EXPECT_NE(decode.output.find("flat\n"), std::string::npos) << decode.output;
  // What decoded is written; the rest of the picture is left black.
  const std::vector<uint16_t> cut = RawPixels(ReadFile("cut.raw"));
  ASSERT_EQ(cut.size(), 640u * 480u);
  EXPECT_EQ(cut.back(), 0);
}

TEST_F(WarpTools, UsageAndFileErrors) {
  WritePicture("small.png", 320, 240, 1);
  WritePicture("square.png", 512, 512, 1);
  std::ofstream(Path("junk.vr")) << "not a warp file at all";
  struct Case {
    std::string arguments;
    int status;
    std::string mentions;
  };
  const Case cases[] = {
      {"warp-encode --help", 0, "--equirect"},
      {"warp-encode --quality 75 " + Path("o.vr"), 2, "--cube"},
      {"warp-encode --quality 101 --flat " + Path("small.png") + " " + Path("o.vr"), 2, "quality"},
      {"warp-encode --quality 75 --flat a.png --equirect b.png " + Path("o.vr"), 2, "excludes"},
      {"warp-encode --quality 75 --flat " + Path("small.png") + " " + Path("o.vr"), 1, "small.png"},
      {"warp-encode --quality 75 --equirect " + Path("square.png") + " " + Path("o.vr"), 1,
       "square.png"},
      {"warp-encode --quality 75 --flat " + Path("missing.png") + " " + Path("o.vr"), 1,
       "missing.png"},
      {"warp-decode " + Path("junk.vr") + " " + Path("o.png"), 1, "junk.vr"},
      {"warp-decode " + Path("missing.vr") + " " + Path("o.png"), 1, "missing.vr"},
      {"warp-decode " + Path("junk.vr") + " " + Path("o.jpeg"), 2, "o.jpeg"},
      {"warp-decode " + Path("junk.vr") + " " + Path("o.png") + " --bits 24", 2, "bits"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Panotool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.mentions), std::string::npos) << c.arguments << "\n" << run.output;
  }
  EXPECT_FALSE(fs::exists(Path("o.vr")));
}

}  // namespace
