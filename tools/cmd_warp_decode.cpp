// panotool warp-decode: the scene buffer as the engine's loader leaves it for a warp file.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

#include "data/stream.h"
#include "media/warp_file.h"
#include "render/pixel_convert.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/engine_pictures.h"
#include "tools/imageio/image_io.h"
#include "tools/warp_report.h"

namespace {

using media::DctLayout;

int Fail(const std::string& message) {
  std::cerr << "panotool warp-decode: " << message << "\n";
  return 1;
}

// 16-bit pixels widened to 8 bits a channel, each channel's top bits repeated into its low
// bits so that full intensity stays 255: the renderer's conversion for 5-6-5, the same rule
// for 5-5-5, which it does not take.
imageio::RgbImage ExpandPixels(const std::vector<uint16_t>& pixels, int width, int height,
                               int bits) {
  imageio::RgbImage image = imageio::makeImage(width, height, 3);
  if (bits != 15) {
    Pixel16ToRgb24(pixels.data(), image.pixels.data(), width, height, width * 3);
    for (size_t i = 0; i < image.pixels.size(); i += 3)
      std::swap(image.pixels[i], image.pixels[i + 2]);  // blue, green, red to R, G, B
    return image;
  }
  for (size_t i = 0; i < pixels.size(); ++i)
    panotool::Rgb555ToRgb(pixels[i], image.pixels.data() + i * 3);
  return image;
}

bool WriteRaw(const std::string& path, const std::vector<uint16_t>& pixels) {
  std::vector<uint8_t> bytes;
  bytes.reserve(pixels.size() * 2);
  for (uint16_t p : pixels) {
    bytes.push_back(static_cast<uint8_t>(p & 0xFF));
    bytes.push_back(static_cast<uint8_t>(p >> 8));
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Decodes the image of a warp file as the engine loads it and writes the scene buffer: "
      "256 x 6144 for a cube panorama (24 tiles of 256 x 256), 640 x 480 for a flat picture. "
      "OUT is .png, .raw (little-endian 16-bit pixels, no header), or .bmp or .tga written by "
      "the engine's own picture writer (16-bit, or 24-bit with --depth 24). Prints cube or "
      "flat. A damaged picture is written as far as it decodes, and the exit status is 3.",
      "panotool warp-decode"};
  std::string in, out;
  int bits = 16, depth = 16;
  app.add_option("IN", in, "The warp file (.vr)")->required();
  app.add_option("OUT", out, "The picture to write (.png, .raw, .bmp or .tga)")->required();
  app.add_option("--bits", bits, "Pixel depth of the scene buffer: 16 (5-6-5) or 15 (5-5-5)")
      ->check(CLI::IsMember({15, 16}));
  app.add_option("--depth", depth, "Bits per pixel of a .bmp or .tga file: 16 (default) or 24")
      ->check(CLI::IsMember({16, 24}));
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  const bool raw = imageio::hasExtension(out, ".raw");
  const bool enginePicture = panotool::isEnginePicture(out);
  if (!raw && !enginePicture && !imageio::hasExtension(out, ".png")) {
    std::cerr << "panotool warp-decode: " << out << ": OUT must end in .png, .raw, .bmp or .tga\n";
    return 2;
  }

  const media::MessageBoxCallback messageBox = [](const std::string& text,
                                                  const std::string& caption) {
    std::cerr << caption << ": " << text << "\n";
  };
  FileStream stream(in);
  std::vector<uint16_t> cube(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight, 0);
  std::vector<uint16_t> picture(static_cast<size_t>(media::kPictureWidth) * media::kPictureHeight,
                                0);
  DctLayout layout;
  media::WarpImageReport report;
  if (media::ReadCubeWarpImage(stream, cube.data(), bits, messageBox, &report)) {
    layout = DctLayout::Cube;
  } else if (media::ReadPictureWarpImage(stream, picture.data(), bits, messageBox, &report)) {
    layout = DctLayout::Picture;
  } else {
    return Fail(in +
                ": cannot be read as a warp file with an image (no HEAD header, or no "
                "STWP or STPC chunk)");
  }
  const std::vector<uint16_t>& pixels = layout == DctLayout::Cube ? cube : picture;
  const int width = media::LayoutWidth(layout), height = media::LayoutHeight(layout);
  std::string error;
  if (raw) {
    if (!WriteRaw(out, pixels)) return Fail(out + ": cannot write");
  } else if (enginePicture) {
    error = panotool::writeEnginePicture(out, pixels.data(), width, height, bits, depth);
    if (!error.empty()) return Fail(error);
  } else if (!imageio::writePng(out, ExpandPixels(pixels, width, height, bits), error)) {
    return Fail(error);
  }
  std::cout << (layout == DctLayout::Cube ? "cube" : "flat") << "\n";
  return panotool::damagedPictureStatus(in, report);
}

}  // namespace

PANOTOOL_COMMAND("warp-decode", "decode a warp file's image as the engine loads it", Run);
