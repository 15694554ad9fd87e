#pragma once
// The cube panorama's faces and the cube image: six 512 x 512 face pictures in the order
// front, right, left, back, up, down, each cut into four 256 x 256 tiles (top-left,
// top-right, bottom-right, bottom-left) stacked into one 256 x 6144 picture, tile k at rows
// 256k ... 256k + 255. World axes: z up; front faces +y, right +x.

#include <cstdint>

namespace media {

constexpr int kFaceSize = 512, kFaceCount = 6, kTileSize = 256;

// The world direction (not normalised) through the face picture's point (column, row),
// both in pixels from the face's top-left corner (0 ... 512).
void FaceDirection(int face, double column, double row, double direction[3]);

// Copies a 512 x 512 RGB face picture into its four tiles of the 256 x 6144 RGB cube image.
void PlaceFace(const uint8_t* faceRgb, int face, uint8_t* cubeRgb);

// Resamples a 2:1 equirectangular panorama (`channels` bytes a pixel, the first three
// R, G, B; the centre column looks along yaw 0, yaw grows to the right, the top row looks
// straight up) into one 512 x 512 RGB face: bilinear samples, several per face pixel when
// the panorama is finer than the face.
void RenderEquirectFace(const uint8_t* panorama, int width, int height, int channels, int face,
                        uint8_t* faceRgb);

}  // namespace media
