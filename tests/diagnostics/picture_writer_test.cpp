// The picture writer: bitmap and TGA files checked byte by byte and read back by an
// independent reader (Python's PIL).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "media/picture_writer.h"
#include "tests/engine/test_files.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Nothing here checks bounds, so callers assert the file's size before they read from it.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | static_cast<uint32_t>(b[at + 1]) << 8;
}
// The shift binds tighter than the bitwise or, so the second half lands in bits 16 to 31 before
// the two are joined.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return Le16(b, at) | Le16(b, at + 2) << 16;
}

// What PIL reads: "width height" and then every pixel top row first as "r,g,b", each channel
// cut to `keepBits` bits.
std::string ReadWithPil(const std::string& path, int keepBits) {
  // Shifting by 8 - keepBits undoes the widening of 5-bit channels to 8 bits: 31 is read as 255,
  // and 255 >> 3 is 31 again. With keepBits 8 the shift is 0 and the bytes are compared whole.
  const std::string script =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
      "s = 8 - int(sys.argv[2])\nprint(im.size[0], im.size[1], end=' ')\n"
      "print(' '.join('%d,%d,%d' % (p[0] >> s, p[1] >> s, p[2] >> s) for p in im.getdata()))\n";
  testfiles::TempTree scratch;
  const std::string scriptPath = scratch.write("read.py", script);
  // Both paths stand in single quotes on the command line, so spaces are fine but a single quote
  // in a path would break it.
  const testfiles::ProgramResult result =
      testfiles::runProgram(scratch.path(), "/usr/bin/python3 '" + scriptPath + "' '" + path +
                                                "' " + std::to_string(keepBits));
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string out = result.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// GoogleTest constructs a new fixture for each test, so each has its own tree_ and finds no
// pictures left by another.
class PictureWriter : public testing::Test {
 protected:
  std::string path(const std::string& name) { return tree_.path(name); }
  std::vector<uint8_t> file(const std::string& name) {
    return Bytes(testfiles::readFile(path(name)));
  }
  testfiles::TempTree tree_;
};

// Three by two 5-6-5 pixels: red, green, blue over white, black, grey; rows 8 bytes apart.
const uint16_t Source565[] = {0xF800, 0x07E0, 0x001F, 0xAAAA, 0xFFFF, 0x0000, 0x8410, 0xAAAA};
// The same as stored 5-5-5 words, bottom row first.
const uint16_t Stored555[] = {0x7FFF, 0x0000, 0x4210, 0x7C00, 0x03E0, 0x001F};
// Green has six bits in 5-6-5 and loses its lowest one: the grey 0x8410 is 16,32,16 and is stored
// as 0x4210, which is 16,16,16.
const char* const ReadBack5 = "3 2 31,0,0 0,31,0 0,0,31 31,31,31 0,0,0 16,16,16";

TEST_F(PictureWriter, ABitmapOfA565PictureHasTheHeaderAndPaddedRowsBottomFirst) {
  ASSERT_TRUE(media::SavePictureFile(path("shot.bmp").c_str(), Source565, 3, 2, 8, 16));
  const std::vector<uint8_t> b = file("shot.bmp");
  const size_t rowBytes = 8;  // 3 x 2 bytes, padded to a multiple of four
  // An assertion that stops the test, because the reads below index up to byte 69.
  ASSERT_EQ(b.size(), 54 + 2 * rowBytes);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 6), 0u);
  // The pixels start after the 14-byte file header and the 40-byte information header.
  EXPECT_EQ(Le32(b, 10), 54u);
  EXPECT_EQ(Le32(b, 14), 40u);
  EXPECT_EQ(Le32(b, 18), 3u);
  // A positive height tells readers that the bottom row comes first.
  EXPECT_EQ(Le32(b, 22), 2u);
  EXPECT_EQ(Le16(b, 26), 1u);
  EXPECT_EQ(Le16(b, 28), 16u);
  // Compression 0 at 16 bits means 5-5-5 words to a bitmap reader, which is why the 5-6-5 source
  // has to be converted.
  EXPECT_EQ(Le32(b, 30), 0u);
  EXPECT_EQ(Le32(b, 34), 0u);
  EXPECT_EQ(Le32(b, 38), 2834u);
  EXPECT_EQ(Le32(b, 42), 2834u);
  EXPECT_EQ(Le32(b, 46), 0u);
  EXPECT_EQ(Le32(b, 50), 0u);
  for (size_t row = 0; row < 2; ++row) {
    for (size_t x = 0; x < 3; ++x)
      EXPECT_EQ(Le16(b, 54 + row * rowBytes + x * 2), Stored555[row * 3 + x])
          << "row " << row << " pixel " << x;
    // The source has 0xAAAA in this place, so zero shows that the padding is not copied from the
    // source row.
    EXPECT_EQ(Le16(b, 54 + row * rowBytes + 6), 0u) << "padding of row " << row;
  }
  EXPECT_EQ(ReadWithPil(path("shot.bmp"), 5), ReadBack5);
}

TEST_F(PictureWriter, ATgaOfA565PictureHasTheHeaderAndRowsBottomFirst) {
  ASSERT_TRUE(media::SavePictureFile(path("shot.tga").c_str(), Source565, 3, 2, 8, 16));
  const std::vector<uint8_t> b = file("shot.tga");
  // TGA rows have no padding: 3 x 2 pixels of 2 bytes are 12 bytes.
  ASSERT_EQ(b.size(), 18u + 12u);
  const std::vector<uint8_t> header(b.begin(), b.begin() + 18);
  // Type 2 is uncompressed true colour; width and height are 16-bit fields at 12 and 14, and the
  // last byte, 0, puts the origin at the bottom left.
  EXPECT_EQ(header, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 16, 0}));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Le16(b, 18 + 2 * i), Stored555[i]) << "pixel " << i;
  EXPECT_EQ(ReadWithPil(path("shot.tga"), 5), ReadBack5);
}

// 5-5-5 sources are stored unchanged; an odd pitch is rounded down to an even one.
TEST_F(PictureWriter, A555PictureIsStoredAsItIs) {
  // The spare seventh word keeps a 7-byte step inside the array as well: 7 + 6 is 13 of its 14
  // bytes.
  const uint16_t source[] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210, 0};
  ASSERT_TRUE(media::SavePictureFile(path("p.tga").c_str(), source, 3, 2, 7, 15));
  const std::vector<uint8_t> b = file("p.tga");
  ASSERT_EQ(b.size(), 18u + 12u);
  // Rows 6 bytes apart (7 rounded down): the bottom row starts at the fourth word.
  EXPECT_EQ(Le16(b, 18), 0x7FFFu);
  // Byte 24 is 18 + 6, the start of the second stored row, which is the top row of the source.
  EXPECT_EQ(Le16(b, 24), 0x7C00u);
  EXPECT_EQ(ReadWithPil(path("p.tga"), 5), ReadBack5);
}

TEST_F(PictureWriter, A24BitPictureKeepsItsBytes) {
  // Blue, green, red; two rows of three pixels, 10 bytes apart.
  const uint8_t source[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  for (const char* name : {"c.bmp", "c.tga"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(media::SavePictureFile(path(name).c_str(), source, 3, 2, 10, 24));
    const std::vector<uint8_t> b = file(name);
    const bool bmp = std::string(name) == "c.bmp";
    // A row has 3 x 3 = 9 bytes; the bitmap pads it to 12, the TGA stores it as it is.
    const size_t start = bmp ? 54 : 18, rowBytes = bmp ? 12 : 9;
    ASSERT_EQ(b.size(), start + 2 * rowBytes);
    EXPECT_EQ(bmp ? Le16(b, 28) : b[16], 24u);
    // The first stored row is the source's second, which starts at its pitch of 10; the tenth byte
    // of a source row is not a pixel.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + start, b.begin() + start + 9),
              std::vector<uint8_t>(source + 10, source + 19));
    EXPECT_EQ(ReadWithPil(path(name), 8), "3 2 30,20,10 60,50,40 90,80,70 3,2,1 6,5,4 9,8,7");
  }
}

TEST_F(PictureWriter, NamesAndDepthsThatAreRefused) {
  // The extension counts in either case but needs its dot, and a good extension does not save a
  // depth of 8 or 32.
  const struct {
    const char* name;
    int bits;
    bool written;
  } cases[] = {
      {"CAPITALS.BMP", 16, true}, {"Mixed.TgA", 16, true},   {"photo.jpeg", 16, false},
      {"bmp", 16, false},         {"no_dot_bmp", 16, false}, {"deep.bmp", 32, false},
      {"eight.tga", 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(media::SavePictureFile(path(c.name).c_str(), Source565, 3, 2, 8, c.bits), c.written);
    // A refusal must also leave no file behind.
    EXPECT_EQ(std::filesystem::exists(path(c.name)), c.written);
  }
  // The signature shows that the capital extension chose the bitmap format; a TGA would begin with
  // 0.
  EXPECT_EQ(file("CAPITALS.BMP")[0], 'B');
  const char* failure = nullptr;
  EXPECT_FALSE(
      media::SavePictureFile(path("missing/dir/x.bmp").c_str(), Source565, 3, 2, 8, 16, &failure));
  EXPECT_STREQ(failure, "cannot be created");
  // 70000 does not fit the 16-bit width field of a TGA. Source565 is far shorter than such a row,
  // so the refusal has to come before any pixel is read.
  EXPECT_FALSE(media::SavePictureFile(path("wide.tga").c_str(), Source565, 70000, 1, 8, 16));
  EXPECT_FALSE(std::filesystem::exists(path("wide.tga")));
}

// Zero rows count as success, and the size field still has to agree with the 54 bytes written.
TEST_F(PictureWriter, APictureOfHeightZeroIsTheHeaderAlone) {
  ASSERT_TRUE(media::SavePictureFile(path("empty.bmp").c_str(), Source565, 3, 0, 8, 16));
  ASSERT_TRUE(media::SavePictureFile(path("empty.tga").c_str(), Source565, 3, 0, 8, 16));
  EXPECT_EQ(file("empty.bmp").size(), 54u);
  EXPECT_EQ(Le32(file("empty.bmp"), 2), 54u);
  EXPECT_EQ(file("empty.tga").size(), 18u);
}

}  // namespace
