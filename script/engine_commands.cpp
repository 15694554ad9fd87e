/*
 * Maps the script words of the engine command set to their handler functions and hands the map out
 * as one constant array. Script::findCommand walks such a table entry by entry, ignoring case, and
 * takes the engine's before the game's, so a word found here hides a game command of the same
 * name. The handler it finds is then called with the parsed arguments, and a return value of 1
 * stops the running block. The null entry is the only end mark that search has, so new commands go
 * before it.
 */
#include "script/engine_commands.h"

#include "script/cursor_commands.h"
#include "script/effect_commands.h"
#include "script/flow_commands.h"
#include "script/movie_commands.h"
#include "script/sound_commands.h"
#include "script/sprite_commands.h"
#include "script/view_commands.h"
#include "script/warp_commands.h"

namespace script {
namespace {

// The order is part of the command set: lookup takes the first match.
constexpr GameCommand engineCommands[] = {
    {"END", commandEnd},
    {"END_SCRIPT", commandEnd},
    {"QUIT_SCRIPT", commandEnd},
    {"GOTO_WARP", commandGotoWarp},
    {"GO_BACK", commandGoBack},
    {"SET_JUMP_KEY", commandSetJumpKey},
    {"SET_VIEW_ANGLE", commandSetViewAngle},
    {"SET_VIEW_CLIP", commandSetViewClip},
    {"INTERPOLATE_VIEW", commandInterpolateView},
    {"PLAY_SOUND", commandPlaySound},
    {"PLAY_3DSOUND", commandPlay3DSound},
    {"STOP_SOUND", commandStopSound},
    {"PLAY_MUSIC", commandPlayMusic},
    {"STOP_MUSIC", commandStopMusic},
    {"SET_MUSIC_VOLUME", commandSetMusicVolume},
    {"PLAY_MOVIE", commandPlayMovie},
    {"PLAY_ANIMBLOC", commandPlayAnimBlock},
    {"STOP_ANIMBLOC", commandStopAnimBlock},
    {"CURSOR_LOAD", commandCursorLoad},
    {"CURSOR_CLOSE", commandCursorClose},
    {"CURSOR_SET", commandCursorSet},
    {"CURSOR_SET_SPEED", commandCursorSetSpeed},
    {"CURSOR_MODE", commandCursorMode},
    {"GET_MOUSE_BUTTON", commandGetMouseButton},
    {"SET_MOUSE_BUTTON_MASK", commandSetMouseButtonMask},
    {"ZONES_CLICK_MODE", commandZonesClickMode},
    {"SPRITES_CLICK_MODE", commandSpritesClickMode},
    {"SPRITE_LOAD", commandSpriteLoad},
    {"SPRITE_SCREEN", commandSpriteScreen},
    {"SPRITE_WARP", commandSpriteWarp},
    {"SPRITE_CURSOR", commandSpriteCursor},
    {"SPRITE_SCREEN_MODE", commandSpriteScreenMode},
    {"SPRITE_WARP_MODE", commandSpriteWarpMode},
    {"SPRITE_CURSOR_MODE", commandSpriteCursorMode},
    {"SET_LENS", commandSetLens},
    {"SET_LENSFLARE", commandSetLensFlare},
    {"SET_FILTER_MODE", commandSetFilterMode},
    {"SET_FILTER_KEY", commandSetFilterKey},
    {"SET_EFFECTS_MODE", commandSetEffectsMode},
    {"UNDERWATER_EFFECT", commandUnderwaterEffect},
    {"FADE", commandFade},
    {"EVENT", commandEvent},
    {"BREAK", commandBreak},
    {"ADD", commandAdd},
    {"SUB", commandSub},
    {"MUL", commandMul},
    {"DIV", commandDiv},
    {"AND", commandAnd},
    {"OR", commandOr},
    {"NOT", commandNot},
    {nullptr, nullptr},
};

}  // namespace

// No length comes with the pointer, so callers have to stop at the null name. END, END_SCRIPT and
// QUIT_SCRIPT share one handler, which can tell them apart only by argv[0].
const GameCommand* engineCommandTable() {
  return engineCommands;
}

}  // namespace script
