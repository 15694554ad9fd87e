#pragma once
// Draws the cube panorama into a 16-bit buffer: transforms the cube's vertices once per
// frame, rejects quads by clip codes, clips the rest against the near plane and the screen
// edges, walks their edges in 16.16 fixed point and fills scanlines with perspective-correct
// 32-pixel spans (one exact texture position per 32 pixels, 8.8 fixed point in between).

#include <cstdint>
#include <memory>
#include <vector>

#include "render/renderer.h"
#include "render/software/cube_model.h"

// Clip code bits of a camera-space point (or, after projection, a screen point).
enum ClipBit : uint8_t {
  ClipNear = 1,    // z' >= 1
  ClipLeft = 2,    // x' >= -z'   (x >= left)
  ClipRight = 4,   // x' <= z'    (x <= right)
  ClipTop = 8,     // y' <= z'    (y >= top)
  ClipBottom = 16  // y' >= -z'   (y <= bottom)
};
constexpr uint8_t ClipAll = 31;

// A vertex ready for filling: screen position and the perspective-divided values.
struct ScreenVertex {
  float x, y;
  float iz, uz, vz;  // 1/z', u/z', v/z'
};

// One side of one scanline.
struct ScanlineEdge {
  int32_t x;
  float iz, uz, vz;
};

// One run of pixels of one scanline.
struct SpanJob {
  int32_t x, count;
  float iz, uz, vz;           // at the first pixel
  float diz, duz, dvz;        // per pixel
  float diz32, duz32, dvz32;  // per 32 pixels
  const Pixel16* tile;
};

// Draws the pixels of one span into row (row + span.x is the first pixel written).
void DrawSpan(Pixel16* row, const SpanJob& span);
// The same texels, written only at even columns (row must start on a 4-byte boundary).
void DrawSpanEvenColumns(Pixel16* row, const SpanJob& span);

class CubeScene {
 public:
  // A clipped quad has at most 9 vertices; the spare room keeps rounding noise harmless.
  static constexpr int PolygonCapacity = 16;

  // Builds the model over the cube tile buffer (borrowed).
  void Prepare(const Pixel16* cubeTiles);
  // Sizes the scanline tables for buffers of up to rows rows.
  void ResizeScanlines(int rows);
  void ReleaseScanlines();
  // Draws the cube through viewMatrix in two steps, so that a frame can be drawn in bands:
  // Build transforms, clips and walks the visible quads for a buffer of viewport.width x
  // viewport.height pixels (frameNumber must differ from the previous call's); Fill then
  // draws rows rowBegin .. rowEnd - 1 into target, whose first row is rowBegin, with rows
  // viewport.rowBytes apart. Fill does not change the scene, so several bands can be filled
  // at the same time. With evenColumnsOnOddRows odd rows get only their even columns (what
  // the down-filter of the double-size pass reads of them). Every pixel of the rows is
  // written, also where no quad covers it, so the result never depends on what target held.
  void Build(const float viewMatrix[4][3], const Viewport& viewport, uint32_t frameNumber);
  void Fill(const Viewport& viewport, int rowBegin, int rowEnd, Pixel16* target,
            bool evenColumnsOnOddRows) const;

 private:
  struct CachedVertex {
    float x, y, z;  // camera space
    uint8_t code;
    uint32_t frame;  // frame of the screen values below
    float sx, sy, iz;
  };
  struct Polygon {
    int count;
    ScreenVertex vertices[PolygonCapacity];
    const Pixel16* tile;
    size_t table;          // its scanline entries start here, indexed by row
    int firstRow, endRow;  // rows it covers inside the buffer
  };

  void TransformVertices(const float viewMatrix[4][3]);
  const CachedVertex& ProjectedVertex(int index, const Viewport& viewport, uint32_t frameNumber);
  bool BuildPolygon(int quad, const Viewport& viewport, uint32_t frameNumber, Polygon& polygon);
  // Walks the polygon's edges into its scanline entries at table; false when the polygon
  // does not lie on the screen.
  bool WalkPolygon(Polygon& polygon, const Viewport& viewport, size_t table);
  void WalkEdge(const ScreenVertex& a, const ScreenVertex& b, int iyA, int iyB,
                ScanlineEdge* table);
  void FillRows(const Polygon& polygon, const Viewport& viewport, int rowBegin, int rowEnd,
                Pixel16* target, bool evenColumnsOnOddRows) const;
  // Writes the pixels of row y (at row) that no polygon covers; see the definition.
  void FillHoles(int y, int width, Pixel16* row) const;

  CubeModel model_{};
  CachedVertex cache_[CubeVertexCount]{};
  std::vector<Polygon> polygons_;
  std::vector<ScanlineEdge> left_, right_;  // per polygon, one entry per scanline
  int tableRows_ = 0;
};
