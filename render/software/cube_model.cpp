#include "render/software/cube_model.h"

namespace {

// Vertex coordinates: the nine points of the front plane (y = +255), of the back plane
// (y = -255), then the eight of the middle plane (y = 0).
constexpr int16_t VertexTable[CubeVertexCount][3] = {
    {-255, 255, 255},  {0, 255, 255},     {255, 255, 255},    {-255, 255, 0},   {0, 255, 0},
    {255, 255, 0},     {-255, 255, -255}, {0, 255, -255},     {255, 255, -255}, {255, -255, 255},
    {0, -255, 255},    {-255, -255, 255}, {255, -255, 0},     {0, -255, 0},     {-255, -255, 0},
    {255, -255, -255}, {0, -255, -255},   {-255, -255, -255}, {-255, 0, 255},   {0, 0, 255},
    {255, 0, 255},     {-255, 0, 0},      {255, 0, 0},        {-255, 0, -255},  {0, 0, -255},
    {255, 0, -255},
};

// Quads per face, in tile order top-left, top-right, bottom-right, bottom-left of the face
// picture: front, right, left, back, up, down.
constexpr uint8_t QuadTable[CubeQuadCount][4] = {
    {0, 1, 4, 3},     {1, 2, 5, 4},     {4, 5, 8, 7},     {3, 4, 7, 6},      // front
    {2, 20, 22, 5},   {20, 9, 12, 22},  {22, 12, 15, 25}, {5, 22, 25, 8},    // right
    {11, 18, 21, 14}, {18, 0, 3, 21},   {21, 3, 6, 23},   {14, 21, 23, 17},  // left
    {9, 10, 13, 12},  {10, 11, 14, 13}, {13, 14, 17, 16}, {12, 13, 16, 15},  // back
    {11, 10, 19, 18}, {10, 9, 20, 19},  {19, 20, 2, 1},   {18, 19, 1, 0},    // up
    {6, 7, 24, 23},   {7, 8, 25, 24},   {24, 25, 15, 16}, {23, 24, 16, 17},  // down
};

}  // namespace

CubeModel BuildCubeModel(const Pixel16* cubeTiles) {
  CubeModel model{};
  for (int v = 0; v < CubeVertexCount; ++v)
    for (int axis = 0; axis < 3; ++axis) model.vertices[v][axis] = VertexTable[v][axis];
  for (int q = 0; q < CubeQuadCount; ++q) {
    for (int corner = 0; corner < 4; ++corner) model.quads[q][corner] = QuadTable[q][corner];
    model.tiles[q] = cubeTiles + q * CubeTilePixels;
  }
  return model;
}
