// The OpenGL back-end, its frames compared with the software back-end's frames of the same
// scene, layers, text and fade: on an offscreen context (SDL's offscreen driver over EGL;
// Mesa's llvmpipe here), and, built with GL_TESTS_ON_X11, in a real SDL window on a private
// Xvfb server (GLX).

#include "render/opengl/gl_renderer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "platform/sdl/sdl_platform.h"
#include "render/software/software_renderer.h"
#include "tests/case_names.h"
#include "tests/render_opengl/frame_difference.h"
#ifdef GL_TESTS_ON_X11
#include "tests/platform_sdl/x_session.h"
#endif

namespace {

constexpr int Width = 640, Height = 480;
constexpr float HalfPi = 1.5707964f, Pi = 3.1415927f;
constexpr float Fov85 = 1.4835299f;
constexpr Pixel16 Magenta = 0xF81F;  // never in the test scenes: green is always above 0

Pixel16 Rgb565(int red, int green, int blue) {
  return static_cast<Pixel16>((red & 31) << 11 | (green & 63) << 5 | (blue & 31));
}

using framediff::ChannelDistance;
using framediff::MeanDifference;

class NoProcedure : public platform::WindowProcedure {
 public:
  void handleMessage(platform::Window& window, const platform::Message& message) override {
    window.defaultProcedure(message);
  }
};

class GlAgainstSoftware : public testing::Test {
 protected:
  void SetUp() override {
#ifdef GL_TESTS_ON_X11
    std::string error;
    ASSERT_TRUE(xsession::start(error)) << error;
    platform::SdlSettings settings;
    settings.windowScale = 1;
    platform_ = platform::createSdlPlatform(settings, &error);
    ASSERT_NE(platform_, nullptr) << error;
#else
    platform::HeadlessSettings settings;
    settings.desktopWorkArea = workArea_;
    settings.offscreenGl = [scale = drawableScale_](int width, int height, std::string& error) {
      return platform::createSdlOffscreenGlContext(width * scale, height * scale, error);
    };
    headless_ = platform::createHeadlessPlatform(settings);
    platform_ = headless_.get();
#endif
    window_ = platform_->createWindow(platform::WindowDesc{}, &procedure_);
    ASSERT_NE(window_, nullptr);
    gl_ = std::make_unique<GlRenderer>(*platform_);
    software_ = createOffscreenSoftwareRenderer(1);
    for (RendererBase* renderer : renderers()) {
      ASSERT_TRUE(renderer->Prepare());
      renderer->SetSize(Width, Height, 16);
    }
    ASSERT_TRUE(gl_->OpenDisplay(nullptr, window_.get(), false)) << platform_->glContextError();
  }
  void TearDown() override {
    gl_.reset();
    if (window_) window_->destroy();
    window_.reset();
#ifdef GL_TESTS_ON_X11
    platform_.reset();
    xsession::stop();
#endif
  }

  std::vector<RendererBase*> renderers() {
    return {gl_.get(), static_cast<RendererBase*>(software_.get())};
  }

  // Every tile its own colour, with a gradient and a checker of 64-texel squares that show
  // misplacement. (The two back-ends sample a tile's texels a little differently, so thin
  // lines would land a texel apart: smooth pictures are what is compared.)
  void LoadCube() {
    for (RendererBase* renderer : renderers()) {
      Pixel16* tiles = renderer->GetCubeTileBuffer();
      for (int tile = 0; tile < CubeTileCount; ++tile)
        for (int y = 0; y < CubeTileSize; ++y)
          for (int x = 0; x < CubeTileSize; ++x) {
            const int square = (x / 64 + y / 64) % 2;
            tiles[tile * CubeTilePixels + y * CubeTileSize + x] =
                Rgb565((tile * 5 + x / 16) & 31, 8 + y / 8 + square * 20, (tile * 11) & 31);
          }
      renderer->SetSceneMode(1);
      renderer->InvalidateScene();
    }
  }

  // A flat picture; `paint` gives the pixel at (x, y).
  template <typename Paint>
  void LoadFlat(Paint paint) {
    for (RendererBase* renderer : renderers()) {
      Pixel16* flat = renderer->GetFlatImageBuffer();
      for (int y = 0; y < FlatImageHeight; ++y)
        for (int x = 0; x < FlatImageWidth; ++x) flat[y * FlatImageWidth + x] = paint(x, y);
      renderer->SetSceneMode(0);
      renderer->InvalidateScene();
    }
  }
  void LoadGradient() {
    LoadFlat([](int x, int y) { return Rgb565(x / 21, 8 + y / 10, (x + y) / 40); });
  }

  // Draws the scene with both back-ends at the view.
  void RenderBoth(float yaw, float pitch, float fov = Fov85) {
    for (RendererBase* renderer : renderers()) {
      renderer->SetCamera(yaw, pitch, 0, fov);
      renderer->RenderScene(0);
    }
  }

  static std::vector<Pixel16> Frame(Renderer& renderer) {
    std::vector<Pixel16> frame(static_cast<size_t>(Width) * Height, 0x1234);
    renderer.ReadFrame(frame.data(), Width * 2);
    return frame;
  }

  // Fills the GL back buffer with magenta: a pixel that the next scene leaves uncovered
  // shows it.
  void PaintGlMagenta() {
    Pixel16* flat = gl_->GetFlatImageBuffer();
    std::fill_n(flat, FlatImageWidth * FlatImageHeight, Magenta);
    gl_->SetSceneMode(0);
    gl_->InvalidateScene();
    gl_->RenderScene(0);
  }

  // Layers drawn over the frame `scene` change the same pixels in the two frames, to within the
  // rounding of the two blends.
  void ExpectTheSameLayerPixels(const std::vector<Pixel16>& scene) {
    const std::vector<Pixel16> gl = Frame(*gl_), software = Frame(*software_);
    int changed = 0;
    for (size_t i = 0; i < gl.size(); ++i) {
      ASSERT_EQ(gl[i] != scene[i], software[i] != scene[i])
          << "pixel " << i % Width << ", " << i / Width;
      changed += software[i] != scene[i];
      ASSERT_LE(ChannelDistance(gl[i], software[i]), 24)
          << "pixel " << i % Width << ", " << i / Width;
    }
    EXPECT_GT(changed, 0);
  }

  int drawableScale_ = 1;  // the offscreen drawable is this many times 640 x 480
  platform::Rect workArea_{0, 0, 1920, 1040};  // the headless desktop's
  NoProcedure procedure_;
#ifdef GL_TESTS_ON_X11
  std::unique_ptr<platform::Platform> platform_;
#else
  std::unique_ptr<platform::HeadlessPlatform> headless_;
  platform::Platform* platform_ = nullptr;
#endif
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<GlRenderer> gl_;
  std::unique_ptr<Renderer> software_;
};

struct View {
  const char* name;
  float yaw, pitch;
};
// A failing case is printed by its name.
void PrintTo(const View& c, std::ostream* out) {
  *out << c.name;
}

class GlSceneViews : public GlAgainstSoftware, public testing::WithParamInterface<View> {};

// The seams of the cube (faces meeting at corners and edges, the tiles of one face meeting)
// are covered, and the picture lies where the software back-end puts it.
TEST_P(GlSceneViews, TheCubeMatchesTheSoftwareSceneWithNoSeamPixelMissing) {
  PaintGlMagenta();
  LoadCube();
  RenderBoth(GetParam().yaw, GetParam().pitch);
  const std::vector<Pixel16> gl = Frame(*gl_), software = Frame(*software_);
  for (size_t i = 0; i < gl.size(); ++i)
    ASSERT_NE(gl[i], Magenta) << "pixel " << i % Width << ", " << i / Width << " not drawn";
  EXPECT_LT(MeanDifference(gl, software), 3.0);
}

// Looking at the front face's centre, its four tiles meet on column 320 and row 240. With
// the face one colour, the seams show that colour too, not a darker line.
TEST_F(GlAgainstSoftware, TileSeamsShowTheTilesColours) {
  LoadCube();
  const Pixel16 face = Rgb565(20, 40, 20);
  std::fill_n(gl_->GetCubeTileBuffer(), 4 * CubeTilePixels, face);
  gl_->InvalidateScene();
  gl_->SetCamera(0, HalfPi, 0, Fov85);
  gl_->RenderScene(0);
  const std::vector<Pixel16> frame = Frame(*gl_);
  for (int x = 0; x < Width; ++x)
    for (int y : {239, 240}) ASSERT_EQ(frame[y * Width + x], face) << x << ", " << y;
  for (int y = 0; y < Height; ++y)
    for (int x : {319, 320}) ASSERT_EQ(frame[y * Width + x], face) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Views, GlSceneViews,
                         testing::Values(View{"front", 0, HalfPi},
                                         View{"front right corner", Pi / 4, HalfPi},
                                         View{"right back edge low", 3 * Pi / 4, 0.9f},
                                         View{"up", 0.3f, Pi - 0.2f}, View{"down", 4.0f, 0.15f},
                                         View{"left up edge", 3 * HalfPi, 2.4f}),
                         [](const testing::TestParamInfo<View>& info) {
                           return casenames::caseName(info.index, info.param.name);
                         });

TEST_F(GlAgainstSoftware, TheFlatSceneIsTheSamePicture) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  EXPECT_EQ(Frame(*gl_), Frame(*software_));
}

TEST_F(GlAgainstSoftware, ReadFrameGivesTheTopRowFirst) {
  LoadFlat([](int, int y) { return y == 0 ? Rgb565(31, 8, 0) : Rgb565(0, 8, 31); });
  gl_->RenderScene(0);
  const std::vector<Pixel16> frame = Frame(*gl_);
  EXPECT_EQ(frame[0], Rgb565(31, 8, 0));
  EXPECT_EQ(frame[Width - 1], Rgb565(31, 8, 0));
  EXPECT_EQ(frame[Width], Rgb565(0, 8, 31));
  EXPECT_EQ(frame[(Height - 1) * Width], Rgb565(0, 8, 31));
}

// Opaque and transparent text in colour, in the same cells and pixels as the software text.
TEST_F(GlAgainstSoftware, TextCellsAreTheSamePixels) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  for (RendererBase* renderer : renderers()) {
    renderer->DrawText(40, 40, "Zone 12: A0a", 0xFFE0, true, 0x001F);
    renderer->DrawText(41, 61, "transparent ~!", 0xF800, false, 0x07E0);
    renderer->DrawText(0, 472, "corner", 0xFFFF, true, 0x0000);
  }
  EXPECT_EQ(Frame(*gl_), Frame(*software_));
}

Image TestPicture(int width, int height, bool withAlpha) {
  Image image;
  image.width = image.displayWidth = width;
  image.height = image.displayHeight = height;
  image.frameCount = 1;
  image.frames = std::make_unique<ImageFrame[]>(1);
  const size_t pixels = static_cast<size_t>(width) * height;
  image.frames[0].pixels = std::make_unique<Pixel16[]>(pixels);
  for (size_t i = 0; i < pixels; ++i)
    image.frames[0].pixels[i] = Rgb565(static_cast<int>(i % 31), 40, static_cast<int>(i / 97) % 31);
  if (withAlpha) {
    image.alphaBits = 8;
    image.frames[0].alpha = std::make_unique<uint8_t[]>(pixels);
    for (size_t i = 0; i < pixels; ++i) image.frames[0].alpha[i] = i % 3 == 0 ? 0 : 255;
  }
  return image;
}

struct LayerCase {
  const char* name;
  int width, height;
  bool alpha;
  int blend;
  int x, y;
};
// A failing case is printed by its name.
void PrintTo(const LayerCase& c, std::ostream* out) {
  *out << c.name;
}

class GlLayers : public GlAgainstSoftware, public testing::WithParamInterface<LayerCase> {};

// A 100 x 60 picture comes from a 128 x 128 texture of which 0.78125 x 0.46875 is shown:
// its rectangle covers the same pixels as in the software frame, with the same colours.
TEST_P(GlLayers, ALayerCoversTheSamePixelsAsInTheSoftwareFrame) {
  const LayerCase& c = GetParam();
  LoadGradient();
  RenderBoth(0, HalfPi);
  const std::vector<Pixel16> scene = Frame(*software_);
  const Image picture = TestPicture(c.width, c.height, c.alpha);
  Layer layer;
  layer.image = &picture;
  layer.blendMode = c.blend;
  for (RendererBase* renderer : renderers()) renderer->DrawLayer(layer, c.x, c.y);
  ExpectTheSameLayerPixels(scene);
}

INSTANTIATE_TEST_SUITE_P(Layers, GlLayers,
                         testing::Values(LayerCase{"100x60 plain", 100, 60, false, 0, 50, 70},
                                         LayerCase{"100x60 alpha", 100, 60, true, 0, 300, 200},
                                         LayerCase{"average", 33, 17, false, 1, 10, 10},
                                         LayerCase{"additive with alpha", 64, 64, true, 2, 600,
                                                   440}),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                           return casenames::caseName(info.index, info.param.name);
                         });

// A picture goes up into its texture once and is drawn from it frame after frame; whatever
// changed in the picture since the last frame shows in the next one.
struct PictureChange {
  const char* name;
  void (*change)(GlRenderer& renderer, Image& picture, Layer& layer);
};
// A failing case is printed by its name.
void PrintTo(const PictureChange& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Pixel16> OneColour(int width, int height, Pixel16 colour) {
  return std::vector<Pixel16>(static_cast<size_t>(width) * height, colour);
}

// A 100 x 60 picture with alpha and an opaque second frame of another colour.
Image TwoFramePicture() {
  Image picture = TestPicture(100, 60, true);
  auto frames = std::make_unique<ImageFrame[]>(2);
  frames[0] = std::move(picture.frames[0]);
  frames[1].pixels = std::make_unique<Pixel16[]>(100 * 60);
  std::fill_n(frames[1].pixels.get(), 100 * 60, Rgb565(0, 63, 31));
  frames[1].alpha = std::make_unique<uint8_t[]>(100 * 60);
  std::fill_n(frames[1].alpha.get(), 100 * 60, 255);
  picture.frames = std::move(frames);
  picture.frameCount = 2;
  return picture;
}

class GlPictureChanges : public GlAgainstSoftware,
                         public testing::WithParamInterface<PictureChange> {};

TEST_P(GlPictureChanges, TheNextFrameShowsTheChangedPicture) {
  LoadGradient();
  Image picture = TwoFramePicture();
  Layer layer;
  layer.image = &picture;
  RenderBoth(0, HalfPi);
  for (RendererBase* renderer : renderers()) renderer->DrawLayer(layer, 50, 70);
  const std::vector<Pixel16> before = Frame(*software_);
  gl_->Present();

  GetParam().change(*gl_, picture, layer);
  RenderBoth(0, HalfPi);
  const std::vector<Pixel16> scene = Frame(*software_);
  for (RendererBase* renderer : renderers()) renderer->DrawLayer(layer, 50, 70);
  ASSERT_NE(Frame(*software_), before);
  ExpectTheSameLayerPixels(scene);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GlPictureChanges,
    testing::Values(
        PictureChange{"pixels painted over",
                      [](GlRenderer&, Image& picture, Layer&) {
                        std::fill_n(picture.frames[0].pixels.get(), 100 * 60, Rgb565(31, 0, 31));
                      }},
        PictureChange{"alpha plane made opaque",
                      [](GlRenderer&, Image& picture, Layer&) {
                        std::fill_n(picture.frames[0].alpha.get(), 100 * 60, 255);
                      }},
        PictureChange{"next animation frame",
                      [](GlRenderer&, Image&, Layer& layer) { layer.currentFrame = 1; }},
        // The freed memory is likely to hold the new frame: the same addresses, other pixels.
        PictureChange{"frame stored again after being freed",
                      [](GlRenderer& renderer, Image& picture, Layer&) {
                        renderer.FreeImageFrame(&picture, 0);
                        const std::vector<uint32_t> yellow(100 * 60, 0xFFFFFF00);  // A R G B
                        ASSERT_TRUE(
                            renderer.SetImageFrame(&picture, 0, yellow.data(), 100, 60, 32));
                      }},
        PictureChange{"picture replaced by a larger one",
                      [](GlRenderer& renderer, Image& picture, Layer&) {
                        renderer.FreeImage(&picture);
                        const std::vector<Pixel16> pixels = OneColour(200, 150, Rgb565(31, 0, 0));
                        ASSERT_TRUE(
                            renderer.SetImageFrame(&picture, 0, pixels.data(), 200, 150, 16));
                      }}),
    [](const testing::TestParamInfo<PictureChange>& info) {
      return casenames::caseName(info.index, info.param.name);
    });

TEST_F(GlAgainstSoftware, AHalfWayFadeDarkensAsTheSoftwareFadeDoes) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  for (RendererBase* renderer : renderers()) {
    renderer->SetFade(1.0f, true);
    renderer->ApplyEffects(0.5f);
  }
  const std::vector<Pixel16> gl = Frame(*gl_), software = Frame(*software_);
  // Within the rounding of 5-6-5 channels (one step of a 5-bit channel is 8 of 255).
  EXPECT_LT(MeanDifference(gl, software), 5.0);
}

// ---- The overlay picture ---------------------------------------------------------------

// A picture of width x height, each pixel its own colour from its position.
Image OverlayPicture(int width, int height) {
  Image image = TestPicture(width, height, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.frames[0].pixels[static_cast<size_t>(y * width + x)] =
          Rgb565(x % 32, y % 64, 31 - x / 32);
  return image;
}

struct OverlayCase {
  const char* name;
  int halfWidth, halfHeight;
  Pixel16 border;
};
// A failing case is printed by its name.
void PrintTo(const OverlayCase& c, std::ostream* out) {
  *out << c.name;
}

class GlOverlay : public GlAgainstSoftware, public testing::WithParamInterface<OverlayCase> {};

// The picture fills the box of its half sizes centred on the screen, pixel for pixel, and
// every pixel outside the box has the border colour.
TEST_P(GlOverlay, ThePictureFillsItsCentredBoxAndTheBorderTheRest) {
  const OverlayCase& c = GetParam();
  LoadGradient();
  const Image picture = OverlayPicture(2 * c.halfWidth, 2 * c.halfHeight);
  gl_->SetOverlayImage(c.halfWidth, c.halfHeight, &picture, c.border);
  gl_->EnableOverlayImage(true);
  gl_->RenderScene(0);
  gl_->ApplyEffects(0);
  const std::vector<Pixel16> frame = Frame(*gl_);
  const int left = Width / 2 - c.halfWidth, top = Height / 2 - c.halfHeight;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const bool inside = x >= left && x < Width - left && y >= top && y < Height - top;
      const Pixel16 expected =
          inside
              ? picture.frames[0].pixels[static_cast<size_t>((y - top) * picture.width + x - left)]
              : c.border;
      ASSERT_EQ(frame[y * Width + x], expected) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, GlOverlay,
                         testing::Values(OverlayCase{"whole screen", 320, 240, 0x0000},
                                         OverlayCase{"200x100 red border", 100, 50, 0xF800},
                                         OverlayCase{"odd halves white border", 101, 37, 0xFFFF},
                                         OverlayCase{"square grey border", 64, 64, 0x8410},
                                         OverlayCase{"green border", 150, 200, 0x07E0}),
                         [](const testing::TestParamInfo<OverlayCase>& info) {
                           return casenames::caseName(info.index, info.param.name);
                         });

GLuint BoundTexture() {
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  return static_cast<GLuint>(texture);
}

// The texture is made at the first enabling; frames then draw it as it is (a change to the
// picture shows only at the next enabling, which fills the same texture again).
TEST_F(GlAgainstSoftware, TheOverlayTextureIsMadeOnceAndFilledAtEachEnabling) {
  LoadGradient();
  Image picture = OverlayPicture(Width, Height);
  std::fill_n(picture.frames[0].pixels.get(), Width * Height, Rgb565(31, 0, 0));
  gl_->SetOverlayImage(320, 240, &picture, 0);
  const auto shownCentre = [&] {
    gl_->RenderScene(0);
    gl_->ApplyEffects(0);
    return Frame(*gl_)[Height / 2 * Width + Width / 2];
  };
  gl_->EnableOverlayImage(true);
  const GLuint texture = BoundTexture();
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(shownCentre(), Rgb565(31, 0, 0));
  std::fill_n(picture.frames[0].pixels.get(), Width * Height, Rgb565(0, 0, 31));
  EXPECT_EQ(shownCentre(), Rgb565(31, 0, 0));
  gl_->EnableOverlayImage(false);
  const Pixel16 scene = shownCentre();
  EXPECT_NE(scene, Rgb565(31, 0, 0));
  gl_->EnableOverlayImage(true);
  EXPECT_EQ(BoundTexture(), texture);
  EXPECT_EQ(shownCentre(), Rgb565(0, 0, 31));
  // A picture taken away (its sprite unloaded) is not shown from the texture.
  gl_->SetOverlayImage(320, 240, nullptr, 0);
  EXPECT_EQ(shownCentre(), scene);
}

// An alpha plane blends the picture over the scene.
TEST_F(GlAgainstSoftware, AnOverlayPictureWithAlphaShowsTheSceneThroughIt) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  const std::vector<Pixel16> scene = Frame(*software_);
  Image picture = TestPicture(Width, Height, true);
  std::fill_n(picture.frames[0].pixels.get(), Width * Height, Rgb565(31, 63, 31));
  gl_->SetOverlayImage(320, 240, &picture, 0);
  gl_->EnableOverlayImage(true);
  gl_->ApplyEffects(0);
  const std::vector<Pixel16> frame = Frame(*gl_);
  for (int i : {0, 3, 3 * 1000, Width * Height - 3})
    EXPECT_EQ(frame[static_cast<size_t>(i)], scene[static_cast<size_t>(i)]) << i;  // alpha 0
  // Alpha 255: white, within the step that the 8-bit expansion of 5-6-5 loses (31 -> 248).
  for (int i : {1, 2, 1001, Width * Height - 1})
    EXPECT_LE(ChannelDistance(frame[static_cast<size_t>(i)], Rgb565(31, 63, 31)), 24) << i;
}

// The tiles go up once per scene, not once per frame; a movie's frames take the first six
// tile textures, so the scene goes up again after it.
TEST_F(GlAgainstSoftware, TilesAreUploadedOncePerSceneAndAgainAfterDirectFrames) {
  LoadCube();
  const uint64_t before = gl_->tileUploads();
  for (int frame = 0; frame < 3; ++frame) RenderBoth(0.5f, HalfPi);
  EXPECT_EQ(gl_->tileUploads() - before, 24u);
  const std::vector<Pixel16> scene = Frame(*gl_);

  ASSERT_TRUE(gl_->BeginDirectFrame(Width, Height));
  EXPECT_FALSE(gl_->BeginDirectFrame(Width, Height));
  void* pixels = nullptr;
  int pitch = 0, bits = 0;
  ASSERT_TRUE(gl_->LockDirectFrame(pixels, pitch, bits));
  EXPECT_EQ(pitch, Width * 2);
  EXPECT_EQ(bits, 16);
  std::fill_n(static_cast<Pixel16*>(pixels), Width * Height, Rgb565(0, 63, 0));
  gl_->UnlockDirectFrame(pixels);
  gl_->PresentDirectFrame();
  EXPECT_EQ(Frame(*gl_)[Width * 100 + 100], Rgb565(0, 63, 0));
  ASSERT_TRUE(gl_->EndDirectFrame());
  EXPECT_FALSE(gl_->LockDirectFrame(pixels, pitch, bits));

  RenderBoth(0.5f, HalfPi);
  EXPECT_EQ(gl_->tileUploads() - before, 24u + 6u + 24u);
  EXPECT_EQ(Frame(*gl_), scene);
}

// A movie's direct frame has the size of the movie's display and fills the screen as that
// display would, its proportions kept; one larger than the frame is shown scaled down.
struct DirectFrameCase {
  const char* name;
  int width, height;
  int left, top, right, bottom;  // where the picture lands in the 640 x 480 frame
};
// A failing case is printed by its name.
void PrintTo(const DirectFrameCase& c, std::ostream* out) {
  *out << c.name;
}

class GlDirectFrames : public GlAgainstSoftware,
                       public testing::WithParamInterface<DirectFrameCase> {};

// Quarter k of the picture (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
constexpr Pixel16 QuarterColours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};

TEST_P(GlDirectFrames, TheDirectFrameFillsTheScreenInItsProportions) {
  const DirectFrameCase& c = GetParam();
  ASSERT_TRUE(gl_->BeginDirectFrame(c.width, c.height));
  void* pixels = nullptr;
  int pitch = 0, bits = 0;
  ASSERT_TRUE(gl_->LockDirectFrame(pixels, pitch, bits));
  ASSERT_EQ(pitch, c.width * 2);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      static_cast<Pixel16*>(pixels)[y * c.width + x] =
          QuarterColours[(y * 2 / c.height) * 2 + x * 2 / c.width];
  gl_->UnlockDirectFrame(pixels);
  gl_->PresentDirectFrame();
  const std::vector<Pixel16> frame = Frame(*gl_);
  const int width = c.right - c.left, height = c.bottom - c.top;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int x = c.left + width / 4 + (quarter % 2) * width / 2;
    const int y = c.top + height / 4 + (quarter / 2) * height / 2;
    EXPECT_EQ(frame[y * Width + x], QuarterColours[quarter]) << "quarter " << quarter;
  }
  EXPECT_EQ(frame[c.top * Width + c.left], QuarterColours[0]);
  EXPECT_EQ(frame[(c.bottom - 1) * Width + c.right - 1], QuarterColours[3]);
  if (c.top > 0) {
    EXPECT_EQ(frame[(c.top - 1) * Width + Width / 2], 0);
  }
  if (c.left > 0) {
    EXPECT_EQ(frame[(Height / 2) * Width + c.left - 1], 0);
  }
  ASSERT_TRUE(gl_->EndDirectFrame());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GlDirectFrames,
    testing::Values(DirectFrameCase{"320x240 doubled", 320, 240, 0, 0, 640, 480},
                    DirectFrameCase{"640x480 as it is", 640, 480, 0, 0, 640, 480},
                    DirectFrameCase{"800x600 scaled down", 800, 600, 0, 0, 640, 480},
                    DirectFrameCase{"640x240 between bars", 640, 240, 0, 120, 640, 360},
                    DirectFrameCase{"200x300 between side bars", 200, 300, 160, 0, 480, 480}),
    [](const testing::TestParamInfo<DirectFrameCase>& info) {
      return casenames::caseName(info.index, info.param.name);
    });

TEST_F(GlAgainstSoftware, DescribeNamesTheDriver) {
  EXPECT_STREQ(gl_->Describe(1), "[HARDWARE] - 640 x 480 (16 bits)");
  EXPECT_GT(std::string(gl_->Describe(2)).size(), 2u);
  const std::string version = gl_->Describe(3);
  EXPECT_EQ(version.rfind("OpenGL ", 0), 0u);
  EXPECT_GT(version.size(), 8u);
  EXPECT_STREQ(gl_->Describe(4), "");
}

#ifndef GL_TESTS_ON_X11
// A drawable twice the frame's size, as a large or HiDPI window gives: the scene is drawn at
// the drawable's resolution, layers and text keep their 640 x 480 places, and ReadFrame
// scales the picture down to the 640 x 480 frame.
class GlOnALargeDrawable : public GlAgainstSoftware {
 protected:
  GlOnALargeDrawable() { drawableScale_ = 2; }
};

TEST_F(GlOnALargeDrawable, ReadFrameGivesThe640x480FrameWithLayersInTheirPlaces) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  Image picture = TestPicture(100, 60, false);
  std::fill_n(picture.frames[0].pixels.get(), 100 * 60, Rgb565(31, 0, 31));
  Layer layer;
  layer.image = &picture;
  for (RendererBase* renderer : renderers()) renderer->DrawLayer(layer, 50, 70);
  const std::vector<Pixel16> gl = Frame(*gl_), software = Frame(*software_);
  EXPECT_LT(MeanDifference(gl, software), 3.0);
  for (int y = 70; y < 130; ++y)
    for (int x = 50; x < 150; ++x)
      ASSERT_EQ(gl[y * Width + x], Rgb565(31, 0, 31)) << x << ", " << y;
  EXPECT_NE(gl[69 * Width + 60], Rgb565(31, 0, 31));
  EXPECT_NE(gl[80 * Width + 150], Rgb565(31, 0, 31));
}

struct WorkAreaCase {
  const char* name;
  platform::Rect workArea;
  int left, top;
};
// A failing case is printed by its name.
void PrintTo(const WorkAreaCase& c, std::ostream* out) {
  *out << c.name;
}

class GlWindowPlacement : public GlAgainstSoftware,
                          public testing::WithParamInterface<WorkAreaCase> {
 protected:
  GlWindowPlacement() { workArea_ = GetParam().workArea; }
};

// The same placement as the software back-end's: the 640 x 480 window centred in the work
// area, never above or left of it.
TEST_P(GlWindowPlacement, TheWindowIsCentredInTheWorkArea) {
  EXPECT_EQ(window_->windowRect().left, GetParam().left);
  EXPECT_EQ(window_->windowRect().top, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, GlWindowPlacement,
    testing::Values(WorkAreaCase{"full hd", {0, 0, 1920, 1040}, 640, 280},
                    WorkAreaCase{"odd remainders", {0, 0, 1025, 769}, 192, 144},
                    WorkAreaCase{"panels left and top", {200, 40, 1480, 1064}, 520, 312},
                    WorkAreaCase{"smaller than the window", {0, 0, 600, 400}, 0, 0},
                    WorkAreaCase{"small and offset", {30, 20, 630, 420}, 30, 20}),
    [](const testing::TestParamInfo<WorkAreaCase>& info) {
      return casenames::caseName(info.index, info.param.name);
    });

// Each GL swap is a frame presented on the headless platform, with the GL picture.
TEST_F(GlAgainstSoftware, PresentedFramesReachTheHeadlessPlatform) {
  LoadGradient();
  RenderBoth(0, HalfPi);
  gl_->Present();
  ASSERT_NE(headless_->lastFrame(), nullptr);
  EXPECT_EQ(headless_->lastFrame()->pixels, Frame(*software_));
}
#endif

}  // namespace
