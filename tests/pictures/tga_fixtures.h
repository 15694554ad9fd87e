#pragma once
// Test pictures: TGA files made by ImageMagick and PIL at test time from a known RGB picture,
// and TGA bytes built by hand for what they do not write (16 bits, damaged headers).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pictures_test {

// A picture of 8-bit pixels, rows top first, 4 bytes a pixel (red, green, blue, alpha).
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int x, int y) const { return rgba.data() + (y * width + x) * 4; }
};

// A fresh directory under the test binary directory, emptied first.
std::filesystem::path ScratchDirectory(const std::string& name);

// Writes picture with ImageMagick as a TGA at path; extraArguments go before the output
// name (e.g. "-orient TopLeft", "-set comment hello"). With alpha the file has 32 bits,
// otherwise 24. False when convert fails.
bool ConvertToTga(const RgbaPicture& picture, bool alpha, const std::string& extraArguments,
                  const std::filesystem::path& path);

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// The header of a hand-made TGA: image type, size, depth, row order, identification field
// and colour map.
struct TgaLayout {
  int type = 2;
  int width = 0;
  int height = 0;
  int bits = 24;
  bool topFirst = true;
  int idLength = 0;
  bool hasMap = false;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
};

// The 18-byte header of layout followed by idLength bytes of identification, the colour map
// bytes and the pixel bytes, as given.
std::vector<uint8_t> HandMadeTga(const TgaLayout& layout, const std::vector<uint8_t>& map,
                                 const std::vector<uint8_t>& pixels);

// An uncompressed true-colour TGA of `pixels` with idLength bytes of identification.
std::vector<uint8_t> HandMadeTga(int width, int height, int bits, bool topFirst,
                                 const std::vector<uint8_t>& pixels, int idLength = 0);

// True when `program` is found on PATH.
bool HaveProgram(const std::string& program);

// True when Debian's Python has PIL.
bool HavePil();

// Writes picture with PIL through /usr/bin/python3 as a TGA at path: `convert` is a Python
// expression turning the RGBA image `im` into what is saved (e.g. "im.convert('L')") and
// `options` the keyword arguments of save (e.g. "compression='tga_rle', orientation=1").
// False when Python fails.
bool PilToTga(const RgbaPicture& picture, const std::string& convert, const std::string& options,
              const std::filesystem::path& path);

}  // namespace pictures_test
