/*
 * Checks that 16-bit pixels expand to three bytes each, stored blue first, with exact channel
 * values and with rows placed by a byte pitch.
 */
#include "render/pixel_convert.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(Pixel16ToRgb24, ExpandsEachChannelToFullRange) {
  struct Case {
    Pixel16 pixel;
    std::array<uint8_t, 3> bgr;
  };
  // 0x8410 holds 16, 32, 16: shifting alone would give 128, 128, 128, not 132, 130, 132.
  const Case cases[] = {
      {0xFFFF, {255, 255, 255}}, {0x0000, {0, 0, 0}},       {0xF800, {0, 0, 255}},
      {0x07E0, {0, 255, 0}},     {0x001F, {255, 0, 0}},     {0x8410, {132, 130, 132}},
      {0x0821, {8, 4, 8}},       {0x7BEF, {123, 125, 123}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 3> out{};
    Pixel16ToRgb24(&c.pixel, out.data(), 1, 1, 3);
    EXPECT_EQ(out, c.bgr) << std::hex << c.pixel;
  }
}

TEST(Pixel16ToRgb24, RowsStartPitchBytesApartAndPaddingIsLeftAlone) {
  const Pixel16 pixels[2 * 2] = {0xFFFF, 0x0000, 0xF800, 0x001F};
  // Each row fills 6 of its 8 bytes, so the 0x55 fill exposes a stray write.
  std::vector<uint8_t> out(2 * 8, 0x55);
  Pixel16ToRgb24(pixels, out.data(), 2, 2, 8);
  const std::vector<uint8_t> expected = {255, 255, 255, 0,   0, 0, 0x55, 0x55,
                                         0,   0,   255, 255, 0, 0, 0x55, 0x55};
  EXPECT_EQ(out, expected);
}

}  // namespace
