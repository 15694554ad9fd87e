#pragma once
// Warp commands of the engine command table: switching warps, jump keys and zone events.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// GOTO_WARP (warp name): GotoWarp, then stops the block.
int commandGotoWarp(EngineInterface* engine, int line, int argc, char** argv);
// GO_BACK: GoBack, then stops the block.
int commandGoBack(EngineInterface* engine, int line, int argc, char** argv);
// SET_JUMP_KEY (key [, warp name]): SetJumpKey with the name, or null to remove the jump.
int commandSetJumpKey(EngineInterface* engine, int line, int argc, char** argv);
// EVENT (zone index [, event kind]): FireZoneEvent; with one argument a click whose result
// is passed on, with two the event kind and never a stop.
int commandEvent(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
