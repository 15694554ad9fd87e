#include "media/colour_planes.h"

#include "media/dct_tables.h"

namespace media {

namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr int32_t kMax = 0xFF0000;
constexpr int32_t kKeep5 = 0xF80000, kKeep6 = 0xFC0000;

// Eight lanes, lane r for row r of the strip.
using Lanes = int32_t __attribute__((vector_size(32)));

// The helpers are inlined into each machine's copy of the packing loop.
#define PACK_INLINE inline __attribute__((always_inline))

PACK_INLINE Lanes Load(const int32_t* p) {
  Lanes v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Clamps every lane to 0 ... kMax.
PACK_INLINE Lanes Clamp(Lanes v) {
  v &= ~(v >> 31);
  const Lanes above = v > kMax;
  return (v & ~above) | (kMax & above);
}

// Lane r - 1 moved to lane r, 0 in lane 0: what each row passes to the row below.
PACK_INLINE Lanes FromAbove(Lanes half) {
  const Lanes zero = {0, 0, 0, 0, 0, 0, 0, 0};
  return __builtin_shufflevector(half, zero, 8, 0, 1, 2, 3, 4, 5, 6);
}

struct ChannelState {
  const int32_t* diagonals;
  int32_t* carry;
  Lanes half = {0, 0, 0, 0, 0, 0, 0, 0};  // what the previous diagonal passes on
};

// Settles one channel of diagonal t and returns its clamped values; `lastLane` is the lane
// whose pixel ends its row (it passes nothing on), or -1.
PACK_INLINE Lanes Settle(ChannelState& channel, int t, int32_t keep, int lastLane) {
  const Lanes v = Clamp(Load(channel.diagonals + static_cast<size_t>(t) * 8) + channel.half +
                        FromAbove(channel.half));
  channel.half = (v & ~keep) >> 1;  // v - (v & keep), v being non-negative
  if (lastLane >= 0) channel.half[lastLane] = 0;
  return v;
}

template <bool kWide>
struct Packer {
  static constexpr int32_t kGreenKeep = kWide ? kKeep6 : kKeep5;
  static constexpr int kGreenShift = kWide ? 18 : 19, kRedShift = kWide ? 11 : 10;

  ChannelState blue, green, red;
  int width;
  uint16_t* out;

  // Diagonal t; kInside: every lane's pixel is inside the decoded columns and none ends its
  // row, so nothing needs checking.
  template <bool kInside>
  PACK_INLINE void Step(int t, int columns) {
    const int lastLane = kInside || t < width - 1 || t - (width - 1) >= 8 ? -1 : t - (width - 1);
    const Lanes b = Settle(blue, t, kKeep5, lastLane);
    const Lanes g = Settle(green, t, kGreenKeep, lastLane);
    const Lanes r = Settle(red, t, kKeep5, lastLane);
    const Lanes pixels = (r >> 19) << kRedShift | (g >> kGreenShift) << 5 | (b >> 19);
    // Row 7 passes its error down into the carry row of the next strip.
    if (kInside || (t >= 7 && t - 7 < width)) {
      blue.carry[t - 7] = blue.half[7];
      green.carry[t - 7] = green.half[7];
      red.carry[t - 7] = red.half[7];
    }
    for (int lane = 0; lane < 8; ++lane) {
      const int x = t - lane;
      if (kInside || (x >= 0 && x < columns))
        out[static_cast<size_t>(lane) * width + x] = static_cast<uint16_t>(pixels[lane]);
    }
  }

  PACK_INLINE void Run(int columns) {
    const int insideEnd = columns < width ? columns : width - 1;
    int t = 0;
    for (; t < 7 && t < width + 7; ++t) Step<false>(t, columns);
    for (; t < insideEnd; ++t) Step<true>(t, columns);
    for (; t < width + 7; ++t) Step<false>(t, columns);
  }
};

template <bool kWide>
PACK_INLINE void PackDiagonals(ColourPlanes::Channel* channels, int width, uint16_t* out,
                               int columns) {
  Packer<kWide> packer{{channels[kBlue].diagonals.data(), channels[kBlue].carry.data()},
                       {channels[kGreen].diagonals.data(), channels[kGreen].carry.data()},
                       {channels[kRed].diagonals.data(), channels[kRed].carry.data()},
                       width,
                       out};
  packer.Run(columns);
}

// The packing loop for machines with wide vectors and for all others; the same result.
__attribute__((target_clones("avx2", "default"))) void PackDiagonals565(
    ColourPlanes::Channel* channels, int width, uint16_t* out, int columns) {
  PackDiagonals<true>(channels, width, out, columns);
}

__attribute__((target_clones("avx2", "default"))) void PackDiagonals555(
    ColourPlanes::Channel* channels, int width, uint16_t* out, int columns) {
  PackDiagonals<false>(channels, width, out, columns);
}

}  // namespace

ColourPlanes::ColourPlanes(int width) : width_(width) {
  for (Channel& channel : channels_) {
    // Diagonal places outside the strip stay 0 for good.
    channel.diagonals.assign(static_cast<size_t>(width + 7) * 8, 0);
    channel.carry.assign(static_cast<size_t>(width), 0);
  }
}

void ColourPlanes::ClearCarry() {
  for (Channel& channel : channels_) channel.carry.assign(channel.carry.size(), 0);
}

void ColourPlanes::StoreBlock(int x, const int32_t* luma, const int32_t* cb, const int32_t* cr) {
  const ColourTables& t = kColourTables;
  int32_t* blue = channels_[kBlue].diagonals.data();
  int32_t* green = channels_[kGreen].diagonals.data();
  int32_t* red = channels_[kRed].diagonals.data();
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int i = r * 8 + c;
      const size_t at = static_cast<size_t>(x + c + r) * 8 + r;
      const int32_t y16 = (luma[i] + 128) << 16;
      const int b = cb[i] + 128, q = cr[i] + 128;
      blue[at] = y16 + t.blue[b];
      green[at] = y16 + t.greenFromCb[b] + t.greenFromCr[q];
      red[at] = y16 + t.red[q];
    }
  }
}

void ColourPlanes::Pack(uint16_t* out, int columns, PixelFormat format) {
  // The carry row joins row 0 (lane 0 of diagonal x).
  for (Channel& channel : channels_)
    for (int x = 0; x < columns; ++x)
      channel.diagonals[static_cast<size_t>(x) * 8] += channel.carry[x];
  if (format == PixelFormat::Rgb565) {
    PackDiagonals565(channels_, width_, out, columns);
  } else {
    PackDiagonals555(channels_, width_, out, columns);
  }
}

}  // namespace media
