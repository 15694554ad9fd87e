/*
 * Turns sprite statements into engine calls that load, show, clear or set the mode of sprites. A
 * handler first checks its argument count, then reads the values, and calls the engine only once
 * nothing has been refused. The screen and warp show commands share the channel and sprite
 * helpers, and all three show commands share the animation reader. Nothing is kept here between
 * calls, and each handler returns 0 even when it refuses.
 */
#include "script/sprite_commands.h"

#include "script/command_arguments.h"
#include "script/values.h"

namespace script {
namespace {

// The optional frame range, loop and rate of the show commands, from argument first on.
struct Animation {
  int firstFrame, lastFrame, loop;
  float rate;
};

// Reads four arguments in a row from first: with first = 5 they are 5 and 6 for the frames, 7 for
// loop and 8 for rate.
Animation animationFrom(const CommandCall& call, int first) {
  return {call.integerOr(first, 0), call.integerOr(first + 1, 0), call.integerOr(first + 2, -1),
          call.numberOr(first + 3, 25)};
}

// The channel in argument 1 of SPRITE_SCREEN and SPRITE_WARP; an empty one is no channel.
bool spriteChannel(const CommandCall& call, int* channel) {
  float value = 0;
  // Evaluating an empty text succeeds without writing a value, so without the blank test a missing
  // channel would pass as channel 0. The output is written only on success.
  if (!call.isBlank(1) && call.engine().EvaluateToken(call.text(1), &value)) {
    *channel = truncateToInt(value);
    return true;
  }
  call.engine().Log("!Line %d: no valid sprite channel", call.line());
  return false;
}

// The channel's sprite: none for the call with only a channel, which empties it.
const char* channelSprite(const CommandCall& call) {
  // The null name is what tells the engine to empty the channel, so text(2) is read only when more
  // than the channel was given.
  return call.count() == 1 ? nullptr : call.text(2);
}

}  // namespace

int commandSpriteLoad(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  // Four arguments are refused because x would come without y.
  if (!call.acceptCount({1, 2, 3, 5}, "number of parameters error")) return 0;
  if (call.count() == 1) {
    engine->UnloadSprite(call.text(1));
  } else {
    engine->LoadSprite(call.text(1), call.text(2), call.integerOr(3, -1), call.integerOr(4, -1),
                       call.integerOr(5, -1));
  }
  return 0;
}

int commandSpriteScreen(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 2, 4, 5, 6, 7, 8}, "number of parameters error")) return 0;
  int channel = 0;
  float x = 0, y = 0;
  // Unlike the animation values, a position that is refused ends the command instead of taking a
  // default. The zeros set above stand when a position is accepted without being written.
  if (!spriteChannel(call, &channel) || !call.number(3, &x) || !call.number(4, &y)) return 0;
  Animation animation = animationFrom(call, 5);
  engine->ShowScreenSprite(channel, channelSprite(call), x, y, animation.firstFrame,
                           animation.lastFrame, animation.loop, animation.rate);
  return 0;
}

int commandSpriteWarp(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0, 1, 2, 4, 5, 6, 7, 8}, "number of parameters error")) return 0;
  // The bare command must be handled before spriteChannel, which would log an error for the
  // missing channel.
  if (call.count() == 0) {
    engine->ClearWarpSprites();
    return 0;
  }
  int channel = 0;
  float yaw = 0, pitch = 0;
  if (!spriteChannel(call, &channel) || !call.degrees(3, &yaw) || !call.degrees(4, &pitch)) {
    return 0;
  }
  Animation animation = animationFrom(call, 5);
  engine->ShowWarpSprite(channel, channelSprite(call), yaw, pitch, animation.firstFrame,
                         animation.lastFrame, animation.loop, animation.rate);
  return 0;
}

int commandSpriteCursor(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0, 1, 3, 4, 5, 6, 7}, "number of parameters error")) return 0;
  Animation animation = animationFrom(call, 4);
  // There is no channel here, so the name is argument 1 and the animation starts at 4. A bad
  // offset becomes 0 and the sprite is still shown.
  engine->ShowCursorSprite(call.count() == 0 ? nullptr : call.text(1), call.numberOr(2, 0),
                           call.numberOr(3, 0), animation.firstFrame, animation.lastFrame,
                           animation.loop, animation.rate);
  return 0;
}

int commandSpriteScreenMode(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2}, "number of parameters error (2)")) return 0;
  engine->SetScreenSpriteMode(call.integerOr(1, 0), call.integerOr(2, 0));
  return 0;
}

int commandSpriteWarpMode(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2}, "number of parameters error (2)")) return 0;
  engine->SetWarpSpriteMode(call.integerOr(1, 0), call.integerOr(2, 0));
  return 0;
}

int commandSpriteCursorMode(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1}, "number of parameters error (1)")) return 0;
  engine->SetCursorSpriteMode(call.integerOr(1, 0));
  return 0;
}

}  // namespace script
