// Layer banks: setters, animation timing and looping, anchoring, the composition order with
// the effects slotted in, and the warp layer hit test.
#include "render/layers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "render/effects.h"
#include "tests/pictures/layer_test_support.h"

namespace {

using pictures_test::MakeImage;
using pictures_test::TestFrame;
using testing::ElementsAre;

// RendererBase's three banks.
struct Banks {
  std::array<Layer, LayerCount> screen{};
  std::array<Layer, LayerCount> warp{};
  Layer cursor;
  // The view refers to these arrays and the cursor instead of copying them: the animation test
  // advances layers through a view and then reads the new frames from the banks. A Banks object
  // must therefore outlive any view taken from it.
  layers::LayerBanks view() { return {screen, warp, cursor}; }
};

// A viewport that starts at the default left and top, with the centre at half the size. A row
// takes two bytes a pixel to match the 16 bits, so a width of 640 gives rowBytes 1280.
Viewport ViewportOf(float width, float height) {
  Viewport v;
  v.right = v.width = width;
  v.bottom = v.height = height;
  v.centreX = v.halfWidth = width * 0.5f;
  v.centreY = v.halfHeight = height * 0.5f;
  v.rowBytes = static_cast<int>(width) * 2;
  v.bits = 16;
  return v;
}

// A canvas that projects a direction (yaw, pitch) to the pixel (yaw x 100, pitch x 100) when
// yaw < 3 and reports it behind the camera otherwise, and records what it is asked to do.
class RecordingCanvas : public layers::LayerCanvas {
 public:
  // Layers are told apart by address, so the canvas must get the same Banks object whose view is
  // composed, and that object must outlive the canvas.
  explicit RecordingCanvas(Banks& banks) : banks_(banks) {}
  bool ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) override {
    // The outputs stay unwritten on this path, so a caller may not use x, y or inverseDepth after
    // a false.
    if (yaw >= 3) return false;
    x = RoundHalfAway(yaw * 100);
    y = RoundHalfAway(pitch * 100);
    inverseDepth = 0.001f;
    return true;
  }
  void DrawLayer(const Layer& layer, int x, int y) override {
    // The position is recorded as the composer passes it, with the anchor already taken off, for
    // example "screen 30@95,46".
    calls.push_back(Name(layer) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void ApplyEffects(float seconds) override {
    // Whole milliseconds, cut off rather than rounded, keep the expected strings free of float
    // formatting: 0.25 s becomes "effects 250".
    calls.push_back("effects " + std::to_string(static_cast<int>(seconds * 1000)));
  }
  std::vector<std::string> calls;

 private:
  std::string Name(const Layer& layer) const {
    // The cursor lies outside both arrays, so it is compared first. A layer that is neither the
    // cursor nor in the screen bank is taken to be a warp layer, and the subtraction on the last
    // line relies on that.
    if (&layer == &banks_.cursor) return "cursor";
    if (&layer >= banks_.screen.data() && &layer < banks_.screen.data() + LayerCount)
      return "screen " + std::to_string(&layer - banks_.screen.data());
    return "warp " + std::to_string(&layer - banks_.warp.data());
  }
  Banks& banks_;
};

Image TenByTen() {
  return MakeImage(10, 10, 1, [](int, int, int) { return Pixel16(1); });
}

// Within a bank the higher index is drawn first and so ends up underneath. The full order is warp
// 127 to 1, screen 15 to 0, screen 127 to 16, warp 0, then the cursor. The pictures sit on both
// sides of each boundary (15 and 16, 0 and 1) to pin where the groups split.
TEST(ComposeLayers, DrawsBackToFrontWithTheEffectsAtTheirPoint) {
  Image picture = TenByTen();
  Banks banks;
  for (int i : {1, 7, 127}) layers::SetLayerImage(layers::LayerAt(banks.warp, i), &picture);
  for (int i : {0, 5, 15, 16, 20, 127})
    layers::SetLayerImage(layers::LayerAt(banks.screen, i), &picture);
  for (int i = 0; i < LayerCount; ++i) {
    layers::SetLayerPosition(layers::LayerAt(banks.warp, i), 0.5f, 0.5f);
    layers::SetLayerPosition(layers::LayerAt(banks.screen, i), 5, 5);
  }
  // Warp layer 0 is set apart from the other warp layers because it is drawn above the whole
  // screen bank. It gets its picture after its position here, so neither setter may undo the
  // other.
  layers::SetLayerImage(layers::LayerAt(banks.warp, 0), &picture);
  layers::SetLayerImage(&banks.cursor, &picture);
  layers::SetLayerPosition(&banks.cursor, 0, 0);
  const Viewport viewport = ViewportOf(640, 480);

  struct Case {
    int effectsOrder;
    std::vector<std::string> expected;
  };
  // The anchor (5, 5) comes off each position. Warp direction (0.5, 0.5) projects to (50, 50) and
  // is drawn at 45,45, a screen layer at (5, 5) is drawn at 0,0, and the cursor direction (2, 1)
  // projects to (200, 100) and gives 195,95.
  const std::vector<std::string> lower{"warp 127@45,45", "warp 7@45,45", "warp 1@45,45",
                                       "screen 15@0,0",  "screen 5@0,0", "screen 0@0,0"};
  const std::vector<std::string> upper{"screen 127@0,0", "screen 20@0,0", "screen 16@0,0",
                                       "warp 0@45,45", "cursor@195,95"};
  auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Order 0 applies the effects between screen layers 0 and 127, order 1 after the cursor, and
  // other values, negative ones included, not at all.
  const Case cases[] = {
      {0, joined(joined(lower, {"effects 250"}), upper)},
      {1, joined(joined(lower, upper), {"effects 250"})},
      {2, joined(lower, upper)},
      {-1, joined(lower, upper)},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, because the recorded calls would otherwise pile up from one
    // order to the next.
    RecordingCanvas canvas(banks);
    layers::ComposeLayers(banks.view(), viewport, c.effectsOrder, canvas, 0.25f, 2.0f, 1.0f);
    EXPECT_EQ(canvas.calls, c.expected) << "effects order " << c.effectsOrder;
  }
}

TEST(ComposeLayers, SkipsLayersBehindTheCameraAndPicturesWithoutFrames) {
  Image picture = TenByTen();
  Image empty;
  Banks banks;
  layers::SetLayerImage(layers::LayerAt(banks.warp, 3), &picture);
  layers::SetLayerPosition(layers::LayerAt(banks.warp, 3), 3.5f, 1.0f);  // behind
  layers::SetLayerImage(layers::LayerAt(banks.warp, 4), &picture);
  layers::SetLayerPosition(layers::LayerAt(banks.warp, 4), 1.0f, 1.0f);
  layers::SetLayerImage(layers::LayerAt(banks.screen, 40), &empty);
  layers::SetLayerImage(&banks.cursor, &picture);
  RecordingCanvas canvas(banks);
  layers::ComposeLayers(banks.view(), ViewportOf(640, 480), 7, canvas, 0, 3.2f, 1.0f);
  EXPECT_THAT(canvas.calls, ElementsAre("warp 4@95,95"));
}

// The drawn corner is the position minus the scaled anchor, rounded at the end. The viewport
// scales the anchor but not the position: at 1280 x 960 the anchor becomes (10, 10), so (100, 50)
// gives 90,40. At the authored size 100.4 - 5 = 95.4 rounds to 95 and 50.6 - 5 = 45.6 to 46.
TEST(ComposeLayers, AnchorScalesWithViewportAndLayerScale) {
  Image picture = TenByTen();  // anchor (5, 5)
  struct Case {
    const char* what;
    float viewportWidth, viewportHeight, scaleX, scaleY, x, y;
    std::string expected;
  };
  const Case cases[] = {
      {"authored size", 640, 480, 1, 1, 100.4f, 50.6f, "screen 30@95,46"},
      {"doubled viewport", 1280, 960, 1, 1, 100, 50, "screen 30@90,40"},
      // width trunc(15) x 0.5 = 7.5: 100.4 - 7.5 = 92.9; height trunc(5) x 0.5 = 2.5
      {"scaled", 640, 480, 1.5f, 0.5f, 100.4f, 50, "screen 30@93,48"},
      {"rounds half away from zero", 640, 480, 1, 1, 5.5f, -0.5f, "screen 30@1,-6"},
  };
  for (const Case& c : cases) {
    Banks banks;
    Layer* layer = layers::LayerAt(banks.screen, 30);
    layers::SetLayerImage(layer, &picture);
    layers::SetLayerScale(layer, c.scaleX, c.scaleY);
    layers::SetLayerPosition(layer, c.x, c.y);
    RecordingCanvas canvas(banks);
    // With effects order 5 and a cursor without a picture, the screen layer's draw is the sole
    // call, which lets the check compare a list of one.
    layers::ComposeLayers(banks.view(), ViewportOf(c.viewportWidth, c.viewportHeight), 5, canvas, 0,
                          0, 0);
    EXPECT_THAT(canvas.calls, ElementsAre(c.expected)) << c.what;
  }
}

// The cursor direction (1, 2) projects to (100, 200). The layer's position is added as an offset,
// giving (112, 197), and the anchor (0, 10) is taken off, giving 112,187.
TEST(ComposeLayers, CursorLayerSitsAtTheCursorPlusItsOffset) {
  Image picture = TenByTen();
  picture.anchorX = 0;
  picture.anchorY = 10;
  Banks banks;
  layers::SetLayerImage(&banks.cursor, &picture);
  layers::SetLayerPosition(&banks.cursor, 12, -3);
  RecordingCanvas canvas(banks);
  layers::ComposeLayers(banks.view(), ViewportOf(640, 480), 5, canvas, 0, 1.0f, 2.0f);
  EXPECT_THAT(canvas.calls, ElementsAre("cursor@112,187"));
}

// Frames shown after each of `steps` advances of `seconds`.
std::vector<int> FramesShown(int first, int last, int loop, float rate, float seconds, int steps) {
  // Eight frames cover the highest frame in the cases, 5, so the picture's own frame count does
  // not limit the result.
  Image picture = MakeImage(1, 1, 8, [](int, int, int) { return Pixel16(0); });
  Layer layer;
  layers::SetLayerImage(&layer, &picture);
  layers::SetLayerAnimation(&layer, first, last, loop, rate);
  // The first entry is the frame before any advance, so the result holds steps + 1 values.
  std::vector<int> shown{layers::ShownFrame(layer)};
  for (int i = 0; i < steps; ++i) {
    layers::AdvanceAnimation(layer, seconds);
    shown.push_back(layers::ShownFrame(layer));
  }
  return shown;
}

TEST(AdvanceAnimations, StepsAtTheFrameRateAndLoops) {
  struct Case {
    const char* what;
    int first, last, loop;
    float rate, seconds;
    std::vector<int> expected;
  };
  // The shown frame is the running position rounded, with halves going up. At 10 frames a second,
  // 0.05 s adds half a frame: 0.5 shows 1, 2.5 shows 3, and 3.5 would show 4, past the last frame
  // 3, so the animation returns to the loop frame. The overshoot is dropped: a 1 s pause adds ten
  // frames and still lands exactly on loop frame 1. A loop of -1 keeps the layer at its first
  // frame.
  const Case cases[] = {
      {"loops to 0", 0, 3, 0, 10, 0.1f, {0, 1, 2, 3, 0, 1, 2, 3, 0}},
      {"not animated", 0, 3, -1, 10, 0.1f, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"loops to 2", 1, 4, 2, 10, 0.1f, {1, 2, 3, 4, 2, 3, 4, 2, 3}},
      {"half frames round up", 0, 3, 0, 10, 0.05f, {0, 1, 1, 2, 2, 3, 3, 0, 1}},
      {"a long pause jumps to the loop frame", 0, 3, 1, 10, 1.0f, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"rate 0 stays", 2, 5, 0, 0, 0.1f, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
      {"negative rate stays", 2, 5, 0, -10, 0.1f, {2, 2, 2, 2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FramesShown(c.first, c.last, c.loop, c.rate, c.seconds, 8), c.expected) << c.what;
  }
}

TEST(AdvanceAnimations, MovesEveryBankAndOnlyLayersWithPictures) {
  Image picture = MakeImage(1, 1, 4, [](int, int, int) { return Pixel16(0); });
  Banks banks;
  // The animation is set before the picture, so this also requires that setting a picture keeps
  // the animation. Screen layer 9 gets an animation here but no picture below.
  for (Layer* layer : {layers::LayerAt(banks.warp, 127), layers::LayerAt(banks.screen, 0),
                       &banks.cursor, layers::LayerAt(banks.screen, 9)}) {
    layers::SetLayerAnimation(layer, 0, 3, 0, 10);
  }
  for (Layer* layer :
       {layers::LayerAt(banks.warp, 127), layers::LayerAt(banks.screen, 0), &banks.cursor})
    layers::SetLayerImage(layer, &picture);
  // 0.2 s at 10 frames a second is two frames, hence frame 2 in all three banks.
  layers::AdvanceAnimations(banks.view(), 0.2f);
  EXPECT_EQ(layers::ShownFrame(banks.warp[127]), 2);
  EXPECT_EQ(layers::ShownFrame(banks.screen[0]), 2);
  EXPECT_EQ(layers::ShownFrame(banks.cursor), 2);
  EXPECT_FLOAT_EQ(banks.screen[9].currentFrame, 0) << "a layer without picture stays";
  // A layer whose picture was set but never animated does not move either.
  Layer still;
  layers::SetLayerImage(&still, &picture);
  layers::AdvanceAnimation(still, 0.0f);
  layers::AdvanceAnimation(still, 0.5f);
  EXPECT_EQ(layers::ShownFrame(still), 0);
}

// Valid indexes run from 0 to 127. Because LayerAt answers null outside them and the setters
// ignore null, a caller can pass LayerAt's result straight to a setter without checking it.
TEST(LayerAt, OutsideTheBankIsNullAndIgnored) {
  Banks banks;
  EXPECT_EQ(layers::LayerAt(banks.screen, -1), nullptr);
  EXPECT_EQ(layers::LayerAt(banks.screen, 128), nullptr);
  EXPECT_EQ(layers::LayerAt(banks.warp, 127), &banks.warp[127]);
  // These calls have no expectation of their own: a setter that touched its null layer would crash
  // the test.
  layers::SetLayerImage(nullptr, nullptr);
  layers::SetLayerPosition(nullptr, 1, 2);
  layers::SetLayerScale(nullptr, 1, 2);
  layers::SetLayerBlend(nullptr, 2);
  layers::SetLayerAnimation(nullptr, 0, 1, 0, 5);
  layers::SetLayerBlend(&banks.cursor, 2);
  EXPECT_EQ(banks.cursor.blendMode, 2);
}

// The direction asked about is projected to a pixel and compared with the layer's rectangle on
// screen. Yaw 0.95 and 1.05 give pixels 95 and 105, which are still inside, while 94 and 106 are
// outside, and yaw 3.5 does not project at all.
TEST(HitWarpLayer, TestsTheUnscaledDisplayRectangleEdgesIncluded) {
  Image picture = TenByTen();  // anchor (5, 5): the layer at pixel (100, 100) spans 95..105
  Banks banks;
  Layer* layer = layers::LayerAt(banks.warp, 9);
  layers::SetLayerImage(layer, &picture);
  layers::SetLayerPosition(layer, 1.0f, 1.0f);
  // The scale must not matter for the hit test: if the tripled size counted, pixel 94 would fall
  // inside the picture and the fourth case would hit.
  layers::SetLayerScale(layer, 3, 3);
  RecordingCanvas canvas(banks);
  struct Case {
    float yaw, pitch;
    bool hit;
  };
  const Case cases[] = {{1.0f, 1.0f, true},   {0.95f, 0.95f, true}, {1.05f, 1.05f, true},
                        {0.94f, 1.0f, false}, {1.0f, 1.06f, false}, {3.5f, 1.0f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(layers::HitWarpLayer(layer, canvas, c.yaw, c.pitch), c.hit)
        << c.yaw << "," << c.pitch;
  layers::SetLayerPosition(layer, 3.5f, 1.0f);  // the layer itself behind the viewer
  EXPECT_FALSE(layers::HitWarpLayer(layer, canvas, 1.0f, 1.0f));
  layers::SetLayerImage(layer, nullptr);
  EXPECT_FALSE(layers::HitWarpLayer(layer, canvas, 1.0f, 1.0f));
  EXPECT_FALSE(layers::HitWarpLayer(nullptr, canvas, 1.0f, 1.0f));
}

// A canvas that really draws, with the software layer drawing and effects, into a frame.
class SoftwareCanvas : public layers::LayerCanvas {
 public:
  SoftwareCanvas(TestFrame& frame, EffectsState& effects) : frame_(frame), effects_(effects) {}
  // Any direction lands on pixel (300, 200), so the cursor's picture has a known place whatever
  // angles are passed.
  bool ProjectAngles(float, float, int& x, int& y, float&) override {
    x = 300;
    y = 200;
    return true;
  }
  void DrawLayer(const Layer& layer, int x, int y) override {
    software::DrawLayer(layer, x, y, frame_.surface());
  }
  void ApplyEffects(float seconds) override {
    effects::ApplySoftwareEffects(effects_, seconds, frame_.surface(), nullptr);
  }

 private:
  TestFrame& frame_;
  EffectsState& effects_;
};

// Screen layer 5 lies below both effects points, so it is faded in both cases. Layer 20 and the
// cursor are drawn after the effects with order 0 and keep their white, and before them with order
// 1, where they fade too.
TEST(ComposeLayers, FadeDarkensLowerLayersOnlyWithEffectsOrderZero) {
  Image white = MakeImage(10, 10, 1, [](int, int, int) { return Pixel16(0xFFFF); });
  struct Case {
    int effectsOrder;
    bool layer20Dark, cursorDark;
  };
  const Case cases[] = {{0, false, false}, {1, true, true}};
  for (const Case& c : cases) {
    Banks banks;
    for (int i : {5, 20}) {
      layers::SetLayerImage(layers::LayerAt(banks.screen, i), &white);
      // The layers are centred at x = 100 and x = 400, far enough apart for the pixels sampled
      // below to belong to one layer each.
      layers::SetLayerPosition(layers::LayerAt(banks.screen, i), 20.0f * i, 50);
    }
    layers::SetLayerImage(&banks.cursor, &white);
    // The state is made anew for each case, so each fade starts from its beginning.
    EffectsState effects;
    effects::SetEffectsOrder(effects, c.effectsOrder);
    effects::SetFade(effects, 1.0f, true);  // 0.5 s in: half way
    TestFrame frame(640, 480, 0);
    SoftwareCanvas canvas(frame, effects);
    layers::ComposeLayers(banks.view(), ViewportOf(640, 480), effects.effectsOrder, canvas, 0.5f, 0,
                          0);
    // This pixel is the reference for the others. It must be neither white nor black, or the
    // comparisons could not tell a half fade from none or from a complete one.
    const Pixel16 dark = frame.at(100, 50);  // screen layer 5
    EXPECT_LT(dark, 0xFFFF);
    EXPECT_NE(dark, 0);
    EXPECT_EQ(frame.at(400, 50), c.layer20Dark ? dark : 0xFFFF) << c.effectsOrder;
    EXPECT_EQ(frame.at(300, 200), c.cursorDark ? dark : 0xFFFF) << c.effectsOrder;
  }
}

}  // namespace
