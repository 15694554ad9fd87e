#pragma once
// Sprite commands of the engine command table. The three show commands take, after their
// own arguments, the optional first frame (0), last frame (0), loop (-1) and frame rate (25);
// each that does not evaluate takes its default.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// SPRITE_LOAD (name): UnloadSprite. SPRITE_LOAD (name, file [, frame [, x, y]]): LoadSprite,
// with -1 for a frame, x or y that is absent or does not evaluate.
int commandSpriteLoad(EngineInterface* engine, int line, int argc, char** argv);
// SPRITE_SCREEN (channel): empties the screen channel.
// SPRITE_SCREEN (channel, name [, x, y [, frames...]]): shows the sprite at x, y.
int commandSpriteScreen(EngineInterface* engine, int line, int argc, char** argv);
// SPRITE_WARP: clears every warp sprite. Otherwise as SPRITE_SCREEN with yaw and pitch in
// degrees in place of x and y.
int commandSpriteWarp(EngineInterface* engine, int line, int argc, char** argv);
// SPRITE_CURSOR: no cursor sprite. SPRITE_CURSOR (name [, x, y [, frames...]]): the sprite
// follows the cursor at offset x, y (0 when absent or not evaluating).
int commandSpriteCursor(EngineInterface* engine, int line, int argc, char** argv);
// SPRITE_SCREEN_MODE (channel, blend mode), SPRITE_WARP_MODE (channel, blend mode),
// SPRITE_CURSOR_MODE (blend mode): 0 for an argument that does not evaluate.
int commandSpriteScreenMode(EngineInterface* engine, int line, int argc, char** argv);
int commandSpriteWarpMode(EngineInterface* engine, int line, int argc, char** argv);
int commandSpriteCursorMode(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
