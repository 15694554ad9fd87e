// panotool warp-decode: the scene buffer as the engine's loader leaves it for a warp file, or
// as it shows after some frames of one of the file's animation blocks.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <utility>
#include <vector>

#include "data/stream.h"
#include "media/animation_block.h"
#include "media/warp_file.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/engine_pictures.h"
#include "tools/imageio/image_io.h"
#include "tools/warp_files.h"
#include "tools/warp_report.h"

namespace {

using media::DctLayout;

// Decodes a warp file's image into a plain pixel buffer and writes that buffer out. Run tries the
// cube reader and then the flat one, and the one that succeeds fixes the layout, and with it the
// buffer and the dimensions used from there on. PlayBlock can then advance an animation block on
// top of the decoded image, so it must run after the decoding and before the writing. The
// extension of the output name picks the raw, engine or PNG writer.
int Fail(const std::string& message) {
  std::cerr << "panotool warp-decode: " << message << "\n";
  return 1;
}

// Writes the low byte of each pixel first on any machine and no header, so a reader has to know
// the dimensions. The final flush makes the returned value cover late write errors as well as a
// failed open.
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

// The names of the file's animation blocks, for messages.
std::string BlockNames(Stream& stream) {
  // Asked with a null pointer, the function only counts, which gives the size of the array for the
  // second call to fill. A negative result is clamped to 0, because converted to size_t it would
  // become an enormous size.
  std::vector<media::AnimBlockName> names(
      static_cast<size_t>(std::max(0, media::CountAnimationBlocks(stream, nullptr))));
  // The list is cut to what the second call reports, so no unfilled names are left at the end.
  names.resize(static_cast<size_t>(std::max(0, media::CountAnimationBlocks(stream, names.data()))));
  std::string list;
  for (media::AnimBlockName& name : names) {
    // The name is a fixed-size array that may be full; forcing a 0 into its last place keeps the
    // conversion to a string within it.
    name.back() = 0;
    list += (list.empty() ? "" : ", ") + std::string(name.data());
  }
  return list.empty() ? "none" : list;
}

// Plays `calls` frames of the block into the scene buffer, as the engine would; a block that
// ends before stops there (reported on stderr).
bool PlayBlock(Stream& stream, const std::string& in, const std::string& block, int calls,
               std::vector<uint16_t>& pixels, int pitch, int bits) {
  // The position carries the progress through the block from one call to the next, so a single
  // object serves the whole loop.
  media::AnimPlayPosition position;
  if (!media::OpenAnimationBlock(stream, block.c_str(), position)) {
    std::cerr << "panotool warp-decode: " << in << ": no animation block named '" << block
              << "' (blocks: " << BlockNames(stream) << ")\n";
    return false;
  }
  // With calls at 0 the loop does not run and the still image is kept, though the block must exist
  // all the same.
  for (int call = 1; call <= calls; ++call) {
    // Frames are decoded into the buffer that already holds the image, so each step builds on what
    // the earlier ones left there.
    if (!media::DecodeNextAnimationFrame(stream, position, pixels.data(), pixels.size(), pitch,
                                         bits)) {
      if (call < calls)
        std::cerr << "warp-decode: block '" << block << "' ended at call " << call
                  << "; the image is its last frame\n";
      break;
    }
  }
  // A block that ends early is still a success, and the picture is written with what was reached.
  return true;
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "Decodes the image of a warp file as the engine loads it and writes the scene buffer: "
      "256 x 6144 for a cube panorama (24 tiles of 256 x 256), 640 x 480 for a flat picture. "
      "OUT is .png, .raw (little-endian 16-bit pixels, no header), or .bmp or .tga written by "
      "the engine's own picture writer (16-bit, or 24-bit with --depth 24). Prints cube or "
      "flat. A damaged picture is written as far as it decodes, and the exit status is 3. "
      "With --anim, the image after --calls frame steps of that animation block.",
      "panotool warp-decode"};
  std::string in, out;
  int bits = 16, depth = 16;
  app.add_option("IN", in, "The warp file (.vr)")->required();
  app.add_option("OUT", out, "The picture to write (.png, .raw, .bmp or .tga)")->required();
  // bits is the pixel format of the decoded buffer and depth that of a .bmp or .tga file; they are
  // independent of each other.
  app.add_option("--bits", bits, "Pixel depth of the scene buffer: 16 (5-6-5) or 15 (5-5-5)")
      ->check(CLI::IsMember({15, 16}));
  app.add_option("--depth", depth, "Bits per pixel of a .bmp or .tga file: 16 (default) or 24")
      ->check(CLI::IsMember({16, 24}));
  std::string block;
  int calls = 1;
  auto* anim = app.add_option("--anim", block, "An animation block of the file to play");
  // Because of needs, giving --calls without --anim is an error in the arguments.
  app.add_option("--calls", calls, "Frame steps of the block to play (default 1)")
      ->check(CLI::NonNegativeNumber)
      ->needs(anim);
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
  // Both buffers are made beforehand, since the kind of image is known only once a reader
  // succeeds. For a cube that is 256 * 6144 = 1572864 pixels. They start at 0, so places a damaged
  // picture never reaches have a defined value.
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
  // This is a reference and not a copy, so playing a block changes the same pixels that are
  // written below.
  std::vector<uint16_t>& pixels = layout == DctLayout::Cube ? cube : picture;
  const int width = media::LayoutWidth(layout), height = media::LayoutHeight(layout);
  // PlayBlock has already explained its failure, so the status is returned without Fail, before
  // any output is made. The width doubles as the pitch because the rows are packed.
  if (!block.empty() && !PlayBlock(stream, in, block, calls, pixels, width, bits)) return 1;
  std::string error;
  if (raw) {
    if (!WriteRaw(out, pixels)) return Fail(out + ": cannot write");
  } else if (enginePicture) {
    error = panotool::writeEnginePicture(out, pixels.data(), width, height, bits, depth);
    if (!error.empty()) return Fail(error);
  } else if (!imageio::writePng(out, panotool::ExpandPixels(pixels, width, height, bits), error)) {
    return Fail(error);
  }
  // The kind is printed only after the picture was written, so a failed run prints none.
  std::cout << (layout == DctLayout::Cube ? "cube" : "flat") << "\n";
  // The report dates from decoding the image; playing a block does not add to it.
  return panotool::damagedPictureStatus(in, report);
}

}  // namespace

PANOTOOL_COMMAND("warp-decode", "decode a warp file's image as the engine loads it", Run);
