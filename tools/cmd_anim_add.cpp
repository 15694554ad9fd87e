// panotool anim-add: adds an animation block to a warp file, made from full pictures of the
// scene; each frame codes only the 8 x 8 squares that change.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "data/chunk.h"
#include "data/stream.h"
#include "media/animation_block.h"
#include "media/dct_encoder.h"
#include "media/dct_image.h"
#include "media/warp_file.h"
#include "media/warp_writer.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"
#include "tools/imageio/image_io.h"
#include "tools/warp_files.h"

namespace {

using media::DctLayout;
namespace fs = std::filesystem;

// How a frame's square is compared with the picture shown before it: exactly with another
// frame. The first frame is compared with the still image as the engine shows it: coded and
// decoded as the still was, a square the author left alone comes out the same but for the
// error diffusion that a changed square to its left or above passes on.
struct Likeness {
  int meanTolerance;  // of the 192 channel values
  int peakTolerance;  // of any one
};
constexpr Likeness kExact{0, 0}, kLikeTheStill{2, 24};

int Fail(const std::string& message) {
  std::cerr << "panotool anim-add: " << message << "\n";
  return 1;
}

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// The file's chunks after "HEAD", whole; false when one reaches past the end of the file.
bool SplitChunks(const std::vector<uint8_t>& file, std::vector<std::vector<uint8_t>>& chunks,
                 std::string& error) {
  if (file.size() < 8 || std::string(file.begin(), file.begin() + 4) != "HEAD") {
    error = "does not start with a HEAD header";
    return false;
  }
  for (size_t at = 8; at < file.size();) {
    if (file.size() - at < 8) {
      error = "ends inside a chunk header at offset " + std::to_string(at);
      return false;
    }
    const size_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                        static_cast<size_t>(file[at + 7]) << 24;
    if (size < 8 || size > file.size() - at) {
      error = "chunk at offset " + std::to_string(at) + " claims " + std::to_string(size) +
              " bytes, which the file does not hold";
      return false;
    }
    chunks.emplace_back(file.begin() + static_cast<long>(at),
                        file.begin() + static_cast<long>(at + size));
    at += size;
  }
  return true;
}

bool IsBlockNamed(const std::vector<uint8_t>& chunk, const std::string& name) {
  if (chunk.size() < 8 + 32 || std::string(chunk.begin(), chunk.begin() + 4) != "ANWP")
    return false;
  const char* stored = reinterpret_cast<const char*>(chunk.data() + 8);
  return std::string(stored, strnlen(stored, 32)) == name;
}

// The frame pictures: the files given, with a folder standing for its .png and .tga files
// in name order (frame_0001.png, frame_0002.png, ...).
std::vector<std::string> FramePaths(const std::vector<std::string>& given) {
  std::vector<std::string> paths;
  for (const std::string& path : given) {
    std::error_code failure;
    if (!fs::is_directory(path, failure)) {
      paths.push_back(path);
      continue;
    }
    std::vector<std::string> inside;
    for (const auto& entry : fs::directory_iterator(path, failure)) {
      const std::string file = entry.path().string();
      if (imageio::hasExtension(file, ".png") || imageio::hasExtension(file, ".tga"))
        inside.push_back(file);
    }
    std::sort(inside.begin(), inside.end());
    paths.insert(paths.end(), inside.begin(), inside.end());
  }
  return paths;
}

// A picture of the scene's size as RGB bytes.
bool ReadFrame(const std::string& path, int width, int height, std::vector<uint8_t>& rgb,
               std::string& error) {
  imageio::RgbImage image;
  if (!imageio::readImage(path, image, error)) return false;
  if (image.width != width || image.height != height) {
    error = path + ": picture is " + std::to_string(image.width) + " x " +
            std::to_string(image.height) + ", the scene is " + std::to_string(width) + " x " +
            std::to_string(height);
    return false;
  }
  rgb.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = image.pixels[i * image.channels + c];
  return true;
}

struct Scene {
  int width, height;
};

// The quality of the file's image chunk (the first STWP, else the first STPC); 75 when
// neither has one.
int32_t StillQuality(const std::vector<std::vector<uint8_t>>& chunks) {
  for (const char* tag : {"STWP", "STPC"})
    for (const auto& chunk : chunks)
      if (chunk.size() >= 12 && std::string(chunk.begin(), chunk.begin() + 4) == tag)
        return static_cast<int32_t>(chunk[8] | chunk[9] << 8 | chunk[10] << 16 |
                                    static_cast<uint32_t>(chunk[11]) << 24);
  return 75;
}

// A picture as the engine would show it had it been the still image.
std::vector<uint8_t> ShownAsStill(const std::vector<uint8_t>& rgb, DctLayout layout,
                                  int32_t quality) {
  const std::vector<uint8_t> payload = media::EncodeDctImage(rgb.data(), layout, quality, nullptr);
  std::vector<uint16_t> pixels(rgb.size() / 3);
  media::DecodeDctImage(pixels.data(), payload.data(), payload.size(), quality, layout, 16,
                        nullptr);
  return panotool::ExpandPixels(pixels, media::LayoutWidth(layout), media::LayoutHeight(layout), 16)
      .pixels;
}

// Whether the square at (x, y) differs between two pictures beyond `likeness`.
bool SquareDiffers(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Scene scene, int x,
                   int y, Likeness likeness) {
  int total = 0;
  for (int r = 0; r < 8; ++r) {
    const size_t row = (static_cast<size_t>(y + r) * scene.width + x) * 3;
    for (size_t i = row; i < row + 24; ++i) {
      const int difference = std::abs(a[i] - b[i]);
      if (difference > likeness.peakTolerance) return true;
      total += difference;
    }
  }
  return total > likeness.meanTolerance * 192;
}

media::RgbSquare TakeSquare(const std::vector<uint8_t>& rgb, Scene scene, int x, int y) {
  media::RgbSquare square;
  for (int r = 0; r < 8; ++r)
    std::copy_n(rgb.begin() + static_cast<long>((static_cast<size_t>(y + r) * scene.width + x) * 3),
                24, square.begin() + r * 24);
  return square;
}

// One comparison that decides whether a frame's square is coded: `frame` (the frame itself,
// or for the still, the frame as the still would show it) against `shown` (what may be on
// screen before the frame).
struct Comparison {
  const std::vector<uint8_t>* frame;
  const std::vector<uint8_t>* shown;
  Likeness likeness;
};

// A frame's chunk: the squares of `frame` that any of the comparisons finds changed.
std::vector<uint8_t> CodeFrame(const std::vector<uint8_t>& frame,
                               const std::vector<Comparison>& comparisons, Scene scene,
                               int32_t quality, size_t& squareCount) {
  std::vector<uint32_t> positions;
  std::vector<media::RgbSquare> squares;
  for (int y = 0; y < scene.height; y += 8)
    for (int x = 0; x < scene.width; x += 8) {
      const bool changed =
          std::any_of(comparisons.begin(), comparisons.end(), [&](const Comparison& c) {
            return SquareDiffers(*c.frame, *c.shown, scene, x, y, c.likeness);
          });
      if (!changed) continue;
      positions.push_back(static_cast<uint32_t>(y * scene.width + x));
      squares.push_back(TakeSquare(frame, scene, x, y));
    }
  squareCount = positions.size();
  if (positions.empty()) return media::MakeFrameChunk({}, quality, {});
  return media::MakeFrameChunk(positions, quality, media::EncodeDctBlocks(squares, quality));
}

int Run(const std::vector<std::string>& args) {
  CLI::App app{
      "panotool anim-add IN.vr --block NAME --fps F [--loop-from K] FRAMES... OUT.vr\n"
      "Adds an animation block to a warp file. FRAMES are full pictures of the scene (PNG or "
      "TGA, 640 x 480 for a flat picture, 256 x 6144 for a cube panorama as warp-decode writes "
      "it), or folders of them taken in name order. Each frame codes the 8 x 8 squares that "
      "differ from the frame before (the first from the still image, allowing for its coding "
      "error); with --loop-from the block ends with a JUMP to that frame and plays until "
      "stopped, without it the block plays once. A block of the same name is replaced. The "
      "frame rate is not stored in the file: PLAY_ANIMBLOC gives it, and the line to use is "
      "printed.",
      "panotool anim-add"};
  std::vector<std::string> positional;
  std::string name;
  float fps = 25;
  int loopFrom = -1;
  int32_t quality = 75;
  app.add_option("FILES", positional,
                 "IN.vr FRAMES... OUT.vr: the warp file, the frame pictures (or folders of "
                 "them), the warp file to write (may be IN.vr)")
      ->required()
      ->expected(3, 1 << 20);
  app.add_option("--block", name, "Name of the block (at most 31 bytes; case matters)")->required();
  app.add_option("--fps", fps, "Frames a second to play it at")
      ->required()
      ->check(CLI::PositiveNumber);
  app.add_option("--loop-from", loopFrom, "Loop: after the last frame go on from frame K (from 0)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--quality", quality, "Coding quality of the frames, 0 to 100 (default 75)")
      ->check(CLI::Range(0, 100));
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  if (name.empty() || name.size() > 31) {
    std::cerr << "panotool anim-add: --block must have 1 to 31 bytes, '" << name << "' has "
              << name.size() << "\n";
    return 2;
  }
  const std::string in = positional.front(), out = positional.back();
  const std::vector<std::string> framePaths =
      FramePaths(std::vector<std::string>(positional.begin() + 1, positional.end() - 1));
  if (framePaths.empty()) return Fail("no frame pictures found");
  if (loopFrom >= static_cast<int>(framePaths.size())) {
    std::cerr << "panotool anim-add: --loop-from " << loopFrom << " is not one of the "
              << framePaths.size() << " frames\n";
    return 2;
  }

  std::vector<uint8_t> file;
  if (!ReadBytes(in, file)) return Fail(in + ": cannot read");
  std::vector<std::vector<uint8_t>> chunks;
  std::string error;
  if (!SplitChunks(file, chunks, error)) return Fail(in + ": " + error);
  // The still image as the engine shows it.
  MemoryStream stream(file.data(), static_cast<uint32_t>(file.size()));
  std::vector<uint16_t> still(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight);
  DctLayout layout = DctLayout::Cube;
  if (!media::ReadCubeWarpImage(stream, still.data(), 16, nullptr)) {
    layout = DctLayout::Picture;
    if (!media::ReadPictureWarpImage(stream, still.data(), 16, nullptr))
      return Fail(in + ": has no STWP or STPC image");
  }
  const Scene scene{media::LayoutWidth(layout), media::LayoutHeight(layout)};
  still.resize(static_cast<size_t>(scene.width) * scene.height);
  const std::vector<uint8_t> shown =
      panotool::ExpandPixels(still, scene.width, scene.height, 16).pixels;

  std::vector<std::vector<uint8_t>> pictures(framePaths.size());
  for (size_t k = 0; k < framePaths.size(); ++k)
    if (!ReadFrame(framePaths[k], scene.width, scene.height, pictures[k], error))
      return Fail(error);
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> firstAsStill;
  size_t totalSquares = 0;
  for (size_t k = 0; k < pictures.size(); ++k) {
    std::vector<Comparison> comparisons;
    if (k == 0) {
      std::cerr << "anim-add: comparing the first frame with the still image\n";
      firstAsStill = ShownAsStill(pictures[0], layout, StillQuality(chunks));
      comparisons.push_back({&firstAsStill, &shown, kLikeTheStill});
    } else {
      comparisons.push_back({&pictures[k], &pictures[k - 1], kExact});
    }
    // The frame the loop goes back to also follows the last frame.
    if (static_cast<int>(k) == loopFrom)
      comparisons.push_back({&pictures[k], &pictures.back(), kExact});
    size_t squares = 0;
    frames.push_back(CodeFrame(pictures[k], comparisons, scene, quality, squares));
    totalSquares += squares;
    std::cerr << "anim-add: frame " << k + 1 << "/" << pictures.size() << ": " << squares
              << " squares\n";
  }

  chunks.erase(std::remove_if(chunks.begin(), chunks.end(),
                              [&](const auto& chunk) { return IsBlockNamed(chunk, name); }),
               chunks.end());
  chunks.push_back(media::MakeAnimationBlockChunk(name, frames, loopFrom));
  const std::vector<uint8_t> written = media::MakeWarpFile(chunks);
  if (!panotool::writeWholeFile(out, written)) return Fail(out + ": cannot write");
  std::cout << out << ": block '" << name << "', " << frames.size() << " frames, " << totalSquares
            << " squares, "
            << (loopFrom >= 0 ? "loops from frame " + std::to_string(loopFrom) : "plays once")
            << "\nplay it with PLAY_ANIMBLOC(" << name << ", VARIABLE, VALUE, " << fps << ")\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("anim-add",
                 "add an animation block made from pictures of the scene to a warp file", Run);
