#pragma once
// TGA pictures held in memory, decoded to the two forms picture frames are stored from:
// 16-bit pixel words taken unchanged, or 4 bytes a pixel (blue, green, red, alpha).
// Read: true colour (image types 2 and 10: 16, 24, 32 bits), colour-mapped (types 1 and 9:
// 8 or 16-bit indexes into a map of 15, 16, 24 or 32-bit entries) and greyscale (types 3
// and 11: 8 bits, or 16 bits of grey and alpha), uncompressed or run-length compressed, in
// either row order, after any identification field and colour map. Columns are always taken
// left to right.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace frames {

constexpr int TgaHeaderSize = 18;

// The fields of the 18-byte header that decoding uses.
struct TgaHeader {
  int idLength = 0;
  int colourMapType = 0;  // 1 when a colour map follows the identification field
  int imageType = 0;
  int mapFirst = 0;  // index of the map's first entry
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 0;
  int height = 0;
  int bits = 0;  // bits a stored pixel
  bool topFirst = false;
};

// What a decoded picture's pixels hold.
enum class TgaPixels {
  Words16,  // 2 bytes a pixel, a little-endian word taken unchanged from the file
  Bgr,      // 4 bytes a pixel: blue, green, red, 255
  Bgra,     // 4 bytes a pixel: blue, green, red, alpha
};

struct TgaPicture {
  int width = 0;
  int height = 0;
  TgaPixels kind = TgaPixels::Bgr;
  std::unique_ptr<uint8_t[]> pixels;  // rows top first, each directly after the previous one
};

// Decodes the first 18 bytes of a TGA file. False, with failure saying why in words that
// follow the file's name ("is a TGA of image type 32, which is not read"), for an image type
// or depth that is not read or a colour-mapped picture without a map.
bool ParseTgaHeader(const uint8_t* bytes, TgaHeader& header, std::string& failure);

// Decodes a whole TGA file of `size` bytes. False, with failure set as above, for an
// unreadable header, a file that ends before its colour map or pixels do, a run that reaches
// past the last pixel, a colour index outside the map, or when memory runs out. Never reads
// outside [bytes, bytes + size).
bool DecodeTga(const uint8_t* bytes, size_t size, TgaPicture& picture, std::string& failure);

}  // namespace frames
