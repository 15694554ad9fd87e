// Picture frames: dithering, frames from memory, TGA files in both row orders with and
// without an identification field, frame growth and the refusals.
#include "render/image_frames.h"

#include <gtest/gtest.h>

#include <numeric>

#include "data/stream.h"
#include "tests/pictures/tga_fixtures.h"

namespace {

using frames::Pixel16Layout;
using pictures_test::RgbaPicture;

// 4 bytes a pixel (blue, green, red, alpha) of one grey level.
std::vector<uint8_t> UniformBgra(int width, int height, uint8_t grey, uint8_t alpha = 255) {
  // Grey means equal blue, green and red, so the channel order cannot affect the colour result.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), {grey, grey, grey, alpha});
  return bytes;
}

// Dithers into a tightly packed buffer, with the pitch equal to the width. The 0x1234 filling
// makes a pixel that was never written show up in the comparisons.
std::vector<Pixel16> Dither(const std::vector<uint8_t>& bgra, int width, int height,
                            Pixel16Layout layout) {
  std::vector<Pixel16> out(static_cast<size_t>(width) * height, 0x1234);
  EXPECT_TRUE(frames::DitherToPixel16(bgra.data(), out.data(), width, height, width, layout));
  return out;
}

int Red565(Pixel16 p) {
  return p >> 11;
}
// Green is the one channel with six bits, so its mask is 63 where blue's is 31.
int Green565(Pixel16 p) {
  return (p >> 5) & 63;
}
int Blue565(Pixel16 p) {
  return p & 31;
}

TEST(DitherToPixel16, UniformPicturesWithoutErrorStayUniform) {
  struct Case {
    uint8_t grey;
    Pixel16Layout layout;
    Pixel16 expected;
  };
  // 128 is 16 x 8, which five bits hold exactly, giving 16 << 11 | 32 << 5 | 16 = 0x8410. 255 lies
  // above the top level 31 x 8 = 248 and must stay at 31 instead of wrapping round.
  const Case cases[] = {
      {128, Pixel16Layout::Rgb565, 0x8410}, {255, Pixel16Layout::Rgb565, 0xFFFF},
      {255, Pixel16Layout::Rgb555, 0x7FFF}, {0, Pixel16Layout::Rgb565, 0x0000},
      {128, Pixel16Layout::Rgb555, 0x4210},
  };
  for (const Case& c : cases) {
    const auto out = Dither(UniformBgra(17, 9, c.grey), 17, 9, c.layout);
    for (Pixel16 p : out) ASSERT_EQ(p, c.expected) << "grey " << int(c.grey);
  }
}

// 100 / 8 = 12.5 lies halfway between two five-bit levels, so a correct spread of the error uses
// both about equally often.
TEST(DitherToPixel16, GreyHundredMixesTwelveAndThirteen) {
  const int width = 32, height = 32;
  const auto out = Dither(UniformBgra(width, height, 100), width, height, Pixel16Layout::Rgb565);
  double redSum = 0;
  for (Pixel16 p : out) {
    ASSERT_TRUE(Red565(p) == 12 || Red565(p) == 13) << Red565(p);
    ASSERT_EQ(Red565(p), Blue565(p));
    ASSERT_EQ(Green565(p), 25);  // 100 is exact in six bits
    redSum += Red565(p);
  }
  // Plain rounding would give 13 everywhere and miss this mean by 0.5.
  EXPECT_NEAR(redSum / out.size(), 12.5, 0.1);
}

// Grey 100 on 2 x 3 pixels, worked by hand: (0,0) quantises to 13 and passes -4 on as
// 7/16 right, 5/16 below, 1/16 below right; row 1 runs right to left from (1,1), whose +3.75
// goes 7/16 left to (0,1), 5/16 below and 1/16 below left. The last row only quantises.
TEST(DitherToPixel16, SerpentineSpreadMatchesHandWorkedCase) {
  const auto out = Dither(UniformBgra(2, 3, 100), 2, 3, Pixel16Layout::Rgb565);
  // Listed row by row from the left, although row 1 is worked from the right. 100 - 1.75 = 98.25
  // gives 12 at (1,0), 100 - 0.25 = 99.75 gives 12 at (1,1), and 100 - 1.25 + 1.64 = 100.39 gives
  // 13 at (0,1). The halfway value 100 itself rounds up to 13.
  const int expectedRed[6] = {13, 12, 13, 12, 13, 13};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Red565(out[i]), expectedRed[i]) << "pixel " << i;
    EXPECT_EQ(Blue565(out[i]), expectedRed[i]) << "pixel " << i;
    EXPECT_EQ(Green565(out[i]), 25) << "pixel " << i;
  }
}

TEST(DitherToPixel16, GradientKeepsEachRowsBrightness) {
  const int width = 64, height = 8;
  std::vector<uint8_t> bgra;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Runs from 0 at the left to 255 at the right in steps of about 4, so many values fall
      // between two five-bit levels.
      const uint8_t v = static_cast<uint8_t>(x * 255 / (width - 1));
      bgra.insert(bgra.end(), {v, v, v, 255});
    }
  }
  const auto out = Dither(bgra, width, height, Pixel16Layout::Rgb565);
  int differFromRounding = 0;
  // The last row is left out because it only quantises and passes no error on.
  for (int y = 0; y + 1 < height; ++y) {
    double source = 0, dithered = 0;
    for (int x = 0; x < width; ++x) {
      const int v = bgra[(y * width + x) * 4];
      // The nearest level without dithering: 100 gives 12 + 1 = 13, and 255 would give 32 but is
      // held at 31.
      const int rounded = std::min((v >> 3) + ((v & 7) >= 4), 31);
      const int red = Red565(out[y * width + x]);
      // One and a half levels of 8: the error passed on may push a pixel past its nearest level,
      // but not far.
      EXPECT_LE(std::abs(red * 8 - v), 12) << x << "," << y;
      differFromRounding += red != rounded;
      source += v;
      dithered += red * 8;
    }
    EXPECT_NEAR(dithered / width, source / width, 2.0) << "row " << y;
  }
  // Plain rounding could satisfy the tolerances above, so at least one pixel has to differ from
  // it.
  EXPECT_GT(differFromRounding, 0) << "errors were not spread";
}

TEST(DitherToPixel16, HonoursDestinationPitch) {
  std::vector<Pixel16> out(4 * 2, 0x1234);
  // The pitch counts pixels, not bytes: rows of 2 start 4 apart, and the two pixels between them
  // must keep their 0x1234.
  ASSERT_TRUE(frames::DitherToPixel16(UniformBgra(2, 2, 128).data(), out.data(), 2, 2, 4,
                                      Pixel16Layout::Rgb565));
  EXPECT_EQ(out,
            (std::vector<Pixel16>{0x8410, 0x8410, 0x1234, 0x1234, 0x8410, 0x8410, 0x1234, 0x1234}));
}

TEST(SetImageFrame, FirstFrameSizesTheImageAndLaterFramesGrowIt) {
  Image image;
  const std::vector<Pixel16> pixels(6 * 4, 0x1111);
  // Starts at index 1 on purpose: the array then holds index + 1 = 2 entries, and entry 0 exists
  // without pixels. The last two arguments are the bits of the source pixels and of the viewport.
  ASSERT_TRUE(frames::SetImageFrame(&image, 1, pixels.data(), 6, 4, 16, 16));
  EXPECT_EQ(image.frameCount, 2);
  EXPECT_EQ(image.width, 6);
  EXPECT_EQ(image.height, 4);
  EXPECT_EQ(image.displayWidth, 6);
  EXPECT_EQ(image.displayHeight, 4);
  // The anchor is half the size: 6 / 2 = 3 and 4 / 2 = 2.
  EXPECT_EQ(image.anchorX, 3);
  EXPECT_EQ(image.anchorY, 2);
  EXPECT_FALSE(image.frames[0].pixels);

  ASSERT_TRUE(frames::SetImageFrame(&image, 5, pixels.data(), 6, 4, 16, 16));
  EXPECT_EQ(image.frameCount, 6);
  EXPECT_EQ(image.frames[1].pixels[0], 0x1111) << "existing frames move into the larger array";
  for (int i : {0, 2, 3, 4}) EXPECT_FALSE(image.frames[i].pixels) << "frame " << i;
  // 23 is the last of the 6 x 4 pixels, so the whole frame was copied.
  EXPECT_EQ(image.frames[5].pixels[23], 0x1111);
}

TEST(SetImageFrame, RefusesWhatItCannotStore) {
  const std::vector<Pixel16> first(4 * 4, 0x2222);
  // 256 bytes cover the largest case, 8 x 8 pixels of 16 bits, so a refusal never depends on the
  // buffer's length.
  const std::vector<uint8_t> big(8 * 8 * 4, 0);
  struct Case {
    const char* what;
    int frameIndex, width, height, bits;
    bool nullPixels;
  };
  const Case cases[] = {
      {"another size", 1, 8, 8, 16, false},    {"another height", 1, 4, 8, 16, false},
      {"8 bits", 1, 4, 4, 8, false},           {"15 bits", 1, 4, 4, 15, false},
      {"negative index", -1, 4, 4, 16, false}, {"no pixels", 1, 4, 4, 16, true},
      {"zero width", 1, 0, 4, 16, false},
  };
  for (const Case& c : cases) {
    Image image;
    // Each case starts from a new image with a 4 x 4 frame 0, against which the size of frame 1 is
    // compared.
    ASSERT_TRUE(frames::SetImageFrame(&image, 0, first.data(), 4, 4, 16, 16));
    EXPECT_FALSE(frames::SetImageFrame(&image, c.frameIndex, c.nullPixels ? nullptr : big.data(),
                                       c.width, c.height, c.bits, 16))
        << c.what;
    ASSERT_TRUE(image.frames[0].pixels) << c.what;
    EXPECT_EQ(image.frames[0].pixels[15], 0x2222) << c.what << ": the first frame is untouched";
    // A refused call may still have enlarged the array, so entry 1 is looked at only when it
    // exists, and then it has to be empty.
    if (c.frameIndex == 1 && image.frameCount > 1) {
      EXPECT_FALSE(image.frames[1].pixels) << c.what;
    }
    EXPECT_EQ(image.width, 4) << c.what;
  }
  // A null image is refused as well, with a false return.
  EXPECT_FALSE(frames::SetImageFrame(nullptr, 0, first.data(), 4, 4, 16, 16));
}

TEST(SetImageFrame, RefusedDepthLeavesTheReplacedEntryEmpty) {
  Image image;
  const std::vector<Pixel16> pixels(2 * 2, 0x3333);
  ASSERT_TRUE(frames::SetImageFrame(&image, 0, pixels.data(), 2, 2, 16, 16));
  // Size and index fit, so only the depth of 12 bits is refused. The old frame is gone by then: a
  // failed replacement does not bring it back.
  EXPECT_FALSE(frames::SetImageFrame(&image, 0, pixels.data(), 2, 2, 12, 16));
  EXPECT_FALSE(image.frames[0].pixels);
}

TEST(SetImageFrame, SizesAreTakenAsSixteenBitValues) {
  Image image;
  const std::vector<Pixel16> pixels(3 * 2, 0);
  // Only the low 16 bits count: 0x10003 becomes 3 and 0x20002 becomes 2, which is all that the 6
  // pixels of the buffer cover.
  ASSERT_TRUE(frames::SetImageFrame(&image, 0, pixels.data(), 0x10003, 0x20002, 16, 16));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
}

TEST(SetImageFrame, AlphaBitsFollowTheLatestFrame) {
  Image image;
  const auto bgra = UniformBgra(2, 2, 128, 77);
  // 32-bit sources carry alpha, so the frame gets a plane of its own with the 77 unchanged, next
  // to the dithered colours.
  ASSERT_TRUE(frames::SetImageFrame(&image, 0, bgra.data(), 2, 2, 32, 16));
  EXPECT_EQ(image.alphaBits, 8);
  ASSERT_TRUE(image.frames[0].alpha);
  EXPECT_EQ(image.frames[0].alpha[3], 77);
  EXPECT_EQ(image.frames[0].pixels[3], 0x8410);

  const std::vector<Pixel16> plain(4, 0);
  ASSERT_TRUE(frames::SetImageFrame(&image, 1, plain.data(), 2, 2, 16, 16));
  // alphaBits belongs to the image and not to a frame, so storing a plain frame 1 resets it
  // although frame 0 was stored with alpha.
  EXPECT_EQ(image.alphaBits, 0);

  ASSERT_TRUE(frames::SetImageFrame(&image, 1, bgra.data(), 2, 2, 24, 15));
  EXPECT_EQ(image.alphaBits, 0);
  EXPECT_FALSE(image.frames[1].alpha);
  // Grey 128 is 16 in each five-bit channel: 16 << 10 | 16 << 5 | 16 = 0x4210.
  EXPECT_EQ(image.frames[1].pixels[0], 0x4210) << "15-bit viewports get RGB555";
}

TEST(FreeImage, FreesFramesAndKeepsTheRecord) {
  Image image;
  const std::vector<Pixel16> pixels(4, 0);
  ASSERT_TRUE(frames::SetImageFrame(&image, 2, pixels.data(), 2, 2, 16, 16));
  frames::FreeImageFrame(&image, 2);
  EXPECT_FALSE(image.frames[2].pixels);
  frames::FreeImageFrame(&image, 7);   // outside the array: nothing
  frames::FreeImageFrame(&image, -1);  // likewise
  frames::FreeImage(&image);
  EXPECT_FALSE(image.frames);
  EXPECT_EQ(image.frameCount, 0);
  // The size outlives the frames; only the array and its count are reset.
  EXPECT_EQ(image.width, 2);
  frames::FreeImage(&image);  // twice is harmless
  // With a count of 0, even index 0 lies outside the array, so this does nothing.
  frames::FreeImageFrame(&image, 0);
  // A freed record can be filled again, and the count starts afresh from the new index.
  ASSERT_TRUE(frames::SetImageFrame(&image, 0, pixels.data(), 2, 2, 16, 16));
  EXPECT_EQ(image.frameCount, 1);
}

// A 3 x 2 picture whose every channel is a multiple of 64, so dithering adds no error and
// each pixel maps to one exact RGB565 value; every pixel differs.
RgbaPicture ExactPicture() {
  RgbaPicture picture;
  picture.width = 3;
  picture.height = 2;
  // Rows run from the top, four bytes a pixel. The alpha values need not be multiples of 64,
  // because alpha is compared as it stands, without dithering.
  picture.rgba = {0,   64, 128, 255, 128, 192, 0,   0,   64,  64,  64,  128,
                  192, 0,  0,   200, 0,   0,   192, 255, 128, 128, 128, 10};
  return picture;
}

// Cuts off the low bits without rounding, so it predicts the dithered result only for exact
// colours such as ExactPicture's: (0, 64, 128) gives 16 << 5 | 16 = 0x0210.
Pixel16 Exact565(const uint8_t* rgba) {
  return static_cast<Pixel16>((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | (rgba[2] >> 3));
}

// Loads a TGA held in memory for a 16-bit viewport. When `failure` is given, it receives the
// reason for a refusal.
bool Load(Image& image, int frameIndex, const std::vector<uint8_t>& bytes,
          std::string* failure = nullptr) {
  auto stream = createMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return frames::LoadImageFrame(&image, frameIndex, stream.get(), 16, failure);
}

TEST(LoadImageFrame, ReadsImageMagickPicturesInEveryLayout) {
  struct Case {
    const char* name;
    bool alpha;
    const char* arguments;
    // Byte 0 of the file, the length of the identification field that stands between header and
    // pixels: the comment 'a picture with a name' has 21 characters.
    uint8_t expectedIdLength;
  };
  const Case cases[] = {
      {"bottom_24", false, "-orient BottomLeft", 0},
      {"top_24", false, "-orient TopLeft", 0},
      {"bottom_32", true, "-orient BottomLeft", 0},
      {"top_32", true, "-orient TopLeft", 0},
      {"id_bottom_24", false, "-orient BottomLeft -set comment 'a picture with a name'", 21},
      {"id_top_32", true, "-orient TopLeft -set comment 'x'", 1},
  };
  const auto dir = pictures_test::ScratchDirectory("load_layouts");
  const RgbaPicture picture = ExactPicture();
  for (const Case& c : cases) {
    const auto path = dir / (std::string(c.name) + ".tga");
    ASSERT_TRUE(pictures_test::ConvertToTga(picture, c.alpha, c.arguments, path)) << c.name;
    const auto bytes = pictures_test::ReadFile(path);
    // A TGA header has 18 bytes, and bytes 16 and 17 are indexed below.
    ASSERT_GE(bytes.size(), 18u) << c.name;
    // The premises of the case: what the file says about itself.
    ASSERT_EQ(bytes[0], c.expectedIdLength) << c.name;
    ASSERT_EQ(bytes[16], c.alpha ? 32 : 24) << c.name;
    // Bit 0x20 of the descriptor byte is set when the top row comes first in the file.
    ASSERT_EQ((bytes[17] & 0x20) != 0,
              std::string(c.arguments).find("TopLeft") != std::string::npos)
        << c.name;

    Image image;
    ASSERT_TRUE(Load(image, 0, bytes)) << c.name;
    ASSERT_EQ(image.width, 3) << c.name;
    ASSERT_EQ(image.height, 2) << c.name;
    EXPECT_EQ(image.alphaBits, c.alpha ? 8 : 0) << c.name;
    EXPECT_EQ(static_cast<bool>(image.frames[0].alpha), c.alpha) << c.name;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // The same expected picture for both row orders: frames are held with the top row first,
        // however the file stores them.
        EXPECT_EQ(image.frames[0].pixels[y * 3 + x], Exact565(picture.at(x, y)))
            << c.name << " at " << x << "," << y;
        if (c.alpha) {
          EXPECT_EQ(image.frames[0].alpha[y * 3 + x], picture.at(x, y)[3])
              << c.name << " alpha at " << x << "," << y;
        }
      }
    }
  }
}

TEST(LoadImageFrame, SixteenBitWordsAreTakenUnchanged) {
  // Bottom row first in the file: words 0x0102 0x0304, then the top row 0xA1B2 0xC3D4.
  const auto bytes = pictures_test::HandMadeTga(
      2, 2, 16, false, {0x02, 0x01, 0x04, 0x03, 0xB2, 0xA1, 0xD4, 0xC3}, 5);
  Image image;
  ASSERT_TRUE(Load(image, 0, bytes));
  EXPECT_EQ(image.alphaBits, 0);
  // The file's second row becomes row 0, and the bytes 0xB2 0xA1 form 0xA1B2, low byte first. The
  // words are not dithered.
  EXPECT_EQ(image.frames[0].pixels[0], 0xA1B2);
  EXPECT_EQ(image.frames[0].pixels[1], 0xC3D4);
  EXPECT_EQ(image.frames[0].pixels[2], 0x0102);
  EXPECT_EQ(image.frames[0].pixels[3], 0x0304);
}

TEST(LoadImageFrame, RefusesDamagedAndMismatchedFiles) {
  const std::vector<uint8_t> fourPixels24(2 * 2 * 3, 0x80);
  auto truncated = pictures_test::HandMadeTga(2, 2, 24, true, fourPixels24);
  truncated.pop_back();
  auto shortId = pictures_test::HandMadeTga(2, 2, 24, true, fourPixels24, 0);
  // 4 of the 12 bytes after the header now count as identification, which leaves 8 for pixels that
  // need 12.
  shortId[0] = 4;  // the identification field eats into the pixels
  std::vector<uint8_t> headerOnly(17, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* failure;
  };
  // The huge promise amounts to 65535 x 65535 x 4 = 17179344900 bytes, more than 32 bits can hold,
  // and has to be refused as too short like the others.
  const Case cases[] = {
      {"fewer than 18 bytes", headerOnly, "is shorter than a TGA header"},
      {"one byte short", truncated, "holds fewer pixels than its header promises"},
      {"identification eats the pixels", shortId, "holds fewer pixels than its header promises"},
      {"huge promise", pictures_test::HandMadeTga(65535, 65535, 32, true, fourPixels24),
       "holds fewer pixels than its header promises"},
      {"8 bits", pictures_test::HandMadeTga(2, 2, 8, true, fourPixels24),
       "is a true-colour TGA of 8 bits a pixel, which is not read"},
      {"zero width", pictures_test::HandMadeTga(0, 2, 24, true, fourPixels24),
       "has a zero width or height, or the frame index is out of range"},
  };
  for (const Case& c : cases) {
    Image image;
    std::string failure;
    EXPECT_FALSE(Load(image, 0, c.bytes, &failure)) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    // Some refusals may come before the array is made, so a missing array is accepted too.
    if (image.frames) {
      EXPECT_FALSE(image.frames[0].pixels) << c.what << ": entry left empty";
    }
  }
}

TEST(LoadImageFrame, SecondFrameOfAnotherSizeIsRefused) {
  Image image;
  ASSERT_TRUE(
      Load(image, 0, pictures_test::HandMadeTga(2, 2, 16, true, std::vector<uint8_t>(8, 7))));
  std::string failure;
  // Three pixels wide against the two of frame 0; the file itself is complete, so the size is the
  // only ground for refusal.
  EXPECT_FALSE(Load(
      image, 1, pictures_test::HandMadeTga(3, 2, 16, true, std::vector<uint8_t>(12, 9)), &failure));
  EXPECT_EQ(failure, "differs in size from the picture's other frames");
  EXPECT_EQ(image.frames[0].pixels[3], 0x0707);
  // The array has already grown to take index 1 when the size is refused, so the count is 2 with
  // an empty second entry.
  EXPECT_EQ(image.frameCount, 2);
  EXPECT_FALSE(image.frames[1].pixels);
}

// A stream whose second opening fails, as a file removed between the two reads would.
class OpensOnce final : public Stream {
 public:
  explicit OpensOnce(std::vector<uint8_t> bytes)
      : inner_(createMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()))) {}
  // The count goes up at each call, and && keeps later calls from reaching the inner stream: the
  // first is passed on, the second and all after it return false.
  bool open(unsigned mode) override { return opens_++ == 0 && inner_->open(mode); }
  void close() override { inner_->close(); }
  uint32_t size() override { return inner_->size(); }
  uint32_t tell() override { return inner_->tell(); }
  void setPosition(uint32_t offset) override { inner_->setPosition(offset); }
  uint32_t read(void* buffer, uint32_t count) override { return inner_->read(buffer, count); }
  // Loading only reads, so writing is not passed on and reports 0 bytes.
  uint32_t write(const void*, uint32_t) override { return 0; }
  uint32_t seek(int32_t offset, int origin) override { return inner_->seek(offset, origin); }

 private:
  std::unique_ptr<Stream> inner_;
  int opens_ = 0;
};

TEST(LoadImageFrame, FailedSecondOpenLeavesTheEntryEmpty) {
  Image image;
  // Puts a valid frame into entry 0 first, so that the test can tell an emptied entry from one
  // that was never filled.
  ASSERT_TRUE(
      Load(image, 0, pictures_test::HandMadeTga(2, 2, 16, true, std::vector<uint8_t>(8, 7))));
  OpensOnce stream(pictures_test::HandMadeTga(2, 2, 16, true, std::vector<uint8_t>(8, 9)));
  EXPECT_FALSE(frames::LoadImageFrame(&image, 0, &stream, 16));
  // The earlier frame is not kept when its replacement fails between the two openings.
  EXPECT_FALSE(image.frames[0].pixels);
  // A null image is refused too, whatever the state of the stream.
  EXPECT_FALSE(frames::LoadImageFrame(nullptr, 0, &stream, 16));
}

}  // namespace
