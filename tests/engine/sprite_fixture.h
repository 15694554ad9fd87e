#pragma once
// A level with one warp (a flat grey picture, or a grey cube panorama) run on the headless platform
// for a given number of frames, with pictures and zone files written by the test, and the last
// frame read back.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/test_warp.h"

namespace spritetest {

constexpr uint16_t Red = 0xF800, Green = 0x07E0, Blue = 0x001F;

struct Colour {
  uint8_t red, green, blue, alpha = 255;
};

// An uncompressed 32-bit TGA picture of one colour, rows stored top first.
inline std::string solidTga(int width, int height, Colour colour) {
  std::string file(18, '\0');
  file[2] = 2;  // uncompressed true colour
  file[12] = static_cast<char>(width & 0xff);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xff);
  file[15] = static_cast<char>(height >> 8);
  file[16] = 32;
  file[17] = 0x20 | 8;  // top first, 8 alpha bits
  for (int pixel = 0; pixel < width * height; ++pixel) {
    file += static_cast<char>(colour.blue);
    file += static_cast<char>(colour.green);
    file += static_cast<char>(colour.red);
    file += static_cast<char>(colour.alpha);
  }
  return file;
}

// A zone file: one record of four floats (yaw edges, pitch edges) per shape.
inline std::string zoneFile(std::initializer_list<std::array<float, 4>> shapes) {
  std::string file;
  for (const auto& shape : shapes) {
    char bytes[16];
    std::memcpy(bytes, shape.data(), sizeof bytes);
    file.append(bytes, sizeof bytes);
  }
  return file;
}

// Colour channels of an RGB565 pixel.
inline int redOf(uint16_t pixel) {
  return pixel >> 11;
}
inline int greenOf(uint16_t pixel) {
  return (pixel >> 5) & 0x3f;
}
inline int blueOf(uint16_t pixel) {
  return pixel & 0x1f;
}

// The bytes of a cube panorama warp file of one grey (coded once, then reused).
inline const std::string& cubeWarpFile() {
  static const std::string file = testfiles::warpFileOf(
      std::vector<uint8_t>(size_t(media::kCubeWidth) * media::kCubeHeight * 3, 96),
      media::DctLayout::Cube, 50);
  return file;
}

class SpriteLevelTest : public HeadlessEngineTest {
 protected:
  void SetUp() override { initialise(); }

  // Writes a file into the level folder (pictures, zone files).
  void levelFile(const std::string& name, const std::string& bytes) {
    tree_.write("level/" + name, bytes);
  }

  // Runs the level for `frames` frames: its first warp is first.vr (a grey picture) with
  // first.zon, and its entry block holds `entryLines`. atFrame runs after each presented
  // frame (1 for the first); the script is ended after the last one.
  void run(const std::string& entryLines, int frames,
           const std::function<void(int frame)>& atFrame = {}) {
    runWarp("first.vr", entryLines, frames, atFrame);
  }
  // The same with a cube panorama of one grey (cube.vr) as the first warp.
  void runCube(const std::string& entryLines, int frames,
               const std::function<void(int frame)>& atFrame = {}) {
    levelFile("cube.vr", cubeWarpFile());
    runWarp("cube.vr", entryLines, frames, atFrame);
  }
  void runWarp(const std::string& warp, const std::string& entryLines, int frames,
               const std::function<void(int frame)>& atFrame) {
    ASSERT_TRUE(loadScript("[WARP] : " + warp + " , first.zon\n[TEST] : -1\n" + entryLines));
    int presented = 0;
    engine_->setPresentHook([&](Engine& engine) {
      ++presented;
      if (atFrame) atFrame(presented);
      if (presented >= frames) engine.EndScript();
    });
    EXPECT_TRUE(engine_->RunFromFirstWarp());
    engine_->setPresentHook({});
    EXPECT_EQ(presented, frames);
  }

  // A pixel of the last presented frame.
  uint16_t pixel(int x, int y) const {
    const platform::HeadlessFrame* frame = platform_->lastFrame();
    return frame->pixels[static_cast<size_t>(y * frame->width + x)];
  }

  // The centre of the pixels of the last frame that pass `select`, or (-1, -1) for none.
  std::pair<float, float> centreOf(const std::function<bool(uint16_t)>& select) const {
    const platform::HeadlessFrame* frame = platform_->lastFrame();
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < frame->height; ++y) {
      for (int x = 0; x < frame->width; ++x) {
        if (!select(frame->pixels[static_cast<size_t>(y * frame->width + x)])) continue;
        sumX += x;
        sumY += y;
        ++count;
      }
    }
    if (count == 0) return {-1.0f, -1.0f};
    return {static_cast<float>(sumX / count), static_cast<float>(sumY / count)};
  }
};

}  // namespace spritetest
