/*
 * Produces TGA test data in two ways: by running ImageMagick or PIL on raw pixels, or by
 * assembling header, colour map and pixel bytes in memory. The tool routes write the raw pixels
 * next to the output file, start the tool through the shell and judge success by its exit status;
 * the result is then loaded with ReadFile. The in-memory route returns its bytes directly.
 * HaveProgram and HavePil let a test find out beforehand whether a tool can be run.
 */
#include "tests/pictures/tga_fixtures.h"

#include <cstdlib>
#include <fstream>

namespace pictures_test {

std::filesystem::path ScratchDirectory(const std::string& name) {
  const auto dir = std::filesystem::path(PANOPLAY_BINARY_DIR) / "pictures-scratch" / name;
  // Each call wipes what an earlier call with the same name left, so files from an old run cannot
  // pass for new ones.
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
    // The inner scope closes the stream, and so flushes it, before convert opens the file.
    std::ofstream out(source, std::ios::binary);
    for (int row = 0; row < picture.height; ++row) {
      // For a bottom-first file of height 11, file row 0 takes picture row 10.
      const int y = topFirst ? row : picture.height - 1 - row;
      out.write(reinterpret_cast<const char*>(picture.at(0, y)), picture.width * 4);
    }
  }
  // Raw RGBA has no header, so the size and depth must be given before the input name. The tga:
  // prefix fixes the output format whatever the file is called.
  const std::string command = "convert -size " + std::to_string(picture.width) + "x" +
                              std::to_string(picture.height) + " -depth 8 rgba:'" + source + "' " +
                              (alpha ? "" : "-alpha off ") + extraArguments +
                              " 'tga:" + path.string() + "'";
  return std::system(command.c_str()) == 0;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error, so callers check the size
  // before indexing.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> HandMadeTga(const TgaLayout& layout, const std::vector<uint8_t>& map,
                                 const std::vector<uint8_t>& pixels) {
  // Two-byte header fields are stored low byte first: 300 becomes 0x2C, 0x01.
  const auto low = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto high = [](int v) { return static_cast<uint8_t>(v >> 8 & 0xFF); };
  std::vector<uint8_t> bytes(18, 0);
  bytes[0] = low(layout.idLength);
  bytes[1] = layout.hasMap ? 1 : 0;
  bytes[2] = low(layout.type);
  bytes[3] = low(layout.mapFirst), bytes[4] = high(layout.mapFirst);
  bytes[5] = low(layout.mapLength), bytes[6] = high(layout.mapLength);
  bytes[7] = low(layout.mapEntryBits);
  bytes[12] = low(layout.width), bytes[13] = high(layout.width);
  bytes[14] = low(layout.height), bytes[15] = high(layout.height);
  bytes[16] = low(layout.bits);
  bytes[17] = layout.topFirst ? 0x20 : 0x00;
  // The header keeps idLength in one byte while this loop appends the full count, so the two agree
  // for 0 to 255.
  for (int i = 0; i < layout.idLength; ++i) bytes.push_back(static_cast<uint8_t>('A' + i % 26));
  bytes.insert(bytes.end(), map.begin(), map.end());
  // The lengths are not compared with the header, which lets tests build files that end too early.
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

std::vector<uint8_t> HandMadeTga(int width, int height, int bits, bool topFirst,
                                 const std::vector<uint8_t>& pixels, int idLength) {
  TgaLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = bits;
  layout.topFirst = topFirst;
  layout.idLength = idLength;
  return HandMadeTga(layout, {}, pixels);
}

bool HaveProgram(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool HavePil() {
  return std::system("/usr/bin/python3 -c 'import PIL.TgaImagePlugin' >/dev/null 2>&1") == 0;
}

bool PilToTga(const RgbaPicture& picture, const std::string& convert, const std::string& options,
              const std::filesystem::path& path) {
  const auto source = path.string() + ".rgba";
  // The temporary stream is destroyed at the end of the statement, so the pixels are on disk
  // before Python starts. The script below is written the same way.
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.rgba.data()),
             static_cast<std::streamsize>(picture.rgba.size()));
  const auto script = path.string() + ".py";
  // Both strings are pasted in as Python source. Empty options leave a trailing comma in the call
  // to save, which Python accepts.
  std::ofstream(script) << "import sys\n"
                        << "from PIL import Image\n"
                        << "im = Image.frombytes('RGBA', (" << picture.width << ", "
                        << picture.height << "), open(sys.argv[1], 'rb').read())\n"
                        << "(" << convert << ").save(sys.argv[2], format='TGA', " << options
                        << ")\n";
  const std::string command =
      "/usr/bin/python3 '" + script + "' '" + source + "' '" + path.string() + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace pictures_test
