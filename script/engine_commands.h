#pragma once
// The engine's own command table, searched before the game's. Its entries keep the order
// of the engine command set (END, END_SCRIPT, QUIT_SCRIPT, GOTO_WARP, ...); commands of
// later groups are added in their places.

#include "engine/engine_interface.h"

namespace script {

// The engine command table, ended by an entry with a null name. Static; never freed.
const GameCommand* engineCommandTable();

}  // namespace script
