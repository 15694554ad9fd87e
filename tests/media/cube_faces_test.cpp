// The cube's faces: their directions, their place in the tile buffer, and the resampling
// of an equirectangular panorama onto them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/cube_faces.h"

namespace {

using media::kFaceSize;

TEST(CubeFaces, DirectionsFollowTheWorldAxes) {
  struct Case {
    int face;
    double column, row;
    double x, y, z;
  };
  // Face centres look along their axis; top-left corners as seen from the centre with +z up.
  const Case cases[] = {
      {0, 256, 256, 0, 1, 0},  {1, 256, 256, 1, 0, 0}, {2, 256, 256, -1, 0, 0},
      {3, 256, 256, 0, -1, 0}, {4, 256, 256, 0, 0, 1}, {5, 256, 256, 0, 0, -1},
      {0, 0, 0, -1, 1, 1},     {1, 0, 0, 1, 1, 1},     {2, 0, 0, -1, -1, 1},
      {3, 0, 0, 1, -1, 1},     {4, 0, 0, -1, -1, 1},   {5, 0, 0, -1, 1, -1},
      {0, 512, 512, 1, 1, -1},  // front's bottom-right corner meets right and down
  };
  for (const Case& c : cases) {
    double d[3];
    media::FaceDirection(c.face, c.column, c.row, d);
    EXPECT_DOUBLE_EQ(d[0], c.x) << c.face;
    EXPECT_DOUBLE_EQ(d[1], c.y) << c.face;
    EXPECT_DOUBLE_EQ(d[2], c.z) << c.face;
  }
}

TEST(CubeFaces, QuartersGoToTheirTiles) {
  // Each face pixel holds its face, quarter and position; tiles must come out as top-left,
  // top-right, bottom-right, bottom-left.
  std::vector<uint8_t> cube(static_cast<size_t>(256) * 6144 * 3);
  std::vector<uint8_t> face(static_cast<size_t>(kFaceSize) * kFaceSize * 3);
  for (int f = 0; f < 6; ++f) {
    for (int row = 0; row < kFaceSize; ++row)
      for (int column = 0; column < kFaceSize; ++column) {
        uint8_t* p = face.data() + (static_cast<size_t>(row) * kFaceSize + column) * 3;
        p[0] = static_cast<uint8_t>(f * 4 + (row >= 256 ? 2 : 0) + (column >= 256 ? 1 : 0));
        p[1] = static_cast<uint8_t>(row);
        p[2] = static_cast<uint8_t>(column);
      }
    media::PlaceFace(face.data(), f, cube.data());
  }
  const int quarterOfTile[4] = {0, 1, 3, 2};  // tile order TL, TR, BR, BL as quarter codes
  for (int tile = 0; tile < 24; ++tile)
    for (int row : {0, 255})
      for (int column : {0, 77, 255}) {
        const uint8_t* p =
            cube.data() + ((static_cast<size_t>(tile) * 256 + row) * 256 + column) * 3;
        EXPECT_EQ(p[0], (tile / 4) * 4 + quarterOfTile[tile % 4]) << tile;
        EXPECT_EQ(p[1], row);
        EXPECT_EQ(p[2], column);
      }
}

TEST(CubeFaces, EquirectangularPanoramaLandsOnTheRightFaces) {
  // A panorama coloured by direction: red rises to the right of the centre column, green
  // with height. Yaw 0 (the centre column) is the front, the right face a quarter turn to
  // the right, the top row straight up.
  const int width = 1024, height = 512;
  std::vector<uint8_t> panorama(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = panorama.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(x / 4);
      p[1] = static_cast<uint8_t>(255 - y / 2);
      p[2] = 7;
    }
  std::vector<uint8_t> face(static_cast<size_t>(kFaceSize) * kFaceSize * 3);
  const auto centre = [&face](int c) { return face[(256 * kFaceSize + 256) * 3 + c]; };
  struct Case {
    int face;
    int red, green;  // expected at the face centre, within 2
  };
  const Case cases[] = {{0, 128, 127}, {1, 192, 127}, {2, 64, 127}, {4, -1, 255}, {5, -1, 0}};
  for (const Case& c : cases) {
    media::RenderEquirectFace(panorama.data(), width, height, 3, c.face, face.data());
    if (c.red >= 0) {
      EXPECT_NEAR(centre(0), c.red, 2) << c.face;
    }
    EXPECT_NEAR(centre(1), c.green, 2) << c.face;
    EXPECT_EQ(centre(2), 7);
  }
  // The back face's centre pixel lies just left of the panorama's seam: its last and first
  // columns (red 255 and 0) are blended 18 : 82, not clamped to one of them.
  media::RenderEquirectFace(panorama.data(), width, height, 3, 3, face.data());
  EXPECT_NEAR(centre(0), 46, 2);
}

}  // namespace
