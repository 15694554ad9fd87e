#include "media/colour_planes.h"

#include "media/dct_tables.h"

namespace media {

namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr int32_t kMax = 0xFF0000;
constexpr int32_t kKeep5 = 0xF80000, kKeep6 = 0xFC0000;

// Clamps the value at `here`, passes half of what the kept bits lose to `right` and
// `below` (when `passOn`), and returns the clamped value.
inline int32_t Settle(int32_t* here, int32_t* right, int32_t* below, int32_t keep, bool passOn) {
  int32_t v = *here;
  v = v < 0 ? 0 : (v > kMax ? kMax : v);
  *here = v;
  if (passOn) {
    const int32_t half = (v - (v & keep)) >> 1;
    *right += half;
    *below += half;
  }
  return v;
}

}  // namespace

ColourPlanes::ColourPlanes(int width)
    : width_(width), planes_(static_cast<size_t>(width) * 9 * 3, 0) {}

void ColourPlanes::ClearCarry() {
  for (int channel = 0; channel < 3; ++channel) {
    int32_t* carry = Row(channel, 8);
    for (int x = 0; x < width_; ++x) carry[x] = 0;
  }
}

void ColourPlanes::StoreBlock(int x, const int32_t* luma, const int32_t* cb, const int32_t* cr) {
  const ColourTables& t = kColourTables;
  for (int r = 0; r < 8; ++r) {
    int32_t* blue = Row(kBlue, r) + x;
    int32_t* green = Row(kGreen, r) + x;
    int32_t* red = Row(kRed, r) + x;
    for (int c = 0; c < 8; ++c) {
      const int i = r * 8 + c;
      const int32_t y16 = (luma[i] + 128) << 16;
      const int b = cb[i] + 128, q = cr[i] + 128;
      blue[c] = y16 + t.blue[b];
      green[c] = y16 + t.greenFromCb[b] + t.greenFromCr[q];
      red[c] = y16 + t.red[q];
    }
  }
}

void ColourPlanes::TakeCarry(int columns) {
  for (int channel = 0; channel < 3; ++channel) {
    int32_t* first = Row(channel, 0);
    int32_t* carry = Row(channel, 8);
    for (int x = 0; x < columns; ++x) {
      first[x] += carry[x];
      carry[x] = 0;
    }
  }
}

void ColourPlanes::Pack(uint16_t* out, int columns, PixelFormat format) {
  const bool wide = format == PixelFormat::Rgb565;
  const int32_t greenKeep = wide ? kKeep6 : kKeep5;
  const int greenShift = wide ? 18 : 19, redShift = wide ? 11 : 10;
  for (int r = 0; r < 8; ++r) {
    int32_t* blue = Row(kBlue, r);
    int32_t* green = Row(kGreen, r);
    int32_t* red = Row(kRed, r);
    int32_t* blueBelow = Row(kBlue, r + 1);
    int32_t* greenBelow = Row(kGreen, r + 1);
    int32_t* redBelow = Row(kRed, r + 1);
    uint16_t* pixel = out + static_cast<size_t>(r) * width_;
    for (int x = 0; x < columns; ++x) {
      const bool passOn = x < width_ - 1;
      const int32_t b = Settle(blue + x, blue + x + 1, blueBelow + x, kKeep5, passOn);
      const int32_t g = Settle(green + x, green + x + 1, greenBelow + x, greenKeep, passOn);
      const int32_t v = Settle(red + x, red + x + 1, redBelow + x, kKeep5, passOn);
      pixel[x] = static_cast<uint16_t>((v >> 19) << redShift | (g >> greenShift) << 5 | (b >> 19));
    }
  }
}

}  // namespace media
