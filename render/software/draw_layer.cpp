#include "render/software/draw_layer.h"

#include <algorithm>
#include <cstddef>

#include "render/layers.h"

namespace software {
namespace {

enum BlendMode { Cover = 0, Average = 1, Add = 2 };

// The blend loops are the hot path of layer composition. The formulas are written without
// branches and in 16-bit arithmetic (a channel times an alpha stays below 2^14), so that the
// vectoriser takes eight pixels at a time.

// Every bit of RGB565 except the lowest of each channel: halving a word masked with it keeps
// the channels apart.
constexpr uint16_t ChannelHighBits = 0xF7DE;

// Each channel (s + d) >> 1, all three at once.
inline uint16_t AverageOf(uint16_t s, uint16_t d) {
  return static_cast<uint16_t>((s & d) + (((s ^ d) & ChannelHighBits) >> 1));
}

struct Channels {
  uint16_t red, green, blue;
};

inline Channels Split(uint16_t p) {
  return {static_cast<uint16_t>(p >> 11), static_cast<uint16_t>((p >> 5) & 63),
          static_cast<uint16_t>(p & 31)};
}

inline uint16_t Pack(Channels c) {
  return static_cast<uint16_t>(c.red << 11 | c.green << 5 | c.blue);
}

// Each channel min(s + d, its maximum). The sums stay below 2^15, so the signed minimum,
// which every x86-64 vector unit has, serves.
inline uint16_t Saturate(uint16_t a, uint16_t b, int16_t maximum) {
  const int16_t sum = static_cast<int16_t>(a + b);
  return static_cast<uint16_t>(sum > maximum ? maximum : sum);
}

inline uint16_t SaturatedSum(Channels s, Channels d) {
  return Pack(
      {Saturate(s.red, d.red, 31), Saturate(s.green, d.green, 63), Saturate(s.blue, d.blue, 31)});
}

// The high half of a 16 x 16-bit product: one vector instruction for eight pixels.
inline uint16_t MulHigh(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>((static_cast<uint32_t>(x) * y) >> 16);
}

// Each channel c x weight >> 8 (weight 0..255), the channels staying in place: for a channel
// c at bit k, (c << k) x (weight << 8) >> 16 is c x weight << k >> 8, whose bits below k are
// what the shift of c x weight would drop.
inline uint16_t Scaled(uint16_t p, uint16_t weight) {
  const uint16_t w = static_cast<uint16_t>(weight << 8);
  return static_cast<uint16_t>((MulHigh(p & 0xF800, w) & 0xF800) |
                               (MulHigh(p & 0x07E0, w) & 0x07E0) | MulHigh(p & 0x001F, w));
}

template <int Mode>
inline uint16_t Plain(uint16_t s, uint16_t d) {
  if constexpr (Mode == Cover) return s;
  if constexpr (Mode == Average) return AverageOf(s, d);
  return SaturatedSum(Split(s), Split(d));
}

// The source scaled by alpha a (strictly between 0 and 255), then combined with the frame.
template <int Mode>
inline uint16_t Combine(uint16_t s, uint16_t d, uint16_t a) {
  const uint16_t added = Scaled(s, a);
  if constexpr (Mode == Cover) {
    // (s a >> 8) + (d (255 - a) >> 8) cannot carry out of its channel.
    return static_cast<uint16_t>(added + Scaled(d, static_cast<uint16_t>(255 - a)));
  } else if constexpr (Mode == Average) {
    return AverageOf(added, d);
  } else {
    return SaturatedSum(Split(added), Split(d));
  }
}

// A pixel weighted by alpha a: 0 leaves d, 255 is the plain mode.
template <int Mode>
inline uint16_t Weighted(uint16_t s, uint16_t d, uint16_t a) {
  const uint16_t blended = Combine<Mode>(s, d, a);
  const uint16_t opaque = Plain<Mode>(s, d);
  return a == 0 ? d : (a == 255 ? opaque : blended);
}

// The visible part of a picture: w x h source pixels (rows `stride` apart, alpha likewise or
// null) onto the frame at dst.
struct Span {
  const Pixel16* source;
  const uint8_t* alpha;
  int stride;
  Pixel16* dst;
  int pitch;
  int w;
  int h;
};

template <int Mode>
[[gnu::always_inline]] inline void BlendPlain(const Span& span) {
  for (int row = 0; row < span.h; ++row) {
    const Pixel16* __restrict s = span.source + static_cast<ptrdiff_t>(row) * span.stride;
    Pixel16* __restrict d = span.dst + static_cast<ptrdiff_t>(row) * span.pitch;
    if constexpr (Mode == Cover) {
      std::copy_n(s, span.w, d);
    } else {
      for (int x = 0; x < span.w; ++x) d[x] = static_cast<Pixel16>(Plain<Mode>(s[x], d[x]));
    }
  }
}

template <int Mode>
[[gnu::always_inline]] inline void BlendAlpha(const Span& span) {
  for (int row = 0; row < span.h; ++row) {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(row) * span.stride;
    const Pixel16* __restrict s = span.source + offset;
    const uint8_t* __restrict a = span.alpha + offset;
    Pixel16* __restrict d = span.dst + static_cast<ptrdiff_t>(row) * span.pitch;
    for (int x = 0; x < span.w; ++x) d[x] = static_cast<Pixel16>(Weighted<Mode>(s[x], d[x], a[x]));
  }
}

template <int Mode>
[[gnu::always_inline]] inline void Blend(const Span& span) {
  if (span.alpha) {
    BlendAlpha<Mode>(span);
  } else {
    BlendPlain<Mode>(span);
  }
}

}  // namespace

// Built twice, for AVX2 (sixteen pixels a vector) and for the baseline, and chosen for the
// machine when the program loads; the blend loops are inlined into each version.
[[gnu::target_clones("avx2", "default")]] void DrawLayer(const Layer& layer, int x, int y,
                                                         const FrameSurface& frame) {
  const int shown = layers::ShownFrame(layer);
  if (shown < 0 || !frame.pixels) return;
  const Image& image = *layer.image;
  const ImageFrame& picture = image.frames[shown];
  // Only pictures whose latest frame had alpha are blended by it; a frame stored without an
  // alpha plane is drawn solid even then.
  const uint8_t* alpha = image.alphaBits == 8 ? picture.alpha.get() : nullptr;

  int w = image.width, h = image.height;
  if (x + w < 0 || x > frame.width || y + h < 0 || y > frame.height) return;
  int skipColumns = 0, skipRows = 0;
  if (x < 0) skipColumns = -x, w += x, x = 0;
  if (x + w > frame.width) w = frame.width - x;
  if (y < 0) skipRows = -y, h += y, y = 0;
  if (y + h > frame.height) h = frame.height - y;
  if (w <= 0 || h <= 0) return;

  const ptrdiff_t sourceOffset = static_cast<ptrdiff_t>(skipRows) * image.width + skipColumns;
  const Span span{picture.pixels.get() + sourceOffset,
                  alpha ? alpha + sourceOffset : nullptr,
                  image.width,
                  frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitchPixels + x,
                  frame.pitchPixels,
                  w,
                  h};
  switch (layer.blendMode) {
    case Cover:
      Blend<Cover>(span);
      break;
    case Average:
      Blend<Average>(span);
      break;
    case Add:
      Blend<Add>(span);
      break;
    default:
      break;  // unknown modes draw nothing
  }
}

}  // namespace software
