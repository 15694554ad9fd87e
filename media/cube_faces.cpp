#include "media/cube_faces.h"

#include <cmath>
#include <cstring>

namespace media {

namespace {

// Where each quarter of a face goes: tile 4 * face + i holds the quarter whose top-left
// corner is (column, row) of the face picture.
constexpr int kQuarterColumn[4] = {0, 256, 256, 0};
constexpr int kQuarterRow[4] = {0, 0, 256, 256};

// Bilinear sample of the panorama at (u, v) in pixels; wraps round horizontally and
// clamps at the poles.
void SampleBilinear(const uint8_t* panorama, int width, int height, int channels, double u,
                    double v, double out[3]) {
  u -= 0.5;
  v -= 0.5;
  const double u0 = std::floor(u), v0 = std::floor(v);
  const double fu = u - u0, fv = v - v0;
  const auto wrapColumn = [width](long c) {
    return static_cast<int>(((c % width) + width) % width);
  };
  const auto clampRow = [height](long r) {
    return static_cast<int>(r < 0 ? 0 : (r >= height ? height - 1 : r));
  };
  const int c0 = wrapColumn(static_cast<long>(u0)), c1 = wrapColumn(static_cast<long>(u0) + 1);
  const int r0 = clampRow(static_cast<long>(v0)), r1 = clampRow(static_cast<long>(v0) + 1);
  const auto at = [&](int r, int c) {
    return panorama + (static_cast<size_t>(r) * width + c) * channels;
  };
  for (int i = 0; i < 3; ++i) {
    const double top = at(r0, c0)[i] * (1 - fu) + at(r0, c1)[i] * fu;
    const double bottom = at(r1, c0)[i] * (1 - fu) + at(r1, c1)[i] * fu;
    out[i] = top * (1 - fv) + bottom * fv;
  }
}

}  // namespace

void FaceDirection(int face, double column, double row, double direction[3]) {
  // s runs along the face's columns, t down its rows, both -1 ... 1.
  const double s = column / 256.0 - 1.0, t = row / 256.0 - 1.0;
  const double byFace[6][3] = {
      {s, 1, -t},    // front: columns along +x
      {1, -s, -t},   // right: columns along -y
      {-1, s, -t},   // left: columns along +y
      {-s, -1, -t},  // back: columns along -x
      {s, t, 1},     // up: rows along +y, top edge at the back
      {s, -t, -1},   // down: rows along -y, top edge at the front
  };
  for (int i = 0; i < 3; ++i) direction[i] = byFace[face][i];
}

void PlaceFace(const uint8_t* faceRgb, int face, uint8_t* cubeRgb) {
  for (int quarter = 0; quarter < 4; ++quarter) {
    uint8_t* tile = cubeRgb + static_cast<size_t>(4 * face + quarter) * kTileSize * kTileSize * 3;
    for (int row = 0; row < kTileSize; ++row) {
      const uint8_t* source =
          faceRgb +
          (static_cast<size_t>(kQuarterRow[quarter] + row) * kFaceSize + kQuarterColumn[quarter]) *
              3;
      std::memcpy(tile + static_cast<size_t>(row) * kTileSize * 3, source, kTileSize * 3);
    }
  }
}

void RenderEquirectFace(const uint8_t* panorama, int width, int height, int channels, int face,
                        uint8_t* faceRgb) {
  const double pi = std::acos(-1.0);
  // The face spans 90 degrees in 512 pixels; the panorama 360 degrees in `width`.
  const int samples = static_cast<int>(std::ceil(width / (4.0 * kFaceSize)));
  const int n = samples < 1 ? 1 : (samples > 4 ? 4 : samples);
  for (int row = 0; row < kFaceSize; ++row) {
    for (int column = 0; column < kFaceSize; ++column) {
      double sum[3] = {0, 0, 0};
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          double d[3];
          FaceDirection(face, column + (i + 0.5) / n, row + (j + 0.5) / n, d);
          const double yaw = std::atan2(d[0], d[1]);  // 0 along +y, pi/2 along +x
          const double pitch = std::atan2(std::hypot(d[0], d[1]), -d[2]);  // 0 down, pi up
          const double u = (yaw / (2 * pi) + 0.5) * width;
          const double v = (1.0 - pitch / pi) * height;
          double rgb[3];
          SampleBilinear(panorama, width, height, channels, u, v, rgb);
          for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
        }
      }
      uint8_t* out = faceRgb + (static_cast<size_t>(row) * kFaceSize + column) * 3;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(std::lround(sum[c] / (n * n)));
    }
  }
}

}  // namespace media
