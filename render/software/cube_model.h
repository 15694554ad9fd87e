#pragma once
// The cube around the viewer that a panorama is drawn on: half-size 255, z up, 26 vertices
// (corners, edge midpoints, face centres) and 24 quads, quad k showing tile k of the cube
// tile buffer. Corner A of a quad is its tile's first pixel, B lies along row 0, D along
// column 0.

#include <array>
#include <cstdint>

#include "render/renderer.h"

constexpr int CubeVertexCount = 26;
constexpr int CubeQuadCount = 24;

struct CubeModel {
  std::array<std::array<float, 3>, CubeVertexCount> vertices;  // world x, y, z
  std::array<std::array<uint8_t, 4>, CubeQuadCount> quads;     // vertex indices A, B, C, D
  std::array<const Pixel16*, CubeQuadCount> tiles;             // tile k of the buffer
};

// Texture coordinates of the corners A, B, C, D in 8.8 fixed-point texels (column, row):
// half a texel inside the tile's outer pixels.
constexpr float TexelInset = 128.0f, TexelFar = 65152.0f;
constexpr float CornerU[4] = {TexelInset, TexelFar, TexelFar, TexelInset};
constexpr float CornerV[4] = {TexelInset, TexelInset, TexelFar, TexelFar};

// The model over a cube tile buffer of CubeTileCount tiles.
CubeModel BuildCubeModel(const Pixel16* cubeTiles);
