// panotool warp-encode and warp-decode as authors run them: files in, files out, exit
// codes and messages.
#include <gtest/gtest.h>

#include <array>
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
#include "tests/tools/panotool_folder.h"
#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;

// Base of the fixtures here. The tests need the inherited folder, since Path names files inside it
// and Panotool runs the tool and returns its exit status and output.
class WarpTools : public PanotoolFolder {
 protected:
  // The assertion leaves only this helper when it fails, so a test goes on and then fails at the
  // tool run that needs the picture. The helper returns void because ASSERT macros need that.
  void WritePicture(const std::string& name, int width, int height, uint32_t seed) const {
    imageio::RgbImage image = imageio::makeImage(width, height, 3);
    // The generated buffer replaces the one makeImage allotted. Both hold width x height x 3
    // bytes, so the image's size and its pixels still agree.
    image.pixels = media_test::MakeNaturalPicture(width, height, seed);
    std::string error;
    ASSERT_TRUE(imageio::writeImage(Path(name), image, error)) << error;
  }
};

// Joins byte pairs low byte first: 0x34, 0x12 becomes 0x1234. An odd last byte is dropped and
// empty input gives no pixels, so callers check the size before they index where a short result is
// possible.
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
    // Both depths take two bytes a pixel, so 640 x 480 pixels are 614400 bytes whatever --bits
    // says. A wrong size ends the test here, before the comparison pairs pixels with the source.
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
  // Compares red in its five stored bits. Widening to 8 bits keeps them on top: a stored 20
  // becomes 165 when its high bits are repeated below, and 165 >> 3 is 20 again.
  EXPECT_EQ(png.pixels[0] >> 3, first >> 11);
}

TEST_F(WarpTools, CubeFromFacesAndFromPanorama) {
  std::string faces;
  for (int f = 0; f < 6; ++f) {
    // The seeds 20 to 25 give each face a picture of its own.
    WritePicture("face" + std::to_string(f) + ".png", 512, 512, 20 + f);
    faces += " " + Path("face" + std::to_string(f) + ".png");
  }
  ToolRun encode = Panotool("warp-encode --quality 60 --cube" + faces + " " + Path("cube.vr"));
  ASSERT_EQ(encode.status, 0) << encode.output;
  EXPECT_NE(encode.output.find("100%"), std::string::npos) << "progress is shown";
  ToolRun decode = Panotool("warp-decode " + Path("cube.vr") + " " + Path("cube.raw"));
  ASSERT_EQ(decode.status, 0) << decode.output;
  EXPECT_EQ(decode.output, "cube\n");
  // 256 x 6144 is 1572864 pixels, exactly six faces of 512 x 512. Two bytes each is also the raw
  // size when --bits is left out.
  EXPECT_EQ(ReadFile("cube.raw").size(), 256u * 6144u * 2u);

  WritePicture("panorama.png", 1024, 512, 5);
  ASSERT_EQ(Panotool("warp-encode --quality 60 --equirect " + Path("panorama.png") + " " +
                     Path("panorama.vr"))
                .status,
            0);
  ToolRun fromPanorama =
      Panotool("warp-decode " + Path("panorama.vr") + " " + Path("panorama.tga"));
  EXPECT_EQ(fromPanorama.status, 0) << fromPanorama.output;
  // A panorama is stored as a cube, so the decoder reports the same layout as for six separate
  // faces. The 1024 x 512 source is twice as wide as high; the square one in UsageAndFileErrors is
  // refused.
  EXPECT_EQ(fromPanorama.output, "cube\n");
}

TEST_F(WarpTools, ADamagedPictureIsWrittenAsFarAsItDecodesWithExitStatusThree) {
  WritePicture("flat.tga", 640, 480, 3);
  ASSERT_EQ(Panotool("warp-encode --quality 75 --flat " + Path("flat.tga") + " " + Path("flat.vr"))
                .status,
            0);
  const std::vector<uint8_t> whole = ReadFile("flat.vr");
  // The stream is a temporary, closed at the end of this statement, so the half file is complete
  // on disk before the tool opens it.
  std::ofstream(Path("cut.vr"), std::ios::binary)
      .write(reinterpret_cast<const char*>(whole.data()),
             static_cast<std::streamsize>(whole.size() / 2));
  const ToolRun decode = Panotool("warp-decode " + Path("cut.vr") + " " + Path("cut.raw"));
  // Status 3 sets a partly decoded picture apart from the file errors (1) and usage errors (2)
  // listed in the next test.
  EXPECT_EQ(decode.status, 3) << decode.output;
  // The message is matched in two pieces around the number of decoded blocks, which depends on
  // where the cut falls in the coded data. The total is fixed: 640 x 480 pixels in 8 x 8 blocks
  // are 80 x 60 = 4800.
  const std::string sentence = Path("cut.vr") + " is damaged: its picture stops after ";
  EXPECT_NE(decode.output.find(sentence), std::string::npos) << decode.output;
  EXPECT_NE(decode.output.find(" of 4800 blocks\n"), std::string::npos) << decode.output;
  EXPECT_NE(decode.output.find("flat\n"), std::string::npos) << decode.output;
  // What decoded is written; the rest of the picture is left black.
  const std::vector<uint16_t> cut = RawPixels(ReadFile("cut.raw"));
  ASSERT_EQ(cut.size(), 640u * 480u);
  // The last pixel belongs to the last block, which half of the data does not reach. It shows that
  // the output is filled up to full size with zeros.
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
  // Status 2 is for arguments refused as such, 1 for files that cannot be used. Arguments win over
  // files: junk.vr alone gives 1, but with a .jpeg output or --bits 24 it gives 2, and a.png and
  // b.png need not exist for the "excludes" case. The 320 x 240 picture has the wrong size for
  // --flat.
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
  // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the arguments in
  // the message tell which one it was.
  for (const Case& c : cases) {
    const ToolRun run = Panotool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.mentions), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // The encode cases share the output name o.vr, so this one check covers them all: a refused
  // encode must leave no file behind.
  EXPECT_FALSE(fs::exists(Path("o.vr")));
}

// ---- Animation blocks: anim-add, then warp-decode --anim -------------------------------

class AnimTools : public WarpTools {
 protected:
  // A flat warp of a natural picture, and frames of it with a coloured 16 x 16 patch.
  void SetUp() override {
    // The base must set up first, because Path and Panotool are used right below. A failed
    // assertion in SetUp keeps the test body from running.
    WarpTools::SetUp();
    // The uncoded picture is kept as the base for Patched, so the frames equal it exactly outside
    // their patches.
    source_ = media_test::MakeNaturalPicture(640, 480, 5);
    imageio::RgbImage picture = imageio::makeImage(640, 480, 3);
    picture.pixels = source_;
    std::string error;
    ASSERT_TRUE(imageio::writeImage(Path("scene.png"), picture, error)) << error;
    ASSERT_EQ(
        Panotool("warp-encode --quality 75 --flat " + Path("scene.png") + " " + Path("scene.vr"))
            .status,
        0);
    // The patches start on multiples of 8, so each covers four whole 8 x 8 squares. Frame 1 moves
    // the red patch 8 pixels right: it must paint columns 96 to 103 and also bring the scene back
    // in columns 80 to 87. Frame 2 returns to the first place in blue.
    frames_ = {Patched(80, 80, {255, 0, 0}), Patched(88, 80, {255, 0, 0}),
               Patched(80, 80, {0, 0, 255})};
    for (size_t k = 0; k < frames_.size(); ++k) {
      picture.pixels = frames_[k];
      fs::create_directories(Path("frames"));
      ASSERT_TRUE(
          imageio::writeImage(Path("frames/f" + std::to_string(k) + ".png"), picture, error));
    }
  }
  // Paints a 16 x 16 square on a copy of source_, which stays unchanged. Nothing clips the square,
  // so x may be at most 624 and y at most 464. For (80, 80) the first byte written is (80 * 640 +
  // 80) * 3 = 153840.
  std::vector<uint8_t> Patched(int x, int y, std::array<uint8_t, 3> colour) const {
    std::vector<uint8_t> rgb = source_;
    for (int r = y; r < y + 16; ++r)
      for (int c = x; c < x + 16; ++c)
        for (int ch = 0; ch < 3; ++ch)
          rgb[(static_cast<size_t>(r) * 640 + c) * 3 + ch] = colour[ch];
    return rgb;
  }
  // Decodes the warp from the start on each use and plays `calls` steps of the block named flame;
  // 0 steps give the still picture. Failure is reported with EXPECT because ASSERT cannot be used
  // in a function that returns a value.
  std::vector<uint16_t> DecodeAfter(const std::string& warp, int calls, ToolRun* run = nullptr) {
    const ToolRun decode = Panotool("warp-decode " + Path(warp) + " " + Path("out.raw") +
                                    " --anim flame --calls " + std::to_string(calls));
    EXPECT_EQ(decode.status, 0) << decode.output;
    if (run) *run = decode;
    return RawPixels(ReadFile("out.raw"));
  }
  // The 32 x 24 pixels around the patches, from a picture and from 16-bit pixels.
  // Nothing when the picture is not whole (a decode that failed), so that the comparison fails.
  static std::vector<uint8_t> Around(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    if (rgb.size() < 640 * 480 * 3) return out;
    // Rows 72 to 103 and columns 72 to 111, so 40 pixels wide and 32 high. Together the patches
    // cover columns 80 to 103 and rows 80 to 95, which leaves a margin of 8 pixels on every side.
    for (int r = 72; r < 104; ++r)
      out.insert(out.end(), rgb.begin() + (r * 640 + 72) * 3, rgb.begin() + (r * 640 + 112) * 3);
    return out;
  }
  static std::vector<uint16_t> Around(const std::vector<uint16_t>& pixels) {
    std::vector<uint16_t> out;
    if (pixels.size() < 640 * 480) return out;
    // The same window as in the RGB overload, counted in pixels instead of bytes. The two must
    // stay equal, or Psnr would compare different places.
    for (int r = 72; r < 104; ++r)
      out.insert(out.end(), pixels.begin() + r * 640 + 72, pixels.begin() + r * 640 + 112);
    return out;
  }

  std::vector<uint8_t> source_;
  // frames_[k] is the picture written as frames/f<k>.png.
  std::vector<std::vector<uint8_t>> frames_;
};

// Looping from frame 1: frames 0, 1, 2, then 1, 2 again; each decoded frame matches its
// picture around the patches and as a whole.
TEST_F(AnimTools, ALoopingBlockRoundTrips) {
  const ToolRun add = Panotool("anim-add " + Path("scene.vr") + " --block flame --fps 12 " +
                               "--loop-from 1 " + Path("frames") + " " + Path("anim.vr"));
  ASSERT_EQ(add.status, 0) << add.output;
  EXPECT_NE(add.output.find("3 frames"), std::string::npos) << add.output;
  EXPECT_NE(add.output.find("PLAY_ANIMBLOC(flame, VARIABLE, VALUE, 12)"), std::string::npos);
  // The limit is what three frames may add to the scene's size.
  EXPECT_LT(ReadFile("anim.vr").size(), ReadFile("scene.vr").size() + 4000)
      << "only the changed squares are coded\n"
      << add.output;
  const std::vector<uint16_t> still = DecodeAfter("anim.vr", 0);
  // Indexed by call number less one. The wrap comes at call 4, which returns to frame 1 and not to
  // frame 0.
  const int shown[] = {0, 1, 2, 1, 2};
  for (int calls = 1; calls <= 5; ++calls) {
    const std::vector<uint8_t>& frame = frames_[static_cast<size_t>(shown[calls - 1])];
    const std::vector<uint16_t> pixels = DecodeAfter("anim.vr", calls);
    // The crop is what proves the patch. An error of 100 in every channel of its 256 pixels adds a
    // mean square of only about 8 over 307200 pixels, some 39 dB, and would pass the whole-picture
    // limit below.
    EXPECT_GT(media_test::Psnr(Around(frame), Around(pixels), 16), 28.0) << "call " << calls;
    EXPECT_GT(media_test::Psnr(frame, pixels, 16), 29.0) << "call " << calls;
    // Exact equality, not a quality limit: squares that no frame changes must keep the pixels of
    // the still picture.
    EXPECT_EQ(pixels[300 * 640 + 300], still[300 * 640 + 300]) << "far from the patches";
  }
}

// Without --loop-from the block plays once; adding a block of the same name replaces it.
TEST_F(AnimTools, ABlockWithoutLoopEndsAndTheSameNameIsReplaced) {
  ASSERT_EQ(Panotool("anim-add " + Path("scene.vr") + " --block flame --fps 5 " +
                     Path("frames/f0.png") + " " + Path("frames/f2.png") + " " + Path("anim.vr"))
                .status,
            0);
  // Input and output are the same path here, so the tool has to finish reading the warp before it
  // replaces it.
  const ToolRun again = Panotool("anim-add " + Path("anim.vr") + " --block flame --fps 5 " +
                                 Path("frames/f1.png") + " " + Path("anim.vr"));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("plays once"), std::string::npos);
  ToolRun decode;
  // Three steps are asked of a block with one frame. The end must be reported at call 1, and the
  // last frame must stay in the picture.
  const std::vector<uint16_t> pixels = DecodeAfter("anim.vr", 3, &decode);
  EXPECT_NE(decode.output.find("ended at call 1"), std::string::npos) << decode.output;
  // Frame 1 was not among the frames first added (0 and 2), so seeing it proves that the new block
  // took the old one's place.
  EXPECT_GT(media_test::Psnr(Around(frames_[1]), Around(pixels), 16), 28.0);
}

TEST_F(AnimTools, UsageAndFileErrors) {
  WritePicture("small.png", 64, 48, 1);
  struct Case {
    std::string arguments;
    int status;
    std::string mentions;
  };
  const std::string scene = Path("scene.vr"), frame = Path("frames/f0.png");
  // Frames count from 0, so --loop-from 1 is out of range for a single frame. The name of 32
  // letters is one byte over the limit. small.png is refused because its 64 x 48 pixels do not
  // match the 640 x 480 scene. An unknown block name is status 1, not 2, as it depends on what the
  // warp holds.
  const Case cases[] = {
      {"anim-add --help", 0, "--loop-from"},
      {"anim-add " + scene + " --fps 5 " + frame + " " + Path("o.vr"), 2, "--block"},
      {"anim-add " + scene + " --block b " + frame + " " + Path("o.vr"), 2, "--fps"},
      {"anim-add " + scene + " --block b --fps 5 --loop-from 1 " + frame + " " + Path("o.vr"), 2,
       "--loop-from 1"},
      {"anim-add " + scene + " --block " + std::string(32, 'x') + " --fps 5 " + frame + " " +
           Path("o.vr"),
       2, "31 bytes"},
      {"anim-add " + scene + " --block b --fps 5 " + Path("small.png") + " " + Path("o.vr"), 1,
       "small.png"},
      {"anim-add " + Path("missing.vr") + " --block b --fps 5 " + frame + " " + Path("o.vr"), 1,
       "missing.vr"},
      {"warp-decode " + scene + " " + Path("o.png") + " --anim nothing", 1,
       "no animation block named 'nothing'"},
      {"warp-decode " + scene + " " + Path("o.png") + " --calls 2", 2, "--anim"},
  };
  for (const Case& c : cases) {
    const ToolRun run = Panotool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.mentions), std::string::npos) << c.arguments << "\n" << run.output;
  }
  EXPECT_FALSE(fs::exists(Path("o.vr")));
}

}  // namespace
