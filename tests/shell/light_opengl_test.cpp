// The light overlay of START_LIGHT and STOP_LIGHT played by the game shell with each
// renderer: the software light blended into the finished frame, and with OpenGL (an
// offscreen context on the headless platform) the overlay picture drawn over the scene;
// and what reads the frame back with OpenGL, which has no frame pixels to give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "shell/frame_dump.h"
#include "shell/game_commands.h"
#include "shell/game_shell.h"
#include "tests/case_names.h"
#include "tests/engine/test_files.h"
#include "tests/engine/test_warp.h"
#include "tests/render_opengl/frame_difference.h"

namespace {

constexpr int Width = 640, Height = 480;

using framediff::MeanDifference;

// A flat scene of soft gradients (the warp coding keeps them), as warp file bytes.
const std::string& gradientWarpFile() {
  static const std::string file = [] {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(40 + x / 4), static_cast<uint8_t>(60 + y / 3),
                               static_cast<uint8_t>(200 - (x + y) / 8)});
    return testfiles::warpFileOf(rgb, media::DctLayout::Picture, 90);
  }();
  return file;
}

struct Bgra {
  uint8_t blue, green, red, alpha;
};

// A 640 x 480 uncompressed 32-bit TGA light picture; `pixel` gives the pixel of screen
// row y, column x. Rows are stored top first, or bottom first (the format's default).
std::string lightFile(const std::function<Bgra(int x, int y)>& pixel, bool topFirst = true) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = static_cast<char>(Width & 0xff);
  file[13] = static_cast<char>(Width >> 8);
  file[14] = static_cast<char>(Height & 0xff);
  file[15] = static_cast<char>(Height >> 8);
  file[16] = 32;
  file[17] = static_cast<char>((topFirst ? 0x20 : 0) | 8);
  for (int row = 0; row < Height; ++row) {
    const int y = topFirst ? row : Height - 1 - row;
    for (int x = 0; x < Width; ++x) {
      const Bgra p = pixel(x, y);
      file += {static_cast<char>(p.blue), static_cast<char>(p.green), static_cast<char>(p.red),
               static_cast<char>(p.alpha)};
    }
  }
  return file;
}

// Light in every strength: eight bands from clear (left) to opaque (right), in colours
// that change down the screen.
Bgra bandedLight(int x, int y) {
  return {static_cast<uint8_t>(255 - y / 2), static_cast<uint8_t>(x * 255 / 639),
          static_cast<uint8_t>(y * 255 / 479), static_cast<uint8_t>((x / 80) * 255 / 7)};
}

enum class Renderer { Software, OpenGl, OpenGlFallingBack };

const char* nameOf(Renderer renderer) {
  switch (renderer) {
    case Renderer::Software:
      return "software";
    case Renderer::OpenGl:
      return "opengl";
    case Renderer::OpenGlFallingBack:
      return "opengl falling back";
  }
  return "";
}

// A failing case is printed by its name.
void PrintTo(Renderer renderer, std::ostream* out) {
  *out << nameOf(renderer);
}

std::string parameterName(const testing::TestParamInfo<Renderer>& info) {
  return casenames::caseName(info.index, nameOf(info.param));
}

// What a run left: the last presented frame, the renderer the shell played on and the
// Escape snapshot's thumbnail.
struct Played {
  std::vector<uint16_t> frame;
  int rendererMode = -1;
  savefile::Thumbnail thumbnail{};
};

class LightTest : public testing::Test {
 protected:
  // Plays the game in the tree (levels a and, when written, b) with the renderer for
  // `frames` frames; atFrame runs after each presented frame (1 for the first), outside
  // frames that it draws itself.
  Played play(Renderer renderer, int frames,
              const std::function<void(Engine& engine, platform::HeadlessPlatform& platform,
                                       int frame)>& atFrame = {}) {
    platform::HeadlessSettings settings;
    settings.quitAfterFrames = 1000;  // bounds a run that would never end
    if (renderer == Renderer::OpenGl) settings.offscreenGl = platform::createSdlOffscreenGlContext;
    std::unique_ptr<platform::HeadlessPlatform> platform =
        platform::createHeadlessPlatform(settings);
    tree_.write("game.wbm",
                "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=HD\nNAME=a\nPATH=a\n"
                "[LEVEL_1]\nMEDIA=HD\nNAME=b\nPATH=b\n");
    std::filesystem::current_path(tree_.path());
    ShellSettings shellSettings;
    shellSettings.rendererMode = renderer == Renderer::Software ? SoftwareRenderer : OpenGlRenderer;
    GameShell shell(*platform, shellSettings);
    Played played;
    int presented = 0;
    bool inHook = false;
    std::string log;
    shell.setEngineSetup([&](Engine& engine) {
      engine.setLogSink([&](const std::string& message) { log += message + "\n"; });
      engine.setPresentHook([&](Engine& presenting) {
        ++presented;
        if (inHook) return;
        inHook = true;
        if (atFrame) atFrame(presenting, *platform, presented);
        if (presented >= frames) presenting.ExecuteLine("EXIT_GAME()");
        inHook = false;
      });
    });
    EXPECT_EQ(shell.run(), ExitNormal) << log;
    played.rendererMode = shell.state().rendererMode;
    played.thumbnail = shell.state().thumbnail;
    if (platform->lastFrame()) played.frame = platform->lastFrame()->pixels;
    return played;
  }

  // A level: the gradient scene, entered with `entryLines`.
  void writeLevel(const std::string& level, const std::string& entryLines) {
    tree_.write(level + "/scene.vr", gradientWarpFile());
    tree_.write(level + "/scene.zon", "");
    tree_.write(level + "/script.lst", "[WARP] : scene.vr , scene.zon\n[TEST] : -1\n" + entryLines);
  }

  std::vector<uint16_t> unlitFrame(Renderer renderer) {
    writeLevel("a", "");
    return play(renderer, 3).frame;
  }

  testfiles::CurrentDirectoryGuard directoryGuard_;
  testfiles::TempTree tree_;
};

// The software light's 32 levels against OpenGL's 8-bit alpha blend: the same picture
// within less than one 5-bit step (8 of 255) on average. (The software blend cuts every
// blended channel, green too, down to five bits, so that partly lit pixels come out about
// half a step darker than OpenGL's: 3.9 of 255 on average here with Mesa's llvmpipe.)
TEST_F(LightTest, TheLightLooksTheSameWithBothRenderers) {
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  const Played software = play(Renderer::Software, 3);
  const Played gl = play(Renderer::OpenGl, 3);
  ASSERT_EQ(gl.rendererMode, OpenGlRenderer) << "no offscreen OpenGL context";
  ASSERT_EQ(software.frame.size(), gl.frame.size());
  const std::vector<uint16_t> unlit = unlitFrame(Renderer::Software);
  EXPECT_GT(MeanDifference(software.frame, unlit), 20.0);
  EXPECT_LT(MeanDifference(gl.frame, software.frame), 6.0);
  // Clear light leaves the scene; opaque light is the light's colour.
  for (const int y : {0, 240, 479}) {
    const size_t clear = static_cast<size_t>(y * Width + 40), opaque = clear + 560;
    EXPECT_LT(MeanDifference({gl.frame[clear]}, {unlit[clear]}), 3.0) << y;
    EXPECT_LT(MeanDifference({gl.frame[opaque]}, {software.frame[opaque]}), 6.0) << y;
  }
}

// Where the two renderers differ by design, each shows what it is made to show.
// A file stored bottom first: the software light reads its rows in file order, top row
// first, while the OpenGL light is a picture and comes out the right way up.
TEST_F(LightTest, ABottomFirstLightFileIsReadInFileOrderOnlyBySoftware) {
  const auto redTopRows = [](int, int y) {
    return y < 8 ? Bgra{0, 0, 255, 255} : Bgra{0, 0, 0, 0};
  };
  tree_.write("a/light.tga", lightFile(redTopRows, false));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  const std::vector<uint16_t> software = play(Renderer::Software, 3).frame;
  const std::vector<uint16_t> gl = play(Renderer::OpenGl, 3).frame;
  // Red within the step that OpenGL's 8-bit expansion of the picture loses.
  const auto isRed = [](uint16_t p) { return p >> 11 >= 30 && (p & 0x07FF) == 0; };
  EXPECT_FALSE(isRed(software[static_cast<size_t>(4 * Width + 320)]));
  EXPECT_TRUE(isRed(software[static_cast<size_t>(476 * Width + 320)]));
  EXPECT_TRUE(isRed(gl[static_cast<size_t>(4 * Width + 320)]));
  EXPECT_FALSE(isRed(gl[static_cast<size_t>(476 * Width + 320)]));
}

// The OpenGL light is an effect of the renderer, drawn before the screen sprites above the
// lens flare; the software light is laid over the finished frame, sprites and all.
TEST_F(LightTest, ScreenSpritesShowOverTheOpenGlLightOnlyAndUnderTheSoftwareOne) {
  tree_.write("a/light.tga", lightFile([](int, int) { return Bgra{0, 0, 255, 255}; }));
  std::string sprite(18, '\0');
  sprite[2] = 2;
  sprite[12] = sprite[14] = 16;
  sprite[16] = 32;
  sprite[17] = 0x28;
  for (int i = 0; i < 16 * 16; ++i) sprite += {char(255), char(0), char(0), char(255)};
  tree_.write("a/blue.tga", sprite);
  writeLevel("a",
             "SPRITE_LOAD(blue, blue.tga)\nSPRITE_SCREEN(0, blue, 100, 100)\n"
             "START_LIGHT(light.tga)\n");
  const size_t underSprite = static_cast<size_t>(100 * Width + 100);
  EXPECT_EQ(play(Renderer::Software, 3).frame[underSprite], 0xF800);
  const uint16_t gl = play(Renderer::OpenGl, 3).frame[underSprite];
  EXPECT_GE(gl & 31, 30) << gl;  // blue, within the step of the 8-bit expansion
  EXPECT_EQ(gl & 0xFFE0, 0) << gl;
}

class LightOnEachRenderer : public LightTest, public testing::WithParamInterface<Renderer> {};

// STOP_LIGHT takes the light away: with OpenGL it draws a frame without it at once.
TEST_P(LightOnEachRenderer, StopLightTakesTheLightAway) {
  const std::vector<uint16_t> unlit = unlitFrame(GetParam());
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  uint64_t presentedByStop = 0;
  std::vector<uint16_t> lit, afterStop;
  const Played played =
      play(GetParam(), 4, [&](Engine& engine, platform::HeadlessPlatform& headless, int frame) {
        if (frame != 2) return;
        lit = headless.lastFrame()->pixels;
        const uint64_t before = engine.presentedFrames();
        engine.ExecuteLine("STOP_LIGHT()");
        presentedByStop = engine.presentedFrames() - before;
        afterStop = headless.lastFrame()->pixels;
      });
  EXPECT_GT(MeanDifference(lit, unlit), 20.0);
  EXPECT_EQ(presentedByStop, played.rendererMode == OpenGlRenderer ? 1u : 0u);
  if (played.rendererMode == OpenGlRenderer) {
    EXPECT_LT(MeanDifference(afterStop, unlit), 1.0);
  }
  EXPECT_LT(MeanDifference(played.frame, unlit), 1.0);
}

// A second light whose file is missing leaves no light, not the first one's.
TEST_P(LightOnEachRenderer, AMissingLightFileLeavesNoLight) {
  const std::vector<uint16_t> unlit = unlitFrame(GetParam());
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\nSTOP_LIGHT()\nSTART_LIGHT(missing.tga)\n");
  EXPECT_LT(MeanDifference(play(GetParam(), 3).frame, unlit), 1.0);
}

// The light is a level's: the next level starts without it.
TEST_P(LightOnEachRenderer, TheLightEndsWithItsLevel) {
  writeLevel("b", "");
  const std::vector<uint16_t> unlit = unlitFrame(GetParam());
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  std::vector<uint16_t> lit;
  const Played played =
      play(GetParam(), 6, [&](Engine& engine, platform::HeadlessPlatform& headless, int frame) {
        if (frame != 2) return;
        lit = headless.lastFrame()->pixels;
        engine.ExecuteLine("GOTO_LEVEL(b)");
      });
  EXPECT_GT(MeanDifference(lit, unlit), 20.0);
  EXPECT_LT(MeanDifference(played.frame, unlit), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, LightOnEachRenderer,
                         testing::Values(Renderer::Software, Renderer::OpenGl), parameterName);

// Without an OpenGL context the game plays on the software renderer, and so does its
// light: the frame is the software one exactly.
TEST_F(LightTest, AfterAFallBackToSoftwareTheSoftwareLightIsUsed) {
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  const Played fellBack = play(Renderer::OpenGlFallingBack, 3);
  EXPECT_EQ(fellBack.rendererMode, SoftwareRenderer);
  EXPECT_EQ(fellBack.frame, play(Renderer::Software, 3).frame);
}

// ---- Reading the frame back with OpenGL --------------------------------------------------

// The overlay callback gets no frame pixels from OpenGL; a light image that the software
// path would apply is left alone.
TEST(LightCallback, WithoutFramePixelsNothingIsLit) {
  auto platform = platform::createHeadlessPlatform({});
  Engine engine(*platform);
  ShellState state;
  state.rendererMode = SoftwareRenderer;
  state.lightBlend = light::makeBlendTable();
  state.lightImage.assign(static_cast<size_t>(Width) * Height, 31u << 16 | 0xF800);
  attachShellState(&engine, &state);
  EXPECT_EQ(LightOverlayCallback(&engine, nullptr, 0, 16), 0);
  EXPECT_EQ(LightOverlayCallback(&engine, nullptr, Width * 2, 16), 0);
  attachShellState(nullptr, nullptr);
}

// A frame dump (and so a screen capture) and the Escape snapshot's thumbnail read the
// OpenGL frame back through ReadFrame: they show the lit picture that was presented.
TEST_F(LightTest, FrameDumpsAndThumbnailsShowTheOpenGlFrame) {
  tree_.write("a/light.tga", lightFile(bandedLight));
  writeLevel("a", "START_LIGHT(light.tga)\n");
  std::vector<uint16_t> presentedFrame2;
  imageio::RgbImage dumped;
  const Played played = play(Renderer::OpenGl, 4,
                             [&](Engine& engine, platform::HeadlessPlatform& headless, int frame) {
                               if (frame == 2) {
                                 presentedFrame2 = headless.lastFrame()->pixels;
                                 dumped = presentedFrame(engine);
                                 platform::Message escape;
                                 escape.kind = platform::MessageKind::KeyDown;
                                 escape.key = platform::vk::Escape;
                                 headless.scheduleMessage(headless.framesPresented(), escape);
                               }
                             });
  ASSERT_EQ(played.rendererMode, OpenGlRenderer);
  ASSERT_EQ(dumped.width, Width);
  ASSERT_EQ(dumped.height, Height);
  for (const int y : {0, 200, 479})
    for (const int x : {5, 330, 639}) {
      const uint16_t p = presentedFrame2[static_cast<size_t>(y * Width + x)];
      const uint8_t* rgb = &dumped.pixels[static_cast<size_t>((y * Width + x) * 3)];
      EXPECT_NEAR(rgb[0], (p >> 11) * 255 / 31, 8) << x << ", " << y;
      EXPECT_NEAR(rgb[1], ((p >> 5) & 63) * 255 / 63, 8) << x << ", " << y;
      EXPECT_NEAR(rgb[2], (p & 31) * 255 / 31, 8) << x << ", " << y;
    }
  // Every fifth pixel of every fifth row of the frame shown before the key.
  std::vector<uint16_t> expected, thumbnail(played.thumbnail.begin(), played.thumbnail.end());
  for (int y = 0; y < savefile::ThumbnailHeight; ++y)
    for (int x = 0; x < savefile::ThumbnailWidth; ++x)
      expected.push_back(presentedFrame2[static_cast<size_t>(y * 5 * Width + x * 5)]);
  EXPECT_LT(MeanDifference(thumbnail, expected), 1.0);
}

}  // namespace
