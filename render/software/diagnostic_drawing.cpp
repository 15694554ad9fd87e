#include "render/software/diagnostic_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "render/glyph_table.h"

namespace software {

namespace {

constexpr float NearPlane = 1.0f;
constexpr Pixel16 White = 0xFFFF, Black = 0x0000;

void PutPixel(const FrameSurface& frame, int x, int y, Pixel16 colour) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return;
  frame.pixels[static_cast<ptrdiff_t>(y) * frame.pitchPixels + x] = colour;
}

// Moves `from` along the segment towards `to` until it reaches depth NearPlane.
Vec3 ToNearPlane(Vec3 from, Vec3 to) {
  const float t = (NearPlane - from.z) / (to.z - from.z);
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, NearPlane};
}

struct ScreenPoint {
  float x, y;
};

// Moves `end` along the segment to `other` so that its x becomes `edge` (y follows).
void ClipX(ScreenPoint& end, const ScreenPoint& other, float edge) {
  if (other.x != end.x) end.y += (other.y - end.y) * (edge - end.x) / (other.x - end.x);
  end.x = edge;
}

// Moves `end` along the segment to `other` so that its y becomes `edge` (x follows).
void ClipY(ScreenPoint& end, const ScreenPoint& other, float edge) {
  if (other.y != end.y) end.x += (other.x - end.x) * (edge - end.y) / (other.y - end.y);
  end.y = edge;
}

// The integer walk from (x1, y1) towards (x2, y2): one pixel a step along the longer axis,
// the other axis stepping when the error term reaches it; the last point is not written.
void WalkLine(const FrameSurface& frame, int x1, int y1, int x2, int y2, Pixel16 colour) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int stepX = x2 > x1 ? 1 : -1, stepY = y2 > y1 ? 1 : -1;
  const bool alongX = dy < dx;
  const int steps = alongX ? dx : dy, across = alongX ? dy : dx;
  int error = steps / 2;
  int x = x1, y = y1;
  for (int i = 0; i < steps; ++i) {
    PutPixel(frame, x, y, colour);
    if (alongX) {
      x += stepX;
    } else {
      y += stepY;
    }
    error += across;
    if (error >= steps) {
      error -= steps;
      if (alongX) {
        y += stepY;
      } else {
        x += stepX;
      }
    }
  }
}

// Clipped ends lie on the frame or, rounded up from its last half pixel, one pixel beyond.
bool OnFrame(const FrameSurface& frame, int x, int y) {
  return x >= -1 && y >= -1 && x <= frame.width && y <= frame.height;
}

// One row of the marker: black, white, black runs from column `left`.
void MarkerRow(const FrameSurface& frame, int y, int left, int blackBefore, int white,
               int blackAfter) {
  int x = left;
  for (int i = 0; i < blackBefore; ++i) PutPixel(frame, x++, y, Black);
  for (int i = 0; i < white; ++i) PutPixel(frame, x++, y, White);
  for (int i = 0; i < blackAfter; ++i) PutPixel(frame, x++, y, Black);
}

}  // namespace

void DrawText(const FrameSurface& frame, int x, int y, const char* text, Pixel16 colour,
              bool opaque, Pixel16 backColour) {
  if (frame.pixels == nullptr || text == nullptr || text[0] == '\0') return;
  if (x < 0 || y < 0 || x > frame.width - GlyphSize || y > frame.height - GlyphSize) return;
  for (int cell = x; *text != '\0' && cell < frame.width; ++text, cell += GlyphSize) {
    const GlyphRows& glyph = GlyphFor(static_cast<unsigned char>(*text));
    const int columns = std::min(GlyphSize, frame.width - cell);  // the last cell may be cut
    for (int row = 0; row < GlyphSize; ++row) {
      Pixel16* out = frame.pixels + static_cast<ptrdiff_t>(y + row) * frame.pitchPixels + cell;
      const unsigned bits = glyph[static_cast<size_t>(row)];
      for (int column = 0; column < columns; ++column) {
        if (bits & (0x80u >> column)) {
          out[column] = colour;
        } else if (opaque) {
          out[column] = backColour;
        }
      }
    }
  }
}

void DrawCameraLine(const FrameSurface& frame, const Viewport& viewport, Vec3 first, Vec3 second,
                    Pixel16 colour) {
  if (frame.pixels == nullptr) return;
  if (first.z < NearPlane && second.z < NearPlane) return;
  if (first.z < NearPlane) first = ToNearPlane(first, second);
  if (second.z < NearPlane) second = ToNearPlane(second, first);

  const auto project = [&viewport](Vec3 p) {
    return ScreenPoint{(p.x / p.z + 1) * viewport.centreX,
                       viewport.centreY - (p.y / p.z) * viewport.centreY};
  };
  ScreenPoint a = project(first), b = project(second);
  if ((a.x < viewport.left && b.x < viewport.left) ||
      (a.x >= viewport.right && b.x >= viewport.right) ||
      (a.y < viewport.top && b.y < viewport.top) ||
      (a.y >= viewport.bottom && b.y >= viewport.bottom))
    return;
  if (a.x < viewport.left) ClipX(a, b, viewport.left);
  if (b.x < viewport.left) ClipX(b, a, viewport.left);
  if (a.x >= viewport.right) ClipX(a, b, viewport.right - 1);
  if (b.x >= viewport.right) ClipX(b, a, viewport.right - 1);
  if (a.y < viewport.top) ClipY(a, b, viewport.top);
  if (b.y < viewport.top) ClipY(b, a, viewport.top);
  if (a.y >= viewport.bottom) ClipY(a, b, viewport.bottom - 1);
  if (b.y >= viewport.bottom) ClipY(b, a, viewport.bottom - 1);

  const int x1 = RoundHalfAway(a.x), y1 = RoundHalfAway(a.y);
  const int x2 = RoundHalfAway(b.x), y2 = RoundHalfAway(b.y);
  // A segment that passes outside a corner of the frame is still outside after clipping:
  // it has nothing to draw (and its ends may lie arbitrarily far away).
  if (!OnFrame(frame, x1, y1) || !OnFrame(frame, x2, y2)) return;
  WalkLine(frame, x1, y1, x2, y2, colour);
}

void DrawAngleMarker(const FrameSurface& frame, int x, int y) {
  if (frame.pixels == nullptr) return;
  x = std::clamp(x, 5, std::max(5, frame.width - 4));
  y = std::clamp(y, 4, std::max(4, frame.height - 7));
  // The vertical bar, three pixels wide, above and below the horizontal one.
  const auto bar = [&](int row) { MarkerRow(frame, row, x - 2, 1, 1, 1); };
  const auto cap = [&](int row) { MarkerRow(frame, row, x - 2, 3, 0, 0); };
  const auto edge = [&](int row) { MarkerRow(frame, row, x - 5, 4, 1, 4); };
  cap(y - 4);
  for (int row = y - 3; row <= y - 1; ++row) bar(row);
  edge(y);
  MarkerRow(frame, y + 1, x - 5, 1, 7, 1);
  edge(y + 2);
  for (int row = y + 3; row <= y + 5; ++row) bar(row);
  cap(y + 6);
}

}  // namespace software
