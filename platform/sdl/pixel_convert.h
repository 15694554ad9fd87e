#pragma once
// 16-bit pixels (5-6-5 or 5-5-5) to a 32-bit texture format, in one pass through a table
// of all 65536 values, so that the renderer never converts behind our back.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Where each 8-bit channel goes in the 32-bit pixel; the fourth byte is set to 0xFF.
struct Pixel32Layout {
  int redShift = 16, greenShift = 8, blueShift = 0, alphaShift = 24;
};

class PixelConverter {
 public:
  // redMask 0xF800 for 5-6-5, 0x7C00 for 5-5-5. Channels widen by repeating their top
  // bits, so 0 stays 0 and full intensity becomes 0xFF.
  PixelConverter(uint32_t redMask, const Pixel32Layout& layout);
  // Converts `height` rows of `width` pixels; pitches in bytes.
  void convert(const uint16_t* source, int sourcePitch, uint32_t* target, int targetPitch,
               int width, int height) const;
  uint32_t operator()(uint16_t pixel) const { return table_[pixel]; }

 private:
  std::vector<uint32_t> table_;
};

}  // namespace platform
