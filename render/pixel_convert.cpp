/*
 * Expands 565 pixels to three-byte pixels with integer arithmetic alone, keeping no state between
 * calls.
 */
#include "render/pixel_convert.h"

void Pixel16ToRgb24(const Pixel16* pixels, uint8_t* destination, int width, int height,
                    int pitchBytes) {
  for (int row = 0; row < height; ++row) {
    // Restarting from the row number skips padding beyond width * 3 bytes, leaving it unwritten.
    uint8_t* out = destination + static_cast<ptrdiff_t>(row) * pitchBytes;
    const Pixel16* in = pixels + static_cast<ptrdiff_t>(row) * width;
    for (int column = 0; column < width; ++column) {
      // Red's 2112 / 256 is 8.25, matching the shifts: 16 gives 132 either way.
      const unsigned p = in[column];
      // Each channel's top bits are repeated into its low bits, so white stays 255.
      *out++ = static_cast<uint8_t>((p << 3 | (p >> 2 & 7)) & 0xFF);
      *out++ = static_cast<uint8_t>(((p >> 5) << 2 | (p >> 9 & 3)) & 0xFF);
      *out++ = static_cast<uint8_t>(((p >> 11) * 2112) >> 8);
    }
  }
}
