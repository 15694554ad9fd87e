#include "tests/pictures/tga_fixtures.h"

#include <cstdlib>
#include <fstream>

namespace pictures_test {

std::filesystem::path ScratchDirectory(const std::string& name) {
  const auto dir = std::filesystem::path(PANOPLAY_BINARY_DIR) / "pictures-scratch" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

bool ConvertToTga(const RgbaPicture& picture, bool alpha, const std::string& extraArguments,
                  const std::filesystem::path& path) {
  // ImageMagick writes the rows in memory order and only sets the row-order bit from
  // -orient, so a bottom-first file is made from the flipped picture.
  const bool topFirst = extraArguments.find("TopLeft") != std::string::npos;
  const auto source = path.string() + ".rgba";
  {
    std::ofstream out(source, std::ios::binary);
    for (int row = 0; row < picture.height; ++row) {
      const int y = topFirst ? row : picture.height - 1 - row;
      out.write(reinterpret_cast<const char*>(picture.at(0, y)), picture.width * 4);
    }
  }
  const std::string command = "convert -size " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height) + " -depth 8 rgba:'" + source + "' " +
                              (alpha ? "" : "-alpha off ") + extraArguments +
                              " 'tga:" + path.string() + "'";
  return std::system(command.c_str()) == 0;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> HandMadeTga(int width, int height, int bits, bool topFirst,
                                 const std::vector<uint8_t>& pixels, int idLength) {
  std::vector<uint8_t> bytes(18, 0);
  bytes[0] = static_cast<uint8_t>(idLength);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<uint8_t>(width), bytes[13] = static_cast<uint8_t>(width >> 8);
  bytes[14] = static_cast<uint8_t>(height), bytes[15] = static_cast<uint8_t>(height >> 8);
  bytes[16] = static_cast<uint8_t>(bits);
  bytes[17] = topFirst ? 0x20 : 0x00;
  for (int i = 0; i < idLength; ++i) bytes.push_back(static_cast<uint8_t>('A' + i % 26));
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

}  // namespace pictures_test
