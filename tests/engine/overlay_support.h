#pragma once
// A windowed headless engine (developer level 1, overlay on) whose presented frames are
// kept, with a reader for the overlay's text: opaque white-on-black 8 x 8 cells decoded
// through the glyph table.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/glyph_table.h"
#include "render/pixel_convert.h"
#include "tests/engine/warp_test_support.h"
#include "tools/imageio/image_io.h"

namespace overlaytest {

inline std::string ReferencePicture(const std::string& name) {
  return std::string(PANOPLAY_SOURCE_DIR) + "/tests/diagnostics/reference/" + name;
}

class OverlayTest : public WarpEngineTest {
 protected:
  void SetUp() override {
    WarpEngineTest::SetUp();
    engine_->setPresentHook([this](Engine& engine) {
      const Pixel16* pixels = engine.renderer()->GetFramePixels();
      frames_.emplace_back(pixels, pixels + 640 * 480);
      if (onFrame_) onFrame_(engine);
    });
  }

  // The level: first.vr (flat grey) with its zone file first.zon, and `declarations`.
  void loadLevel(const std::string& declarations) {
    ASSERT_TRUE(loadScript(declarations + "[WARP] : first.vr , first.zon\n"));
  }
  // Presses the keys one after the other, from frame 2, one every other frame.
  void pressKeys(std::initializer_list<int> keys, uint64_t first = 2) {
    uint64_t frame = first;
    for (const int key : keys) {
      scheduleKeyPress(frame, key);
      frame += 2;
    }
  }
  Pixel16 pixel(size_t frame, int x, int y) const {
    return frames_.at(frame)[static_cast<size_t>(y * 640 + x)];
  }
  // The opaque text drawn at (x, y) in a frame, trailing blanks removed; a cell that is no
  // glyph reads as '?'.
  std::string textAt(size_t frame, int y, int x = 8) const {
    std::string text;
    for (int cell = x; cell + GlyphSize <= 640; cell += GlyphSize) {
      GlyphRows rows{};
      for (int row = 0; row < GlyphSize; ++row)
        for (int column = 0; column < GlyphSize; ++column)
          if (pixel(frame, cell + column, y + row) == 0xFFFF)
            rows[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
      char found = '?';
      for (int code = 32; code < 127; ++code)
        if (GlyphFor(static_cast<unsigned char>(code)) == rows) {
          found = static_cast<char>(code);
          break;
        }
      text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // Compares a frame with a picture kept in the tests; a frame that differs is written to
  // the temporary directory for a look.
  void expectReferencePicture(const std::vector<Pixel16>& pixels, const std::string& name) {
    imageio::RgbImage frame = imageio::makeImage(640, 480, 3);
    Pixel16ToRgb24(pixels.data(), frame.pixels.data(), 640, 480, 640 * 3);
    for (size_t i = 0; i < frame.pixels.size(); i += 3)
      std::swap(frame.pixels[i], frame.pixels[i + 2]);  // blue, green, red to R, G, B
    imageio::RgbImage reference;
    std::string error;
    const bool read = imageio::readImage(ReferencePicture(name), reference, error);
    if (read && frame.pixels == reference.pixels) return;
    const std::string actual =
        (std::filesystem::temp_directory_path() / ("actual_" + name)).string();
    imageio::writePng(actual, frame, error);
    ADD_FAILURE() << name << ": the frame differs from the reference picture; it is kept as "
                  << actual;
  }

  std::vector<std::vector<Pixel16>> frames_;
};

}  // namespace overlaytest
