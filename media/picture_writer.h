#pragma once
// The picture writer: a 15-, 16- or 24-bit picture held in memory written to a loose file as
// an uncompressed Windows bitmap (".bmp") or Truevision TGA (".tga"), chosen by the last four
// characters of the name, any case. Both store rows bottom first (bitmap rows padded to a
// multiple of four bytes, TGA rows unpadded); 16-bit pixels are stored as 5-5-5 words (a
// 5-6-5 source loses its lowest green bit).

#include <cstdint>

namespace media {

// Source layouts: 15 and 16 are little-endian words (5-5-5, 5-6-5; rows pitchBytes apart,
// rounded down to even), 24 is blue, green, red bytes (rows pitchBytes apart).
constexpr int PictureBits555 = 15, PictureBits565 = 16, PictureBits24 = 24;
constexpr int BmpHeaderSize = 54, TgaHeaderSize = 18;

// Writes width x height pixels (rows top first) to fileName. False when the name does not
// end in ".bmp" or ".tga" (nothing is created), when bits is not 15, 16 or 24, when the size
// does not fit the format, or when the file cannot be created or fully written (a partial
// file is removed). On failure `failure`, when given, receives a short reason.
bool SavePictureFile(const char* fileName, const void* pixels, int width, int height,
                     int pitchBytes, int bits, const char** failure = nullptr);

}  // namespace media
