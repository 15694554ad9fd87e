// panotool render, run as an author runs it: warp files made with warp-encode, frames
// written as .raw and .png.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/platform_common/temp_dir.h"

namespace {

// The exit status of one run with the text it wrote to standard output and standard error.
struct Result {
  int status;
  std::string out, err;
};

// Makes one shell word of the text. Inside single quotes a quote cannot be escaped, so it closes
// the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// An uncompressed 24-bit TGA, rows top first, of one colour.
std::vector<uint8_t> UniformTga(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> file(18, 0);
  file[2] = 2;  // uncompressed true colour
  // Sizes are stored low byte first: a width of 640 becomes 0x80, 0x02.
  file[12] = static_cast<uint8_t>(width & 0xFF);
  file[13] = static_cast<uint8_t>(width >> 8);
  file[14] = static_cast<uint8_t>(height & 0xFF);
  file[15] = static_cast<uint8_t>(height >> 8);
  file[16] = 24;
  file[17] = 0x20;  // rows stored top first
  // TGA keeps the channels in the order blue, green, red.
  for (int i = 0; i < width * height; ++i) file.insert(file.end(), {b, g, r});
  return file;
}

// A file that cannot be opened gives an empty vector, so callers check the exit status or the size
// as well.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint16_t RawPixel(const std::vector<uint8_t>& raw, int x, int y) {
  // The frame is 640 pixels wide with two bytes per pixel, low byte first: (10, 10) starts at byte
  // 6410 * 2 = 12820.
  const size_t at = static_cast<size_t>(y * 640 + x) * 2;
  return static_cast<uint16_t>(raw[at] | raw[at + 1] << 8);
}

class PanotoolRender : public ::testing::Test {
 protected:
  // Runs the tool through the shell and waits for it. Both outputs go to fixed files in the
  // temporary directory, which the next run overwrites, so they are read back before returning.
  Result Run(const std::vector<std::string>& args) {
    std::string command = Quoted(PANOPLAY_BINARY_DIR "/tools/panotool");
    for (const auto& arg : args) command += " " + Quoted(arg);
    command += " >" + Quoted(dir / "out") + " 2>" + Quoted(dir / "err");
    const int raw = std::system(command.c_str());
    const std::vector<uint8_t> out = ReadFile(dir / "out"), err = ReadFile(dir / "err");
    // The value from std::system holds the exit status in its second byte, so status 2 arrives as
    // 0x200.
    return {(raw >> 8) & 0xFF, std::string(out.begin(), out.end()),
            std::string(err.begin(), err.end())};
  }

  // A cube warp whose six faces are uniform colours (front, right, left, back, up, down).
  std::string CubeWarp() {
    // The channel levels 40 and 200 lie far apart, so a wrong face cannot fall within the
    // tolerance used on the rendered pixels.
    const uint8_t colours[6][3] = {{200, 40, 40},  {40, 200, 40},  {40, 40, 200},
                                   {200, 200, 40}, {200, 40, 200}, {40, 200, 200}};
    std::vector<std::string> args = {"warp-encode", "--quality", "90", "--cube"};
    for (int face = 0; face < 6; ++face)
      args.push_back(
          dir.write("face" + std::to_string(face) + ".tga",
                    UniformTga(512, 512, colours[face][0], colours[face][1], colours[face][2])));
    args.push_back(dir / "cube.vr");
    const Result encoded = Run(args);
    // The ASSERT macros need a function returning void, so a failed encoding is noted here and the
    // path is returned all the same.
    EXPECT_EQ(encoded.status, 0) << encoded.err;
    return dir / "cube.vr";
  }

  TempDir dir;
};

// Red, green and blue of an RGB565 pixel widened to 8 bits.
std::array<int, 3> Channels(uint16_t p) {
  // Full scale maps to 255, and the division rounds down. A red of 200 is 25 in five bits and
  // comes back as 25 * 255 / 31 = 205.
  return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

// Yaw turns to the right: 90 shows the right face and 270 the left. Pitch 90 is level, 180 looks
// up and 0 looks down. In the last case the yaw of 33 merely turns a face of one colour, so it has
// no effect on the result.
TEST_F(PanotoolRender, ViewsOfACubeShowTheFacesWhereTheyAre) {
  const std::string warp = CubeWarp();
  struct Case {
    const char *yaw, *pitch;
    std::array<int, 3> centre;
  } cases[] = {{"0", "90", {200, 40, 40}},   {"90", "90", {40, 200, 40}},
               {"270", "90", {40, 40, 200}}, {"180", "90", {200, 200, 40}},
               {"0", "180", {200, 40, 200}}, {"33", "0", {40, 200, 200}}};
  for (const Case& c : cases) {
    for (const char* filter : {"0", "1"}) {
      const std::string out = dir / "frame.raw";
      const Result result = Run({"render", warp, "--yaw", c.yaw, "--pitch", c.pitch, "--fov", "60",
                                 "--filter", filter, out});
      ASSERT_EQ(result.status, 0) << result.err;
      const std::vector<uint8_t> raw = ReadFile(out);
      // A .raw frame is bare pixels with no header, 614400 bytes; RawPixel relies on this size.
      ASSERT_EQ(raw.size(), 640u * 480u * 2u);
      // The low bit of the corner number picks right, the next one bottom: 2 is (10, 470).
      for (int corner = 0; corner < 4; ++corner) {
        // With a 60-degree view of a face centre the whole frame shows that face.
        const int x = corner & 1 ? 630 : 10, y = corner & 2 ? 470 : 10;
        const std::array<int, 3> got = Channels(RawPixel(raw, x, y));
        // The margin of 12 leaves room for the lossy encoding and for the rounding to RGB565,
        // which alone can shift 200 to 205.
        for (int channel = 0; channel < 3; ++channel)
          EXPECT_NEAR(got[channel], c.centre[channel], 12)
              << c.yaw << "/" << c.pitch << " filter " << filter << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PanotoolRender, FlatPictureIsShownWhateverTheViewAndAsPng) {
  const Result encoded =
      Run({"warp-encode", "--quality", "75", "--flat",
           dir.write("flat.tga", UniformTga(640, 480, 10, 120, 250)), dir / "flat.vr"});
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  // The decoder's output is the reference rather than the source colour, so the encoding loss is
  // in both files and they can be compared byte for byte.
  ASSERT_EQ(Run({"warp-decode", dir / "flat.vr", dir / "decoded.raw"}).status, 0);
  // A view far from level and narrow would visibly change a cube picture; the flat one must ignore
  // it.
  ASSERT_EQ(Run({"render", dir / "flat.vr", "--yaw", "123", "--pitch", "10", "--fov", "20",
                 dir / "frame.raw"})
                .status,
            0);
  EXPECT_EQ(ReadFile(dir / "frame.raw"), ReadFile(dir / "decoded.raw"));

  ASSERT_EQ(Run({"render", dir / "flat.vr", "--yaw", "0", "--pitch", "90", "--fov", "85",
                 dir / "frame.png"})
                .status,
            0);
  const std::vector<uint8_t> png = ReadFile(dir / "frame.png");
  ASSERT_GT(png.size(), 8u);
  // The first four bytes of the PNG signature show that the extension chose the format.
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
}

// The exit status separates the causes: 1 for a file that cannot be used, 2 for wrong arguments
// and 3 for a damaged picture that was still rendered.
TEST_F(PanotoolRender, BadFilesAndArgumentsAreReported) {
  const Result missing = Run({"render", dir / "missing.vr", "--yaw", "0", "--pitch", "90", "--fov",
                              "85", dir / "out.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("missing.vr"), std::string::npos) << missing.err;

  // This file exists and can be read but is a TGA, so the extension alone does not make it a warp.
  const std::string notWarp = dir.write("picture.vr", UniformTga(4, 4, 1, 2, 3));
  EXPECT_EQ(Run({"render", notWarp, "--yaw", "0", "--pitch", "90", "--fov", "85", dir / "out.png"})
                .status,
            1);
  // The pitch is left out. The file is still the unusable one, so getting 2 rather than 1 shows
  // that argument errors take precedence.
  EXPECT_EQ(Run({"render", notWarp, "--yaw", "0", "--fov", "85", dir / "out.png"}).status, 2);
  EXPECT_EQ(Run({"render", notWarp, "--yaw", "0", "--pitch", "90", "--fov", "85", "--filter", "2",
                 dir / "out.png"})
                .status,
            2);
  EXPECT_EQ(Run({"render", notWarp, "--yaw", "0", "--pitch", "90", "--fov", "85", dir / "out.jpeg"})
                .status,
            2);
  // A damaged picture: the frame shows what decoded, and the exit status says it is damaged.
  const std::vector<uint8_t> whole = ReadFile(CubeWarp());
  // Half the bytes leave the start of the file intact, so it is still recognised as a warp and its
  // picture breaks off partway.
  const std::string cut =
      dir.write("cut.vr", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  const Result damaged =
      Run({"render", cut, "--yaw", "0", "--pitch", "90", "--fov", "85", dir / "cut.png"});
  EXPECT_EQ(damaged.status, 3);
  EXPECT_NE(damaged.err.find(cut + " is damaged: its picture stops after "), std::string::npos)
      << damaged.err;
  // The picture is written in spite of the non-zero status.
  EXPECT_GT(ReadFile(dir / "cut.png").size(), 8u);

  // Help needs none of the otherwise required arguments and goes to standard output.
  const Result help = Run({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--pitch"), std::string::npos);
}

}  // namespace
