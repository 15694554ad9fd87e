// TGA pictures as authors' tools write them: run-length compressed, colour-mapped and greyscale
// files from ImageMagick and PIL load to exactly the frame of their uncompressed true-colour
// twin; hand-made files cover what the tools do not write, and damaged runs, indexes and
// headers are refused with their messages.
#include <gtest/gtest.h>

#include <string>

#include "data/stream.h"
#include "render/image_frames.h"
#include "tests/pictures/tga_fixtures.h"

namespace {

using pictures_test::RgbaPicture;
using pictures_test::TgaLayout;

// A 37 x 11 picture of twelve colours (so that it fits a colour map): flat bands longer than a
// row, which compress to runs reaching from one row into the next, then scattered pixels,
// which compress to literal packets. With `grey` every colour is a grey level.
RgbaPicture ToolPicture(bool grey) {
  static const uint8_t colours[12][4] = {
      {200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {250, 250, 250, 255},
      {0, 0, 0, 255},     {128, 64, 0, 128},  {17, 99, 201, 0},   {90, 90, 90, 40},
      {255, 128, 0, 255}, {64, 0, 128, 200},  {5, 250, 130, 255}, {140, 140, 20, 90}};
  RgbaPicture picture;
  picture.width = 37;
  picture.height = 11;
  // The fixed seed makes each call return the same picture, so a file and its twin, made by
  // separate calls, can be compared pixel for pixel.
  uint32_t noise = 12345;
  for (int i = 0; i < picture.width * picture.height; ++i) {
    // Bands of 50 pixels are longer than the 37-pixel row. The first four rows, 148 pixels, hold
    // colours 0, 1 and 2, with the changes at pixels 50 and 100 falling inside rows.
    int index = i / 50 % 12;
    if (i >= 4 * picture.width) {
      // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
      // The index uses the upper 16 bits because the low bits of such a generator repeat after
      // short periods; the shifted value also fits an int, which keeps the index within 0 to 11.
      noise = noise * 1103515245u + 12345u;
      index = static_cast<int>(noise >> 16) % 12;
    }
    const uint8_t* c = colours[index];
    // A grey picture repeats the first channel three times, so that a greyscale file can hold it
    // without loss. Alpha is kept as it is in both variants.
    for (int k = 0; k < 3; ++k) picture.rgba.push_back(grey ? static_cast<uint8_t>(c[0]) : c[k]);
    picture.rgba.push_back(c[3]);
  }
  return picture;
}

// Loads the bytes as frame 0 at 16 bits a pixel. When the loader refuses them, the result is false
// and failure, if given, receives the message.
bool Load(Image& image, const std::vector<uint8_t>& bytes, std::string* failure = nullptr) {
  auto stream = createMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return frames::LoadImageFrame(&image, 0, stream.get(), 16, failure);
}

// The frame and alpha plane equal, pixel for pixel.
void ExpectSameFrame(const Image& expected, const Image& actual) {
  // The loop below indexes both frames by the expected size, so a different size has to stop the
  // comparison here. A fatal assertion leaves just this helper; the calling test goes on.
  ASSERT_EQ(actual.width, expected.width);
  ASSERT_EQ(actual.height, expected.height);
  ASSERT_EQ(actual.alphaBits, expected.alphaBits);
  const int count = expected.width * expected.height;
  // Differences are counted and reported once, so that a wrong row order does not print hundreds
  // of failures.
  int differing = 0;
  for (int i = 0; i < count; ++i) {
    differing += expected.frames[0].pixels[i] != actual.frames[0].pixels[i];
    // The alpha planes are read just when the picture has alpha bits; the assertion above makes
    // that hold for both images alike.
    if (expected.alphaBits) differing += expected.frames[0].alpha[i] != actual.frames[0].alpha[i];
  }
  EXPECT_EQ(differing, 0) << "pixels or alpha values differ";
}

enum class Maker { ImageMagick, Pil };

// One comparison: the same picture is written twice by the same tool, once as `twin` in plain true
// colour and once as `file` in the kind under test. The expected type and bits guard against a
// tool that silently writes another kind, which would make the test pass without trying the
// intended one.
struct ToolCase {
  const char* name;
  Maker maker;
  bool alpha;  // the picture keeps its alpha values
  bool grey;   // the picture is made of grey levels
  // ImageMagick: arguments before the output name; PIL: "conversion|save options".
  std::string twin, file;
  int expectedType;  // byte 2 of the file made with `file`
  int expectedBits;  // byte 16
};

// GoogleTest finds this by argument type and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.name;
}

// Names must be unique within one instantiation and made of letters, digits and underscores.
// "palette" may appear in both lists because the instantiation's own name is put in front.
std::string CaseName(const ::testing::TestParamInfo<ToolCase>& info) {
  return info.param.name;
}

class ToolMadeTga : public ::testing::TestWithParam<ToolCase> {
 protected:
  void SetUp() override {
    if (GetParam().maker == Maker::ImageMagick && !pictures_test::HaveProgram("convert"))
      GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/setup.sh installs it)";
    if (GetParam().maker == Maker::Pil && !pictures_test::HavePil())
      GTEST_SKIP() << "/usr/bin/python3 has no PIL (scripts/setup.sh installs python3-pil)";
    // Both makers have cases of the same name, and ctest runs them side by side: each gets
    // its own folder so that one case never clears the other's files.
    const char* maker = GetParam().maker == Maker::ImageMagick ? "imagemagick_" : "pil_";
    dir = pictures_test::ScratchDirectory(std::string("tga_kinds_") + maker + GetParam().name);
  }
  std::vector<uint8_t> Make(const std::string& how, const char* fileName) {
    const ToolCase& c = GetParam();
    const RgbaPicture picture = ToolPicture(c.grey);
    const auto path = dir / fileName;
    bool made = false;
    if (c.maker == Maker::ImageMagick) {
      made = pictures_test::ConvertToTga(picture, c.alpha, how, path);
    } else {
      const size_t bar = how.find('|');
      made = pictures_test::PilToTga(picture, how.substr(0, bar), how.substr(bar + 1), path);
    }
    EXPECT_TRUE(made) << how;
    return pictures_test::ReadFile(path);
  }
  std::filesystem::path dir;
};

TEST_P(ToolMadeTga, LoadsToTheFrameOfItsUncompressedTrueColourTwin) {
  const ToolCase& c = GetParam();
  const auto twin = Make(c.twin, "twin.tga");
  const auto file = Make(c.file, "file.tga");
  // The header checks below read up to byte 17, so both files must hold at least the 18 header
  // bytes first.
  ASSERT_GE(twin.size(), 18u);
  ASSERT_GE(file.size(), 18u);
  // The premises: the twin is uncompressed true colour, the file of the kind under test.
  ASSERT_EQ(twin[2], 2);
  ASSERT_EQ(file[2], c.expectedType);
  ASSERT_EQ(file[16], c.expectedBits);
  // Bit 0x20 is the row order. Requiring it to be equal keeps the twin and the file apart in their
  // pixel encoding and not in their orientation.
  ASSERT_EQ(file[17] & 0x20, twin[17] & 0x20);

  Image expected, actual;
  std::string failure;
  ASSERT_TRUE(Load(expected, twin, &failure)) << failure;
  ASSERT_TRUE(Load(actual, file, &failure)) << failure;
  // The alpha depth is checked against the case as well as against the twin: if both files lost
  // their alpha, the frames would still compare equal.
  EXPECT_EQ(actual.alphaBits, c.alpha ? 8 : 0);
  ExpectSameFrame(expected, actual);
}

// The type is forced because convert may otherwise choose a smaller kind for a picture of so few
// colours, and the twin has to be type 2.
const char* const TrueColour = "-type TrueColor";
const char* const TrueColourAlpha = "-type TrueColorAlpha";

// Each case ends with the image type and the bits a pixel expected in the file. Types 1, 2 and 3
// are colour-mapped, true colour and greyscale, and run-length compression adds 8, so a compressed
// palette file is type 9 and a compressed greyscale file type 11.
INSTANTIATE_TEST_SUITE_P(
    ImageMagick, ToolMadeTga,
    ::testing::Values(
        ToolCase{"rle_bottom_24", Maker::ImageMagick, false, false,
                 std::string("-orient BottomLeft ") + TrueColour,
                 std::string("-orient BottomLeft -compress RLE ") + TrueColour, 10, 24},
        ToolCase{"rle_top_24", Maker::ImageMagick, false, false,
                 std::string("-orient TopLeft ") + TrueColour,
                 std::string("-orient TopLeft -compress RLE ") + TrueColour, 10, 24},
        ToolCase{"rle_bottom_32", Maker::ImageMagick, true, false,
                 std::string("-orient BottomLeft ") + TrueColourAlpha,
                 std::string("-orient BottomLeft -compress RLE ") + TrueColourAlpha, 10, 32},
        ToolCase{"rle_id_top_32", Maker::ImageMagick, true, false,
                 std::string("-orient TopLeft ") + TrueColourAlpha,
                 std::string("-orient TopLeft -set comment 'a named picture' -compress RLE ") +
                     TrueColourAlpha,
                 10, 32},
        ToolCase{"palette", Maker::ImageMagick, false, false, TrueColour, "-type Palette", 1, 8},
        ToolCase{"palette_rle", Maker::ImageMagick, false, false, TrueColour,
                 "-type Palette -compress RLE", 9, 8},
        ToolCase{"palette_top_rle", Maker::ImageMagick, false, false,
                 std::string("-orient TopLeft ") + TrueColour,
                 "-orient TopLeft -type Palette -compress RLE", 9, 8},
        ToolCase{"greyscale", Maker::ImageMagick, false, true, TrueColour, "-type Grayscale", 3, 8},
        ToolCase{"greyscale_rle", Maker::ImageMagick, false, true, TrueColour,
                 "-type Grayscale -compress RLE", 11, 8}),
    CaseName);

// PIL: "expression|save options"; the twin is saved by the same writer, uncompressed RGB(A).
INSTANTIATE_TEST_SUITE_P(
    Pil, ToolMadeTga,
    ::testing::Values(
        ToolCase{"rle_bottom_24", Maker::Pil, false, false, "im.convert('RGB')|orientation=-1",
                 "im.convert('RGB')|orientation=-1, compression='tga_rle'", 10, 24},
        ToolCase{"rle_top_32_id", Maker::Pil, true, false, "im|orientation=1",
                 "im|orientation=1, compression='tga_rle', id_section=b'panoplay sprite'", 10, 32},
        ToolCase{"rle_bottom_32", Maker::Pil, true, false, "im|orientation=-1",
                 "im|orientation=-1, compression='tga_rle'", 10, 32},
        ToolCase{"palette", Maker::Pil, false, false,
                 "im.convert('RGB').convert('P').convert('RGB')|orientation=-1",
                 "im.convert('RGB').convert('P')|orientation=-1", 1, 8},
        ToolCase{"palette_rle_top", Maker::Pil, false, false,
                 "im.convert('RGB').convert('P').convert('RGB')|orientation=1",
                 "im.convert('RGB').convert('P')|orientation=1, compression='tga_rle'", 9, 8},
        ToolCase{"greyscale", Maker::Pil, false, true, "im.convert('L').convert('RGB')|",
                 "im.convert('L')|", 3, 8},
        ToolCase{"greyscale_rle", Maker::Pil, false, true, "im.convert('L').convert('RGB')|",
                 "im.convert('L')|compression='tga_rle'", 11, 8},
        ToolCase{"grey_alpha_rle", Maker::Pil, true, true, "im.convert('LA').convert('RGBA')|",
                 "im.convert('LA')|compression='tga_rle', id_section=b'x'", 11, 16}),
    CaseName);

// The bytes of a 24-bit pixel (blue, green, red) and a 15-bit word (little-endian) of red,
// green, blue.
std::vector<uint8_t> Bgr(uint8_t r, uint8_t g, uint8_t b) {
  // TGA stores a true-colour pixel as blue, green, red, so red (255, 0, 0) becomes the bytes 0, 0,
  // 255.
  return {b, g, r};
}
// Widens five bits to eight by repeating the top three bits at the bottom, so that the ends of the
// range map to each other: 0 stays 0, 16 becomes 132 and 31 becomes 255.
uint8_t Expand5(int five) {
  return static_cast<uint8_t>(five << 3 | five >> 2);
}

// Lets packet headers and pixels be written side by side: joining {0x84} with a red pixel gives
// 0x84, 0, 0, 255.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(HandMadeTga, KindsTheToolsDoNotWriteMatchTheirTrueColourTwins) {
  // 3 x 2, rows top first: red, green, blue / white, black, red.
  const auto trueColour =
      pictures_test::HandMadeTga(3, 2, 24, true,
                                 Join({Bgr(255, 0, 0), Bgr(0, 255, 0), Bgr(0, 0, 255),
                                       Bgr(255, 255, 255), Bgr(0, 0, 0), Bgr(255, 0, 0)}));
  // A map of 15-bit entries that starts at index 5: 5 red, 6 green, 7 blue, 8 white, 9 black.
  TgaLayout mapped15{.type = 1,
                     .width = 3,
                     .height = 2,
                     .bits = 8,
                     .topFirst = true,
                     .idLength = 3,
                     .hasMap = true,
                     .mapFirst = 5,
                     .mapLength = 5,
                     .mapEntryBits = 15};
  // Each entry is a word with its low byte first and five bits a channel, red on top: 0x00, 0x7C
  // is 0x7C00, the red of entry 5.
  const std::vector<uint8_t> map15{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x00};
  // The same as 16-bit indexes, bottom row first, run-length compressed: a literal packet of
  // the bottom row's first two pixels, then a run of red reaching into the top row, and a
  // literal packet of the rest.
  TgaLayout mappedRuns16 = mapped15;
  mappedRuns16.type = 9;
  mappedRuns16.bits = 16;
  mappedRuns16.topFirst = false;
  // The low seven bits of a packet's first byte hold its count less one, and the top bit marks a
  // run. 0x01 is thus two literal pixels, indexes 8 and 9, and 0x81 is index 5 twice, for the last
  // pixel of the bottom row and the first of the top row. Each index takes two bytes, low byte
  // first.
  const std::vector<uint8_t> runs16{0x01, 8, 0, 9, 0, 0x81, 5, 0, 0x01, 6, 0, 7, 0};
  // A true-colour picture with a colour map it does not use, which is skipped.
  TgaLayout unusedMap{.type = 2,
                      .width = 3,
                      .height = 2,
                      .bits = 24,
                      .topFirst = true,
                      .idLength = 0,
                      .hasMap = true,
                      .mapFirst = 0,
                      .mapLength = 2,
                      .mapEntryBits = 24};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The last case gives the unused map two 24-bit entries, six bytes in all, followed by the
  // pixels of the true-colour file, whose 18-byte header is cut off. If the loader did not skip
  // the map, those six bytes would be read as the first two pixels.
  const Case cases[] = {
      {"8-bit indexes, 15-bit map from index 5",
       pictures_test::HandMadeTga(mapped15, map15, {5, 6, 7, 8, 9, 5})},
      {"16-bit indexes, runs, bottom first",
       pictures_test::HandMadeTga(mappedRuns16, map15, runs16)},
      {"unused colour map",
       pictures_test::HandMadeTga(unusedMap, std::vector<uint8_t>(6, 0x55),
                                  std::vector<uint8_t>(trueColour.begin() + 18, trueColour.end()))},
  };
  // The twins can match exactly because a full five-bit channel widens to a full eight-bit one;
  // the colours used here have no channel between 0 and 255.
  ASSERT_EQ(Expand5(31), 255);
  Image expected;
  ASSERT_TRUE(Load(expected, trueColour));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image actual;
    std::string failure;
    ASSERT_TRUE(Load(actual, c.bytes, &failure)) << failure;
    ExpectSameFrame(expected, actual);
  }
}

TEST(HandMadeTga, RunsOfSixteenBitWordsKeepTheWordsUnchanged) {
  // Bottom row first: a run of three 0x1234, then a literal 0xA1B2 0xC3D4 0x0001.
  TgaLayout runs{.type = 10, .width = 3, .height = 2, .bits = 16, .topFirst = false};
  // 0x82 is a run of three, so a single word follows it; 0x02 is a literal packet of three, so
  // three words follow. Every word has its low byte first.
  const auto bytes = pictures_test::HandMadeTga(
      runs, {}, {0x82, 0x34, 0x12, 0x02, 0xB2, 0xA1, 0xD4, 0xC3, 0x01, 0x00});
  Image image;
  ASSERT_TRUE(Load(image, bytes));
  // The top bit of a 16-bit word is not taken for alpha, although two of these words have it set.
  EXPECT_EQ(image.alphaBits, 0);
  // Frames are stored top row first. The run comes first in the file, which starts with the bottom
  // row, so it ends up in pixels 3 to 5.
  const Pixel16 expected[6] = {0xA1B2, 0xC3D4, 0x0001, 0x1234, 0x1234, 0x1234};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(image.frames[0].pixels[i], expected[i]) << "pixel " << i;
}

// Most entries break one thing in a header that is otherwise consistent, so the message shows
// which check refused the file. The messages are compared in full, so a change of wording in the
// loader has to be made here too.
TEST(HandMadeTga, DamagedRunsIndexesAndHeadersAreRefused) {
  const TgaLayout runs24{.type = 10, .width = 2, .height = 2, .bits = 24};
  const TgaLayout mapped{.type = 1,
                         .width = 2,
                         .height = 1,
                         .bits = 8,
                         .topFirst = true,
                         .idLength = 0,
                         .hasMap = true,
                         .mapFirst = 0,
                         .mapLength = 2,
                         .mapEntryBits = 24};
  TgaLayout mappedFrom4 = mapped;
  // With two entries from index 4 on, the valid indexes are 4 and 5. Index 3 must be refused and
  // not wrap below the start of the map.
  mappedFrom4.mapFirst = 4;
  TgaLayout mappedRuns = mapped;
  mappedRuns.type = 9;
  TgaLayout noMap = mapped;
  noMap.hasMap = false;
  TgaLayout longMap = mapped;
  // 200 entries of three bytes promise 600 bytes of map, while the case supplies six.
  longMap.mapLength = 200;
  TgaLayout map8 = mapped;
  map8.mapEntryBits = 8;
  TgaLayout index4 = mapped;
  index4.bits = 4;
  TgaLayout huge = runs24;
  // 65535 x 65535 is 4,294,836,225 pixels, more than a signed 32-bit count can hold, while the two
  // packets of the case supply 2 x 128 = 256. The loader has to report the missing data and not a
  // size gone wrong.
  huge.width = huge.height = 65535;
  // For headers whose type or depth alone is refused. The twelve pixel bytes some cases add are
  // exactly 2 x 2 pixels of 24 bits, so a lack of data cannot be the cause.
  const auto layout = [](int type, int bits) {
    return TgaLayout{.type = type, .width = 2, .height = 2, .bits = bits};
  };
  // Two 24-bit entries. Their colour is of no interest, since the mapped cases are refused for
  // their indexes, sizes or headers.
  const std::vector<uint8_t> map(6, 0x40);
  const std::vector<uint8_t> red = Bgr(255, 0, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* failure;
  };
  // The run cases count against four pixels. 0x84 is a run of five, one too many; 0x80 and then
  // 0x03 make one plus four, again five. 0x82 supplies three pixels and then the data ends. 0x03
  // promises four literal pixels and two follow, and 0x83 is followed by one of the three bytes
  // its pixel needs.
  const Case cases[] = {
      {"a run of five in four pixels", pictures_test::HandMadeTga(runs24, {}, Join({{0x84}, red})),
       "holds a run that reaches past the end of the picture"},
      {"a literal packet past the end",
       pictures_test::HandMadeTga(runs24, {}, Join({{0x80}, red, {0x03}, red, red, red, red})),
       "holds a run that reaches past the end of the picture"},
      {"packets end after three pixels",
       pictures_test::HandMadeTga(runs24, {}, Join({{0x82}, red})),
       "ends in the middle of its run-length compressed pixels"},
      {"literal packet cut short", pictures_test::HandMadeTga(runs24, {}, Join({{0x03}, red, red})),
       "ends in the middle of its run-length compressed pixels"},
      {"run without its pixel", pictures_test::HandMadeTga(runs24, {}, {0x83, 0x00}),
       "ends in the middle of its run-length compressed pixels"},
      {"huge picture from a few packets",
       pictures_test::HandMadeTga(huge, {}, Join({{0xFF}, red, {0xFF}, red})),
       "ends in the middle of its run-length compressed pixels"},
      {"index past the map", pictures_test::HandMadeTga(mapped, map, {1, 2}),
       "holds colour index 2, outside its colour map of entries 0 to 1"},
      {"index below the map's first entry", pictures_test::HandMadeTga(mappedFrom4, map, {4, 3}),
       "holds colour index 3, outside its colour map of entries 4 to 5"},
      {"run of an index past the map", pictures_test::HandMadeTga(mappedRuns, map, {0x81, 7}),
       "holds colour index 7, outside its colour map of entries 0 to 1"},
      {"colour-mapped without a map", pictures_test::HandMadeTga(noMap, {}, {0, 1}),
       "is a colour-mapped TGA without a colour map"},
      {"map cut short", pictures_test::HandMadeTga(longMap, map, {0, 1}),
       "ends before its colour map does"},
      {"uncompressed mapped pixels cut short", pictures_test::HandMadeTga(mapped, map, {0}),
       "holds fewer pixels than its header promises"},
      {"8-bit map entries", pictures_test::HandMadeTga(map8, {0, 1}, {0, 1}),
       "is a colour-mapped TGA with 8-bit map entries, which are not read"},
      {"image type 32", pictures_test::HandMadeTga(layout(32, 24), {}, std::vector<uint8_t>(12)),
       "is a TGA of image type 32, which is not read"},
      {"image type 0 (no picture)", pictures_test::HandMadeTga(layout(0, 24), {}, {}),
       "is a TGA of image type 0, which is not read"},
      {"24-bit grey", pictures_test::HandMadeTga(layout(3, 24), {}, std::vector<uint8_t>(12)),
       "is a greyscale TGA of 24 bits a pixel, which is not read"},
      {"4-bit indexes", pictures_test::HandMadeTga(index4, map, {0x01}),
       "is a colour-mapped TGA of 4 bits a pixel, which is not read"},
      {"15-bit true colour", pictures_test::HandMadeTga(layout(10, 15), {}, {}),
       "is a true-colour TGA of 15 bits a pixel, which is not read"},
  };
  for (const Case& c : cases) {
    Image image;
    std::string failure;
    EXPECT_FALSE(Load(image, c.bytes, &failure)) << c.what;
    EXPECT_EQ(failure, c.failure) << c.what;
    // A refused header may leave the image without a frame table, so it is tested before it is
    // indexed. Where the table exists, the entry must have no pixels, so that a half-decoded frame
    // cannot be drawn.
    if (image.frames) {
      EXPECT_FALSE(image.frames[0].pixels) << c.what << ": entry left empty";
    }
  }
}

}  // namespace
