// Animation blocks on the headless engine: PLAY_ANIMBLOC and STOP_ANIMBLOC, the frames they
// paint into the scene buffers, the variable set when a block ends, and the list that every
// warp load builds again.

#include <gtest/gtest.h>

#include "media/dct_encoder.h"
#include "media/warp_writer.h"
#include "tests/engine/warp_test_support.h"

namespace {

// A square of one colour.
media::RgbSquare SolidSquare(uint8_t red, uint8_t green, uint8_t blue) {
  media::RgbSquare square;
  for (size_t i = 0; i < square.size(); i += 3) {
    square[i] = red;
    square[i + 1] = green;
    square[i + 2] = blue;
  }
  return square;
}

std::vector<uint8_t> Frame(uint32_t position, const media::RgbSquare& square) {
  return media::MakeFrameChunk({position}, 75, media::EncodeDctBlocks({square}, 75));
}

// A grey warp of the layout with the blocks:
//   "once"  two frames at square 0 (red, then blue), no "JUMP";
//   "loop"  one frame at square 1 (green), "JUMP" to it;
//   "a", "b" two empty frames each, no "JUMP".
std::string AnimatedWarp(media::DctLayout layout) {
  const std::vector<uint8_t> rgb(
      size_t(media::LayoutWidth(layout)) * media::LayoutHeight(layout) * 3, 96);
  const std::vector<uint8_t> image =
      media::MakeImageChunkBody(50, media::EncodeDctImage(rgb.data(), layout, 50, nullptr));
  const std::vector<uint8_t> empty = media::MakeFrameChunk({}, 0, {});
  const std::vector<uint8_t> file = media::MakeWarpFile({
      media::MakeAnimationBlockChunk(
          "once", {Frame(0, SolidSquare(255, 0, 0)), Frame(0, SolidSquare(0, 0, 255))}, -1),
      layout == media::DctLayout::Cube ? media::MakeChunk("STWP", image)
                                       : media::MakeChunk("STPC", image),
      media::MakeAnimationBlockChunk("loop", {Frame(8, SolidSquare(0, 255, 0))}, 0),
      media::MakeAnimationBlockChunk("a", {empty, empty}, -1),
      media::MakeAnimationBlockChunk("b", {empty, empty}, -1),
  });
  return std::string(file.begin(), file.end());
}

class AnimBlockTest : public WarpEngineTest {
 protected:
  void loadAnimatedScript(const std::string& entry,
                          media::DctLayout layout = media::DctLayout::Picture) {
    writeLevelFile("anim.vr", AnimatedWarp(layout));
    writeFlatWarp("plain.vr");
    ASSERT_TRUE(
        loadScript("[VAR] : done = 0\n[VAR] : va = 0\n[VAR] : vb = 0\n"
                   "[WARP] : anim.vr , a.zon\n[TEST] : -1\n" +
                   entry + "[WARP] : plain.vr , p.zon\n"));
  }
  float variable(const char* name) {
    float value = -1;
    engine_->GetVariable(name, &value);
    return value;
  }
  const AnimBlock& block(size_t index) const { return engine_->animBlocks()[index]; }
  Pixel16 scenePixel(size_t index) {
    const bool flat = engine_->compiledScript().warps()[0].state == 1;
    Renderer* renderer = engine_->renderer();
    return (flat ? renderer->GetFlatImageBuffer() : renderer->GetCubeTileBuffer())[index];
  }
};

// The first frame is painted by PLAY_ANIMBLOC itself; the variable is set once, after the
// last frame, and the block stops.
TEST_F(AnimBlockTest, ABlockWithoutJumpSetsItsVariableOnceAndStops) {
  loadAnimatedScript("PLAY_ANIMBLOC(once, done, 7, 1000)\n");
  std::vector<float> seen;
  onFrame_ = [&](Engine& engine) {
    float value = 0;
    engine.GetVariable("done", &value);
    seen.push_back(value);
    // Cleared at once: a second end of the block would set it again.
    if (value != 0) engine.SetVariable("done", 0);
  };
  runFrames(6);
  // The first frame's update comes before any time has passed since PLAY_ANIMBLOC.
  EXPECT_EQ(seen, (std::vector<float>{0, 7, 0, 0, 0, 0}));
}

TEST_F(AnimBlockTest, TwoBlocksEndingInOneUpdateEndOneUpdateApart) {
  loadAnimatedScript("PLAY_ANIMBLOC(a, va, 1, 1000)\nPLAY_ANIMBLOC(b, vb, 2, 1000)\n");
  std::vector<std::pair<float, float>> seen;
  onFrame_ = [&](Engine& engine) {
    float a = 0, b = 0;
    engine.GetVariable("va", &a);
    engine.GetVariable("vb", &b);
    seen.emplace_back(a, b);
  };
  runFrames(3);
  EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 2}}));
}

struct LayoutCase {
  media::DctLayout layout;
  const char* name;
};
// A failing case is printed by its name.
void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}
class AnimBlockLayoutTest : public AnimBlockTest, public testing::WithParamInterface<LayoutCase> {};

// Frames go into the scene buffer of the warp's kind, square by square, and a looping block
// plays on until it is stopped.
TEST_P(AnimBlockLayoutTest, FramesPaintTheSceneBufferOfTheWarp) {
  loadAnimatedScript("", GetParam().layout);
  engine_->GotoWarp("anim.vr");
  ASSERT_EQ(engine_->animBlockNames().size(), 4u);
  const Pixel16 grey = scenePixel(0);
  EXPECT_EQ(scenePixel(8), grey);
  engine_->PlayAnimBlock("once", "done", 1, 1000);
  const Pixel16 red = scenePixel(0);
  EXPECT_NE(red, grey);
  EXPECT_EQ(red >> 11, 31) << "red in 5-6-5";
  EXPECT_EQ(scenePixel(8), grey) << "the square to the right is not part of the frame";
  engine_->PlayAnimBlock("loop", "done", 1, 1000);
  EXPECT_NE(scenePixel(8), grey);
  EXPECT_TRUE(block(0).playing);
  EXPECT_TRUE(block(1).playing);
}

INSTANTIATE_TEST_SUITE_P(Layouts, AnimBlockLayoutTest,
                         testing::Values(LayoutCase{media::DctLayout::Picture, "flat"},
                                         LayoutCase{media::DctLayout::Cube, "cube"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimBlockTest, PlayAndStopFindBlocksByTheirExactNames) {
  loadAnimatedScript("");
  engine_->GotoWarp("anim.vr");
  engine_->PlayAnimBlock("LOOP", "done", 1, 1000);  // case matters
  engine_->PlayAnimBlock("missing", "done", 1, 1000);
  for (const AnimBlock& anim : engine_->animBlocks()) EXPECT_FALSE(anim.playing);
  engine_->PlayAnimBlock("loop", "done", 3, 1000);
  ASSERT_TRUE(block(1).playing);
  EXPECT_FLOAT_EQ(block(1).interval, 0.001f);
  // Playing again changes nothing: not the value, not the rate.
  engine_->PlayAnimBlock("loop", "other", 5, 10);
  EXPECT_EQ(block(1).variable, "done");
  EXPECT_FLOAT_EQ(block(1).value, 3);
  EXPECT_FLOAT_EQ(block(1).interval, 0.001f);
  engine_->StopAnimBlock("loop", 1);
  EXPECT_TRUE(block(1).playing) << "a set flag leaves the block playing";
  engine_->StopAnimBlock("loop", 0);
  EXPECT_FALSE(block(1).playing);
  EXPECT_EQ(variable("done"), 0) << "stopping sets no variable";
}

TEST_F(AnimBlockTest, EveryWarpLoadBuildsTheListAgain) {
  loadAnimatedScript("");
  engine_->GotoWarp("anim.vr");
  engine_->PlayAnimBlock("loop", "done", 1, 1000);
  ASSERT_TRUE(block(1).playing);
  engine_->GotoWarp("plain.vr");
  EXPECT_TRUE(engine_->animBlocks().empty());
  engine_->GotoWarp("anim.vr");
  ASSERT_EQ(engine_->animBlocks().size(), 4u);
  EXPECT_STREQ(engine_->animBlockNames()[3].data(), "b");
  for (const AnimBlock& anim : engine_->animBlocks()) EXPECT_FALSE(anim.playing);
}

// Without a rate the interval stays as it was, 0 for a block never played: the update that
// PLAY_ANIMBLOC runs shows the next frame at once.
TEST_F(AnimBlockTest, ABlockWithoutARateShowsAFrameOnEveryUpdate) {
  loadAnimatedScript("");
  engine_->GotoWarp("anim.vr");
  engine_->PlayAnimBlock("once", "done", 4, 0);
  EXPECT_FALSE(block(0).playing);
  EXPECT_EQ(scenePixel(0) & 31, 31) << "blue, the last frame";
  EXPECT_EQ(variable("done"), 4);
}

// The commands: PLAY_ANIMBLOC needs its two names, the numbers take their defaults;
// STOP_ANIMBLOC's flag is set only by a non-zero second argument.
TEST_F(AnimBlockTest, CommandsPassTheirArguments) {
  loadAnimatedScript("");
  engine_->GotoWarp("anim.vr");
  engine_->ExecuteLine("PLAY_ANIMBLOC(loop, done, , )");
  ASSERT_TRUE(block(1).playing);
  EXPECT_FLOAT_EQ(block(1).value, 0);
  EXPECT_FLOAT_EQ(block(1).interval, 1.0f / 25);
  engine_->ExecuteLine("STOP_ANIMBLOC(loop, 1)");
  EXPECT_TRUE(block(1).playing);
  engine_->ExecuteLine("STOP_ANIMBLOC(loop)");
  EXPECT_FALSE(block(1).playing);
  engine_->ExecuteLine("PLAY_ANIMBLOC(loop)");
  EXPECT_FALSE(block(1).playing);
  EXPECT_EQ(countLogged("!Line -1: PLAY_ANIMBLOC - number of parameters error"), 1);
}

}  // namespace
