// panotool image-convert: loads a sprite or cursor picture as the engine does and writes the
// 16-bit frame it becomes, so that authors see the dithering and the alpha plane.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "data/stream.h"
#include "render/image_frames.h"
#include "render/pixel_convert.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/engine_pictures.h"
#include "tools/imageio/image_io.h"

namespace {

constexpr const char* Program = "panotool image-convert";

// The frame as 8-bit RGB, expanded as the engine's own screen captures expand RGB565.
imageio::RgbImage ExpandFrame(const Image& image, int bits) {
  imageio::RgbImage rgb = imageio::makeImage(image.width, image.height, 3);
  const Pixel16* pixels = image.frames[0].pixels.get();
  // The two pixel formats take different paths: RGB555 is expanded pixel by pixel straight into
  // RGB order, while RGB565 goes through the engine's converter and needs its channels put in
  // order afterwards.
  if (bits == 15) {
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i)
      panotool::Rgb555ToRgb(pixels[i], rgb.pixels.data() + i * 3);
    return rgb;
  }
  // The last argument is the length of a row in bytes, three a pixel with no padding, as the swap
  // below and the image's packed pixels expect.
  Pixel16ToRgb24(pixels, rgb.pixels.data(), image.width, image.height, image.width * 3);
  // The converter leaves blue first, so the outer two bytes of each pixel trade places. Without
  // this, red and blue would be exchanged in the PNG.
  for (size_t i = 0; i < rgb.pixels.size(); i += 3) std::swap(rgb.pixels[i], rgb.pixels[i + 2]);
  return rgb;
}

// If the file cannot be opened the stream is already in a failed state, the write does nothing and
// the result is false.
bool WriteBytes(const std::string& path, const void* bytes, size_t count) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  return static_cast<bool>(out);
}

// Pixel16 words little-endian, rows top first.
bool WriteRawFrame(const std::string& path, const Image& image) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    const Pixel16 p = image.frames[0].pixels[i];
    // Splitting by value gives the same file on any host: 0xF81F is stored as 1F F8.
    bytes[i * 2] = static_cast<uint8_t>(p & 0xFF);
    bytes[i * 2 + 1] = static_cast<uint8_t>(p >> 8);
  }
  return WriteBytes(path, bytes.data(), bytes.size());
}

// Returns 2 for a bad command line, including an output name with an unknown ending, and 1 when a
// file cannot be loaded or written.
int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Loads a TGA picture (true colour of 16, 24 or 32 bits, colour-mapped or greyscale, "
      "uncompressed or run-length compressed, either row order) as the engine loads sprites "
      "and cursors, and writes the 16-bit frame it becomes: OUT.png as 8-bit RGB, OUT.raw as "
      "little-endian 16-bit words, rows top first, or OUT.bmp or OUT.tga written by the "
      "engine's own picture writer (16-bit, or 24-bit with --depth 24). When the picture has "
      "an alpha plane it is written to OUT.alpha, one byte a pixel.",
      Program};
  std::string in, out;
  int bits = 16, depth = 16;
  app.add_option("IN", in, "TGA picture to load")->required();
  app.add_option("OUT", out, "File to write, ending in .png, .raw, .bmp or .tga")->required();
  app.add_option("--bits", bits, "15 for RGB555 frames, 16 for RGB565 (default)")
      ->check(CLI::IsMember({15, 16}));
  app.add_option("--depth", depth, "Bits per pixel of a .bmp or .tga file: 16 (default) or 24")
      ->check(CLI::IsMember({16, 24}));
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  // The ending of OUT picks the writer. It is checked before the picture is loaded, so a wrong
  // ending is reported without touching any file.
  const bool raw = imageio::hasExtension(out, ".raw");
  const bool enginePicture = panotool::isEnginePicture(out);
  if (!raw && !enginePicture && !imageio::hasExtension(out, ".png")) {
    std::cerr << Program << ": " << out << ": the output must end in .png, .raw, .bmp or .tga\n\n"
              << app.help();
    return 2;
  }

  Image image;
  auto stream = createFileStream(in.c_str());
  // Printed as it stands when the loader fails without setting a reason of its own.
  std::string failure = "cannot be read";
  if (!frames::LoadImageFrame(&image, 0, stream.get(), bits, &failure)) {
    std::cerr << Program << ": " << in << ": " << failure << "\n";
    return 1;
  }
  // Both are asked for because the plane is written as one byte a pixel and read through the
  // pointer.
  const bool hasAlpha = image.alphaBits == 8 && image.frames[0].alpha;
  std::string error;
  bool written;
  if (raw) {
    written = WriteRawFrame(out, image);
  } else if (enginePicture) {
    // This writer returns its error as text, empty on success, whereas writePng returns a bool and
    // fills `error`.
    error = panotool::writeEnginePicture(out, image.frames[0].pixels.get(), image.width,
                                         image.height, bits, depth);
    written = error.empty();
  } else {
    written = imageio::writePng(out, ExpandFrame(image, bits), error);
  }
  if (!written) {
    // WriteRawFrame gives no reason, so an empty `error` gets a general message with the file's
    // name.
    std::cerr << Program << ": " << (error.empty() ? out + ": cannot be written" : error) << "\n";
    return 1;
  }
  // Added to the whole name, ending included: key.png gets key.png.alpha. The picture is written
  // by then, so it stays on disk if the alpha file fails.
  const std::string alphaPath = out + ".alpha";
  if (hasAlpha && !WriteBytes(alphaPath, image.frames[0].alpha.get(),
                              static_cast<size_t>(image.width) * image.height)) {
    std::cerr << Program << ": " << alphaPath << ": cannot be written\n";
    return 1;
  }
  std::cout << in << ": " << image.width << " x " << image.height << " -> " << out << " ("
            << (bits == 15 ? "RGB555" : "RGB565") << ")";
  if (hasAlpha) std::cout << ", alpha plane -> " << alphaPath;
  std::cout << "\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("image-convert", "show the 16-bit frame and alpha plane a TGA picture becomes",
                 run);
