#include "render/software/draw_layer.h"

#include <algorithm>
#include <cstddef>

#include "render/layers.h"

namespace software {
namespace {

// Every bit of RGB565 except the lowest of each channel: halving a word masked with it keeps
// the channels apart.
constexpr unsigned ChannelHighBits = 0xF7DE;
constexpr unsigned RedBlueMask = 0xF81F, GreenMask = 0x07E0;
constexpr unsigned RedCarry = 0x10000, BlueCarry = 0x0020, GreenCarry = 0x0800;
constexpr unsigned RedMask = 0xF800, BlueMask = 0x001F;

enum BlendMode { Cover = 0, Average = 1, Add = 2 };

// Each channel (s + d) >> 1, all three at once.
Pixel16 AverageOf(unsigned s, unsigned d) {
  return static_cast<Pixel16>((s & d) + (((s ^ d) & ChannelHighBits) >> 1));
}

// Each channel min(s + d, its maximum): red and blue in one sum, green in another.
Pixel16 SaturatedSum(unsigned s, unsigned d) {
  unsigned redBlue = (s & RedBlueMask) + (d & RedBlueMask);
  unsigned green = (s & GreenMask) + (d & GreenMask);
  if (redBlue & RedCarry) redBlue |= RedMask;
  if (redBlue & BlueCarry) redBlue |= BlueMask;
  if (green & GreenCarry) green |= GreenMask;
  return static_cast<Pixel16>((redBlue & RedBlueMask) | (green & GreenMask));
}

// Each channel c x weight >> 8.
unsigned Scaled(unsigned p, unsigned weight) {
  const unsigned red = ((p >> 11) * weight) >> 8;
  const unsigned green = (((p >> 5) & 63) * weight) >> 8;
  const unsigned blue = ((p & 31) * weight) >> 8;
  return red << 11 | green << 5 | blue;
}

template <int Mode>
Pixel16 Plain(unsigned s, unsigned d) {
  if constexpr (Mode == Cover) return static_cast<Pixel16>(s);
  if constexpr (Mode == Average) return AverageOf(s, d);
  return SaturatedSum(s, d);
}

// A pixel with alpha strictly between 0 and 255. For Cover the two scaled channels cannot
// carry: (s a >> 8) + (d (255 - a) >> 8) stays within the channel.
template <int Mode>
Pixel16 Weighted(unsigned s, unsigned d, unsigned a) {
  if constexpr (Mode == Cover) return static_cast<Pixel16>(Scaled(s, a) + Scaled(d, 255 - a));
  return Plain<Mode>(Scaled(s, a), d);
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
void BlendPlain(const Span& span) {
  for (int row = 0; row < span.h; ++row) {
    const Pixel16* s = span.source + static_cast<ptrdiff_t>(row) * span.stride;
    Pixel16* d = span.dst + static_cast<ptrdiff_t>(row) * span.pitch;
    if constexpr (Mode == Cover) {
      std::copy_n(s, span.w, d);
    } else {
      for (int x = 0; x < span.w; ++x) d[x] = Plain<Mode>(s[x], d[x]);
    }
  }
}

template <int Mode>
void BlendAlpha(const Span& span) {
  for (int row = 0; row < span.h; ++row) {
    const ptrdiff_t offset = static_cast<ptrdiff_t>(row) * span.stride;
    const Pixel16* s = span.source + offset;
    const uint8_t* a = span.alpha + offset;
    Pixel16* d = span.dst + static_cast<ptrdiff_t>(row) * span.pitch;
    for (int x = 0; x < span.w; ++x) {
      if (a[x] == 0) continue;
      d[x] = a[x] == 255 ? Plain<Mode>(s[x], d[x]) : Weighted<Mode>(s[x], d[x], a[x]);
    }
  }
}

template <int Mode>
void Blend(const Span& span) {
  if (span.alpha) {
    BlendAlpha<Mode>(span);
  } else {
    BlendPlain<Mode>(span);
  }
}

}  // namespace

void DrawLayer(const Layer& layer, int x, int y, const FrameSurface& frame) {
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
