#pragma once
// Picture files for panotool: PNG (through libpng) and TGA (read as the player reads it,
// written uncompressed), read into and written from 8-bit RGB or RGBA pixels. Nothing
// throws; failures come back as false with a message that names the file and what is wrong.

#include <cstdint>
#include <string>
#include <vector>

namespace imageio {

// 8-bit pixels, rows top to bottom, each row directly after the previous one;
// channels is 3 (R, G, B) or 4 (R, G, B, A).
struct RgbImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<uint8_t> pixels;  // width * height * channels bytes

  uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width * channels; }
  const uint8_t* row(int y) const {
    return pixels.data() + static_cast<size_t>(y) * width * channels;
  }
};

// A new image of the given size with every byte 0.
RgbImage makeImage(int width, int height, int channels);

// Reads a PNG (any bit depth or colour type, converted to 8-bit RGB or RGBA, RGBA when the
// file has alpha) or a TGA of any kind the player reads (and 15-bit true colour), recognised
// by content. False with `error` set when the file cannot be read or decoded.
bool readImage(const std::string& path, RgbImage& image, std::string& error);

// Writes PNG or TGA chosen by the extension of `path` (".png" or ".tga", any case).
// False with `error` set when the extension is neither or the file cannot be written.
bool writeImage(const std::string& path, const RgbImage& image, std::string& error);

// How hard the PNG writer compresses: Small for files people keep, Fast for runs of many
// frames.
enum class PngCompression { Small, Fast };

// Writes a PNG / an uncompressed TGA (24-bit, or 32-bit with alpha) whatever the extension.
bool writePng(const std::string& path, const RgbImage& image, std::string& error,
              PngCompression compression = PngCompression::Small);
bool writeTga(const std::string& path, const RgbImage& image, std::string& error);

// True when the lower-case extension of `path` equals `extension` (e.g. ".png").
bool hasExtension(const std::string& path, const std::string& extension);

}  // namespace imageio
