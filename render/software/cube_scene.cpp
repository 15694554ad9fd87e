#include "render/software/cube_scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/renderer_base.h"

namespace {

// Work arrays of the clipper: a convex quad gains at most one vertex per clip plane.
constexpr int ClipCapacity = CubeScene::PolygonCapacity;

// A camera-space vertex with its texture position, while near clipping.
struct CameraVertex {
  float x, y, z, u, v;
  uint8_t code;
};

uint8_t ClipCode(float x, float y, float z) {
  uint8_t code = 0;
  if (z >= 1.0f) code |= ClipNear;
  if (x >= -z) code |= ClipLeft;
  if (x <= z) code |= ClipRight;
  if (y <= z) code |= ClipTop;
  if (y >= -z) code |= ClipBottom;
  return code;
}

// Sutherland-Hodgman against z' = 1: vertices in front stay, crossing edges get a vertex on
// the plane. Returns the number of vertices written to out.
int ClipNearPlane(const CameraVertex* in, int count, CameraVertex* out) {
  int written = 0;
  for (int i = 0; i < count && written < ClipCapacity - 1; ++i) {
    const CameraVertex& a = in[i];
    const CameraVertex& b = in[(i + 1) % count];
    const bool aFront = a.z >= 1.0f, bFront = b.z >= 1.0f;
    if (aFront) out[written++] = a;
    if (aFront != bFront) {
      const float t = (1.0f - a.z) / (b.z - a.z);
      CameraVertex v;
      v.x = a.x + t * (b.x - a.x);
      v.y = a.y + t * (b.y - a.y);
      v.z = 1.0f;
      v.u = a.u + t * (b.u - a.u);
      v.v = a.v + t * (b.v - a.v);
      v.code = ClipCode(v.x, v.y, 1.0f);
      out[written++] = v;
    }
  }
  return written;
}

ScreenVertex ProjectCameraVertex(const CameraVertex& c, const Viewport& viewport) {
  const float iz = 1.0f / c.z;
  return {c.x * iz * viewport.halfWidth + viewport.centreX,
          viewport.centreY - iz * c.y * viewport.halfHeight, iz, c.u * iz, c.v * iz};
}

// One Sutherland-Hodgman pass against a screen edge: keeps the side where the coordinate
// (x for axis 0, y for axis 1) is <= bound (keepBelow) or >= bound.
int ClipScreenEdge(const ScreenVertex* in, int count, ScreenVertex* out, int axis, float bound,
                   bool keepBelow) {
  auto coordinate = [axis](const ScreenVertex& v) { return axis == 0 ? v.x : v.y; };
  auto inside = [&](float c) { return keepBelow ? c <= bound : c >= bound; };
  int written = 0;
  for (int i = 0; i < count && written < ClipCapacity - 1; ++i) {
    const ScreenVertex& a = in[i];
    const ScreenVertex& b = in[(i + 1) % count];
    const float ca = coordinate(a), cb = coordinate(b);
    const bool aInside = inside(ca), bInside = inside(cb);
    if (aInside) out[written++] = a;
    if (aInside != bInside) {
      const float t = (bound - ca) / (cb - ca);
      ScreenVertex v;
      if (axis == 0) {
        v.x = bound;
        v.y = a.y + t * (b.y - a.y);
      } else {
        v.x = a.x + t * (b.x - a.x);
        v.y = bound;
      }
      v.iz = a.iz + t * (b.iz - a.iz);
      v.uz = a.uz + t * (b.uz - a.uz);
      v.vz = a.vz + t * (b.vz - a.vz);
      out[written++] = v;
    }
  }
  return written;
}

// The exact texture position of a span point, rounded to nearest as the FPU does.
// (cvtss2si rounds by the current mode, to nearest; out-of-range values give INT32_MIN.)
inline int32_t TexturePosition(float valueOverZ, float reciprocal) {
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(valueOverZ * reciprocal));
#else
  return static_cast<int32_t>(std::lrint(valueOverZ * reciprocal));
#endif
}

// The texel of an 8.8 texture position; only bits 8-15 of u and v count (the tile wraps).
inline Pixel16 Texel(const Pixel16* tile, uint32_t u, uint32_t v) {
  return tile[(v & 0xFF00u) | ((u >> 8) & 0xFFu)];
}

// Writes the texels of the four 16-bit indices in indices (lowest first) Stride pixels apart.
template <int Stride>
inline void StoreTexels(Pixel16* out, const Pixel16* tile, uint64_t indices) {
  for (int k = 0; k < 4; ++k) {
    out[k * Stride] = tile[indices & 0xFFFFu];
    indices >>= 16;
  }
}

// Writes n pixels sampling (u + i du, v + i dv) at out[0], out[Stride], out[2 Stride] ...
// (every pixel, or every other one). Since only bits 8-15 of the sums count, wrapping
// arithmetic (32-bit here, 16-bit lanes below) gives the texels of exact sums.
template <int Stride>
inline void DrawRun(Pixel16* out, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                    const Pixel16* tile) {
  int i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  if (n >= 8 * Stride) {
    // Eight texel indices at a time: (v & 0xFF00) | (u >> 8) in 16-bit lanes.
    const uint32_t stepU = Stride * du, stepV = Stride * dv;
    const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i highByte = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    __m128i us = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(u)),
                               _mm_mullo_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(stepU))));
    __m128i vs = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(v)),
                               _mm_mullo_epi16(lane, _mm_set1_epi16(static_cast<int16_t>(stepV))));
    const __m128i du8 = _mm_set1_epi16(static_cast<int16_t>(stepU * 8));
    const __m128i dv8 = _mm_set1_epi16(static_cast<int16_t>(stepV * 8));
    for (; i + 8 * Stride <= n; i += 8 * Stride) {
      const __m128i index = _mm_or_si128(_mm_and_si128(vs, highByte), _mm_srli_epi16(us, 8));
      // The indices leave the vector register four at a time (two 64-bit moves) and each
      // texel is loaded and stored on its own: moving 16-bit lanes in and out of vector
      // registers one at a time would queue every pixel on the same execution port, and
      // packing texels into wider stores costs more than the stores it saves.
      StoreTexels<Stride>(out + i, tile, static_cast<uint64_t>(_mm_cvtsi128_si64(index)));
      StoreTexels<Stride>(
          out + i + 4 * Stride, tile,
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index))));
      us = _mm_add_epi16(us, du8);
      vs = _mm_add_epi16(vs, dv8);
    }
    u += du * static_cast<uint32_t>(i);
    v += dv * static_cast<uint32_t>(i);
  }
#endif
  for (; i < n; i += Stride) {
    out[i] = Texel(tile, u, v);
    u += Stride * du;
    v += Stride * dv;
  }
}

// Per-pixel step over 32 pixels, formed with wrapping arithmetic and an arithmetic shift.
inline uint32_t RunStep(int32_t from, int32_t to) {
  const int32_t difference =
      static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
  return static_cast<uint32_t>(difference >> 5);
}

// Draws the span's pixels, or, with EvenColumnsOnly, only those on even columns: the texture
// positions are the same either way.
template <bool EvenColumnsOnly>
void DrawSpanPixels(Pixel16* row, const SpanJob& span) {
  Pixel16* out = row + span.x;
  int count = span.count;
  float iz = span.iz, uz = span.uz, vz = span.vz;
  const Pixel16* tile = span.tile;
  if (count <= 0) return;
  // A span that starts on an odd pixel gets its first pixel alone, so that the runs below
  // start on 4-byte boundaries.
  if (reinterpret_cast<uintptr_t>(out) & 2u) {
    const float r = 1.0f / iz;
    const uint32_t u = static_cast<uint32_t>(TexturePosition(uz, r));
    const uint32_t v = static_cast<uint32_t>(TexturePosition(vz, r));
    if (!EvenColumnsOnly) *out = Texel(tile, u, v);
    ++out;
    if (--count == 0) return;
    iz += span.diz;
    uz += span.duz;
    vz += span.dvz;
  }
  float r = 1.0f / iz;
  int32_t u0 = TexturePosition(uz, r), v0 = TexturePosition(vz, r);
  float nextIz = iz + span.diz32, nextUz = uz + span.duz32, nextVz = vz + span.dvz32;
  r = 1.0f / nextIz;
  int32_t u1 = TexturePosition(nextUz, r), v1 = TexturePosition(nextVz, r);
  uint32_t du = RunStep(u0, u1), dv = RunStep(v0, v1);
  while (count >= 32) {
    DrawRun<EvenColumnsOnly ? 2 : 1>(out, 32, static_cast<uint32_t>(u0), static_cast<uint32_t>(v0),
                                     du, dv, tile);
    out += 32;
    count -= 32;
    u0 = u1;
    v0 = v1;
    nextIz += span.diz32;
    nextUz += span.duz32;
    nextVz += span.dvz32;
    r = 1.0f / nextIz;
    u1 = TexturePosition(nextUz, r);
    v1 = TexturePosition(nextVz, r);
    du = RunStep(u0, u1);
    dv = RunStep(v0, v1);
  }
  DrawRun<EvenColumnsOnly ? 2 : 1>(out, count, static_cast<uint32_t>(u0), static_cast<uint32_t>(v0),
                                   du, dv, tile);
}

// The columns begin .. end - 1 of a row that one polygon draws.
struct DrawnRun {
  int begin, end;
};

// The value for the hole at columns begin .. end - 1 of row: the last even column drawn
// before the hole, else the first even column drawn after it, else 0. Even columns are the
// ones both passes draw on every row (the double-size pass leaves the odd columns of odd
// rows out), so the double-size pass fills its holes as a plain pass of that size would.
Pixel16 HoleValue(const DrawnRun* runs, int count, int begin, int end, const Pixel16* row) {
  int before = -1, after = -1;
  for (int i = 0; i < count; ++i) {
    const int lastEven = (runs[i].end - 1) & ~1, firstEven = (runs[i].begin + 1) & ~1;
    if (runs[i].end <= begin && lastEven >= runs[i].begin) before = std::max(before, lastEven);
    if (runs[i].begin >= end && firstEven < runs[i].end && (after < 0 || firstEven < after))
      after = firstEven;
  }
  if (before >= 0) return row[before];
  return after >= 0 ? row[after] : Pixel16{0};
}

}  // namespace

void DrawSpan(Pixel16* row, const SpanJob& span) {
  DrawSpanPixels<false>(row, span);
}
void DrawSpanEvenColumns(Pixel16* row, const SpanJob& span) {
  DrawSpanPixels<true>(row, span);
}

void CubeScene::Prepare(const Pixel16* cubeTiles) {
  model_ = BuildCubeModel(cubeTiles);
  polygons_.reserve(CubeQuadCount);
  for (CachedVertex& vertex : cache_) vertex.frame = 0;
}

void CubeScene::ResizeScanlines(int rows) {
  tableRows_ = rows > 0 ? rows : 0;
  const size_t entries = static_cast<size_t>(tableRows_) * CubeQuadCount;
  left_.assign(entries, ScanlineEdge{});
  right_.assign(entries, ScanlineEdge{});
}

void CubeScene::ReleaseScanlines() {
  left_ = {};
  right_ = {};
  tableRows_ = 0;
}

void CubeScene::TransformVertices(const float viewMatrix[4][3]) {
  for (int i = 0; i < CubeVertexCount; ++i) {
    const auto& w = model_.vertices[i];
    const Vec3 c = TransformPoint(viewMatrix, w[0], w[1], w[2]);
    cache_[i].x = c.x;
    cache_[i].y = c.y;
    cache_[i].z = c.z;
    cache_[i].code = ClipCode(c.x, c.y, c.z);
  }
}

const CubeScene::CachedVertex& CubeScene::ProjectedVertex(int index, const Viewport& viewport,
                                                          uint32_t frameNumber) {
  CachedVertex& v = cache_[index];
  if (v.frame != frameNumber) {
    v.iz = 1.0f / v.z;
    v.sx = v.x * v.iz * viewport.halfWidth + viewport.centreX;
    v.sy = viewport.centreY - v.iz * v.y * viewport.halfHeight;
    v.frame = frameNumber;
  }
  return v;
}

bool CubeScene::BuildPolygon(int quad, const Viewport& viewport, uint32_t frameNumber,
                             Polygon& polygon) {
  const auto& corners = model_.quads[quad];
  uint8_t allIn = ClipAll, anyIn = 0;
  for (uint8_t corner : corners) {
    allIn &= cache_[corner].code;
    anyIn |= cache_[corner].code;
  }
  if (anyIn != ClipAll) return false;  // all four outside one plane

  ScreenVertex work[2][ClipCapacity];
  int count = 0;
  if (allIn & ClipNear) {
    for (int c = 0; c < 4; ++c) {
      const CachedVertex& v = ProjectedVertex(corners[c], viewport, frameNumber);
      work[0][c] = {v.sx, v.sy, v.iz, CornerU[c] * v.iz, CornerV[c] * v.iz};
    }
    count = 4;
  } else {
    CameraVertex quadVertices[4], clipped[ClipCapacity];
    for (int c = 0; c < 4; ++c) {
      const CachedVertex& v = cache_[corners[c]];
      quadVertices[c] = {v.x, v.y, v.z, CornerU[c], CornerV[c], v.code};
    }
    count = ClipNearPlane(quadVertices, 4, clipped);
    if (count < 3) return false;
    // Planes every remaining vertex is inside need no pass (such a pass would keep the
    // polygon unchanged).
    allIn = ClipAll;
    for (int i = 0; i < count; ++i) {
      allIn &= clipped[i].code;
      work[0][i] = ProjectCameraVertex(clipped[i], viewport);
    }
  }

  struct Edge {
    uint8_t bit;
    int axis;
    float bound;
    bool keepBelow;
  };
  const Edge edges[4] = {{ClipRight, 0, viewport.right, true},
                         {ClipLeft, 0, viewport.left, false},
                         {ClipBottom, 1, viewport.bottom, true},
                         {ClipTop, 1, viewport.top, false}};
  int current = 0;
  for (const Edge& edge : edges) {
    if (allIn & edge.bit) continue;
    count = ClipScreenEdge(work[current], count, work[1 - current], edge.axis, edge.bound,
                           edge.keepBelow);
    current = 1 - current;
    if (count < 3) return false;
  }
  polygon.count = count;
  for (int i = 0; i < count; ++i) polygon.vertices[i] = work[current][i];
  polygon.tile = model_.tiles[quad];
  return true;
}

void CubeScene::WalkEdge(const ScreenVertex& a, const ScreenVertex& b, int iyA, int iyB,
                         ScanlineEdge* table) {
  if (iyB <= iyA) return;
  const float rows = static_cast<float>(iyB - iyA);
  int32_t x = static_cast<int32_t>(a.x * 65536.0f);
  const int32_t dx = static_cast<int32_t>((b.x - a.x) / rows * 65536.0f);
  float iz = a.iz, uz = a.uz, vz = a.vz;
  const float diz = (b.iz - a.iz) / rows, duz = (b.uz - a.uz) / rows, dvz = (b.vz - a.vz) / rows;
  for (int y = iyA; y < iyB; ++y) {
    if (y >= 0 && y < tableRows_) table[y] = {x >> 16, iz, uz, vz};
    x += dx;
    iz += diz;
    uz += duz;
    vz += dvz;
  }
}

bool CubeScene::WalkPolygon(Polygon& polygon, const Viewport& viewport, size_t table) {
  const int n = polygon.count;
  int iy[ClipCapacity] = {};
  int top = 0, bottom = 0;
  for (int i = 0; i < n; ++i) {
    const ScreenVertex& v = polygon.vertices[i];
    // Clipped polygons lie on the screen; anything else (a degenerate camera) is not drawn.
    if (!(v.x >= -1.0f && v.x <= viewport.width + 1.0f && v.y >= -1.0f &&
          v.y <= viewport.height + 1.0f))
      return false;
    iy[i] = static_cast<int>(v.y);
    if (iy[i] < iy[top]) top = i;
    if (iy[i] > iy[bottom]) bottom = i;
  }
  ScanlineEdge* left = left_.data() + table;
  ScanlineEdge* right = right_.data() + table;
  for (int i = top; i != bottom; i = (i + 1) % n)
    WalkEdge(polygon.vertices[i], polygon.vertices[(i + 1) % n], iy[i], iy[(i + 1) % n], right);
  for (int i = top; i != bottom; i = (i + n - 1) % n)
    WalkEdge(polygon.vertices[i], polygon.vertices[(i + n - 1) % n], iy[i], iy[(i + n - 1) % n],
             left);
  polygon.table = table;
  polygon.firstRow = std::max(iy[top], 0);
  polygon.endRow = std::min({iy[bottom], static_cast<int>(viewport.height), tableRows_});
  return true;
}

void CubeScene::FillRows(const Polygon& polygon, const Viewport& viewport, int rowBegin, int rowEnd,
                         Pixel16* target, bool evenColumnsOnOddRows) const {
  const int width = static_cast<int>(viewport.width);
  const ptrdiff_t rowPixels = viewport.rowBytes / 2;
  const ScanlineEdge* left = left_.data() + polygon.table;
  const ScanlineEdge* right = right_.data() + polygon.table;
  const int end = std::min(polygon.endRow, rowEnd);
  for (int y = std::max(polygon.firstRow, rowBegin); y < end; ++y) {
    const ScanlineEdge& l = left[y];
    const ScanlineEdge& r = right[y];
    const int count = r.x - l.x;
    if (count <= 0) continue;
    const float pixels = static_cast<float>(count);
    SpanJob span;
    span.x = l.x;
    span.count = count;
    span.iz = l.iz;
    span.uz = l.uz;
    span.vz = l.vz;
    span.diz = (r.iz - l.iz) / pixels;
    span.duz = (r.uz - l.uz) / pixels;
    span.dvz = (r.vz - l.vz) / pixels;
    span.diz32 = span.diz * 32.0f;
    span.duz32 = span.duz * 32.0f;
    span.dvz32 = span.dvz * 32.0f;
    span.tile = polygon.tile;
    // Rounding can put an edge a pixel outside the buffer; such pixels are not drawn.
    if (span.x < 0) {
      const float skipped = static_cast<float>(-span.x);
      span.iz += span.diz * skipped;
      span.uz += span.duz * skipped;
      span.vz += span.dvz * skipped;
      span.count += span.x;
      span.x = 0;
    }
    if (span.x + span.count > width) span.count = width - span.x;
    if (span.count <= 0) continue;
    Pixel16* row = target + (y - rowBegin) * rowPixels;
    if (evenColumnsOnOddRows && (y & 1) != 0)
      DrawSpanEvenColumns(row, span);
    else
      DrawSpan(row, span);
  }
}

// Where two quads meet, their edges are walked from different vertices and can round a
// pixel apart, leaving a pixel that no quad covers (the right edge of the screen can be left
// uncovered likewise). Such pixels take a drawn neighbour's value, so that the frame never
// shows what the buffer held before.
void CubeScene::FillHoles(int y, int width, Pixel16* row) const {
  DrawnRun runs[CubeQuadCount];
  int count = 0;
  for (const Polygon& polygon : polygons_) {
    if (y < polygon.firstRow || y >= polygon.endRow) continue;
    const int begin = std::max(left_[polygon.table + static_cast<size_t>(y)].x, 0);
    const int end = std::min(right_[polygon.table + static_cast<size_t>(y)].x, width);
    if (begin < end) runs[count++] = {begin, end};
  }
  std::sort(runs, runs + count,
            [](const DrawnRun& a, const DrawnRun& b) { return a.begin < b.begin; });
  int covered = 0;  // columns before it are drawn or holes already filled
  for (int i = 0; i <= count; ++i) {
    const int next = i < count ? runs[i].begin : width;
    if (next > covered)
      std::fill(row + covered, row + next, HoleValue(runs, count, covered, next, row));
    if (i < count) covered = std::max(covered, runs[i].end);
  }
}

void CubeScene::Build(const float viewMatrix[4][3], const Viewport& viewport,
                      uint32_t frameNumber) {
  polygons_.clear();
  if (model_.tiles[0] == nullptr) return;  // not prepared: nothing to draw from
  TransformVertices(viewMatrix);
  for (int quad = 0; quad < CubeQuadCount; ++quad) {
    Polygon polygon;
    const size_t table = polygons_.size() * static_cast<size_t>(tableRows_);
    if (BuildPolygon(quad, viewport, frameNumber, polygon) && WalkPolygon(polygon, viewport, table))
      polygons_.push_back(polygon);
  }
}

void CubeScene::Fill(const Viewport& viewport, int rowBegin, int rowEnd, Pixel16* target,
                     bool evenColumnsOnOddRows) const {
  for (const Polygon& polygon : polygons_)
    FillRows(polygon, viewport, rowBegin, rowEnd, target, evenColumnsOnOddRows);
  const ptrdiff_t rowPixels = viewport.rowBytes / 2;
  for (int y = rowBegin; y < rowEnd; ++y)
    FillHoles(y, static_cast<int>(viewport.width), target + (y - rowBegin) * rowPixels);
}
