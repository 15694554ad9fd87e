#include "media/colour_planes.h"

#include "media/dct_tables.h"
#include "media/machine_copies.h"
#include "media/vector_lanes.h"

namespace media {

namespace {

constexpr int kBlue = 0, kGreen = 1, kRed = 2;
constexpr int32_t kMax = 0xFF0000;
constexpr int32_t kKeep5 = 0xF80000, kKeep6 = 0xFC0000;

// In the packing, lane r of a vector is row r of the strip.

// The helpers are inlined into each machine's copy of the packing loop.
#define PACK_INLINE inline __attribute__((always_inline))

// The colour tables as arithmetic, so that eight lanes take one vector each instead of
// eight loads: trunc(x * (whole + part / 2^14)) for x = -128 ... 127, the part's product
// divided toward zero (a negative x adds 2^14 - 1 first).
struct ColourFactor {
  int32_t whole;
  int32_t part;
};
constexpr int kPartBits = 14;
constexpr ColourFactor kRedFactor{91881, 7734}, kGreenFromCbFactor{22553, 9156},
    kGreenFromCrFactor{46801, 14403}, kBlueFactor{116129, 12977};

constexpr int32_t Scaled(int32_t x, ColourFactor f) {
  const int32_t towardZero = x < 0 ? (1 << kPartBits) - 1 : 0;
  return x * f.whole + ((x * f.part + towardZero) >> kPartBits);
}
// Checked against every entry of the tables (green ones are stored negated).
constexpr bool MatchesTable(const std::array<int32_t, 256>& table, ColourFactor f, int32_t sign) {
  for (int x = -128; x < 128; ++x)
    if (table[x + 128] != sign * Scaled(x, f)) return false;
  return true;
}
static_assert(MatchesTable(kColourTables.red, kRedFactor, 1));
static_assert(MatchesTable(kColourTables.greenFromCb, kGreenFromCbFactor, -1));
static_assert(MatchesTable(kColourTables.greenFromCr, kGreenFromCrFactor, -1));
static_assert(MatchesTable(kColourTables.blue, kBlueFactor, 1));

// Scaled() for every lane; towardZero is 2^14 - 1 in the lanes where x is negative.
PACK_INLINE Lanes Scaled(Lanes x, Lanes towardZero, ColourFactor f) {
  return x * f.whole + ((x * f.part + towardZero) >> kPartBits);
}

// Clamps every lane to 0 ... kMax.
PACK_INLINE Lanes Clamp(Lanes v) {
  const Lanes zero = {}, top = zero + kMax;
  v = v > zero ? v : zero;
  return v < top ? v : top;
}

// What each row passes to the row below moves one lane up; lane 0 takes `fromCarry`.
PACK_INLINE Lanes FromAbove(Lanes half, int32_t fromCarry) {
  const Lanes carry = {fromCarry, 0, 0, 0, 0, 0, 0, 0};
  return __builtin_shufflevector(half, carry, 8, 0, 1, 2, 3, 4, 5, 6);
}

template <bool kWide>
struct Packer {
  static constexpr int32_t kGreenKeep = kWide ? kKeep6 : kKeep5;
  static constexpr int kGreenShift = kWide ? 18 : 19, kRedShift = kWide ? 11 : 10;

  ColourPlanes::Strip& strip;
  int width;
  uint16_t* out;
  Lanes half[3] = {};  // what the previous diagonal passes on, per channel

  // Clamps one channel of diagonal t, keeps what it passes on, returns the clamped values.
  PACK_INLINE Lanes Settle(int channel, Lanes value, int32_t keep, int32_t fromCarry,
                           Lanes passMask) {
    const Lanes v = Clamp(value + half[channel] + FromAbove(half[channel], fromCarry));
    half[channel] = ((v & ~keep) >> 1) & passMask;  // v - (v & keep), v being non-negative
    return v;
  }

  // Diagonal t; kInside: every lane's pixel is inside the decoded columns and none ends its
  // row, so nothing needs checking.
  // Settles diagonal t and returns its eight packed pixels (lane r: row r, column t - r).
  template <bool kInside>
  PACK_INLINE Lanes Settled(int t) {
    const size_t at = static_cast<size_t>(t) * 8;
    const Lanes luma = LoadLanes(strip.luma.data() + at), cb = LoadLanes(strip.cb.data() + at),
                cr = LoadLanes(strip.cr.data() + at);
    const Lanes y16 = (luma + 128) << 16;
    const Lanes cbBias = (cb >> 31) & ((1 << kPartBits) - 1);
    const Lanes crBias = (cr >> 31) & ((1 << kPartBits) - 1);
    const Lanes blue = y16 + Scaled(cb, cbBias, kBlueFactor);
    const Lanes green =
        y16 - Scaled(cb, cbBias, kGreenFromCbFactor) - Scaled(cr, crBias, kGreenFromCrFactor);
    const Lanes red = y16 + Scaled(cr, crBias, kRedFactor);
    // Lanes before the strip's first column and the pixel that ends its row pass nothing.
    Lanes passMask = {-1, -1, -1, -1, -1, -1, -1, -1};
    if (!kInside) {
      for (int lane = 0; lane < 8; ++lane)
        if (t - lane < 0 || t - lane == width - 1) passMask[lane] = 0;
    }
    const bool carried = kInside || t < width;
    const Lanes b = Settle(kBlue, blue, kKeep5, carried ? strip.carry[kBlue][t] : 0, passMask);
    const Lanes g =
        Settle(kGreen, green, kGreenKeep, carried ? strip.carry[kGreen][t] : 0, passMask);
    const Lanes r = Settle(kRed, red, kKeep5, carried ? strip.carry[kRed][t] : 0, passMask);
    const Lanes pixels = (r >> 19) << kRedShift | (g >> kGreenShift) << 5 | (b >> 19);
    // Row 7 passes its error down into the carry row of the next strip; carry[t - 7] has
    // been read already.
    if (kInside || (t >= 7 && t - 7 < width)) {
      for (int channel = 0; channel < 3; ++channel) strip.carry[channel][t - 7] = half[channel][7];
    }
    return pixels;
  }

  // Diagonal t at a border: only the pixels inside the decoded columns are written.
  PACK_INLINE void BorderStep(int t, int columns) {
    const Lanes pixels = Settled<false>(t);
    for (int lane = 0; lane < 8; ++lane) {
      const int x = t - lane;
      if (x >= 0 && x < columns)
        out[static_cast<size_t>(lane) * width + x] = static_cast<uint16_t>(pixels[lane]);
    }
  }

  // Eight inside diagonals t ... t + 7: row r gets the run of columns t - r ... t - r + 7,
  // written after a transposition instead of pixel by pixel.
  PACK_INLINE void InsideSteps(int t) {
    using Run = uint16_t __attribute__((vector_size(16)));
    Lanes tile[8];  // [diagonal][row], then [row][diagonal]
    for (int j = 0; j < 8; ++j) tile[j] = Settled<true>(t + j);
    Transpose8(tile);
    for (int lane = 0; lane < 8; ++lane) {
      const Run run = __builtin_convertvector(tile[lane], Run);
      __builtin_memcpy(out + static_cast<size_t>(lane) * width + t - lane, &run, sizeof run);
    }
  }

  PACK_INLINE void Run(int columns) {
    const int insideEnd = columns < width ? columns : width - 1;
    int t = 0;
    for (; t < 7; ++t) BorderStep(t, columns);
    for (; t + 8 <= insideEnd; t += 8) InsideSteps(t);
    for (; t < width + 7; ++t) BorderStep(t, columns);
  }
};

// The packing loop for machines with wide vectors and for all others; the same result.
MEDIA_MACHINE_COPIES void Pack565(ColourPlanes::Strip& strip, int width, uint16_t* out,
                                  int columns) {
  Packer<true>{strip, width, out}.Run(columns);
}

MEDIA_MACHINE_COPIES void Pack555(ColourPlanes::Strip& strip, int width, uint16_t* out,
                                  int columns) {
  Packer<false>{strip, width, out}.Run(columns);
}

}  // namespace

ColourPlanes::ColourPlanes(int width) : width_(width) {
  const size_t places = static_cast<size_t>(width + 7) * 8;
  strip_.luma.assign(places, 0);
  strip_.cb.assign(places, 0);
  strip_.cr.assign(places, 0);
  ClearCarry();
}

void ColourPlanes::ClearCarry() {
  for (auto& carry : strip_.carry) carry.assign(static_cast<size_t>(width_), 0);
}

int32_t* ColourPlanes::Diagonals(int component) {
  return component == 0 ? strip_.luma.data()
                        : (component == 1 ? strip_.cb.data() : strip_.cr.data());
}

void ColourPlanes::Pack(uint16_t* out, int columns, PixelFormat format) {
  if (format == PixelFormat::Rgb565) {
    Pack565(strip_, width_, out, columns);
  } else {
    Pack555(strip_, width_, out, columns);
  }
}

}  // namespace media
