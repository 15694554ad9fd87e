#pragma once
// Test pictures: TGA files made by ImageMagick at test time from a known RGB picture, and
// TGA bytes built by hand for what ImageMagick does not write (16 bits, damaged headers).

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

// An 18-byte TGA header followed by idLength bytes of identification and `pixels`.
std::vector<uint8_t> HandMadeTga(int width, int height, int bits, bool topFirst,
                                 const std::vector<uint8_t>& pixels, int idLength = 0);

}  // namespace pictures_test
