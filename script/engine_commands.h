#pragma once
// The engine's own command table of 50 commands, searched before the game's: END,
// END_SCRIPT, QUIT_SCRIPT, GOTO_WARP, GO_BACK, ... BREAK, ADD ... NOT, in the order of the
// command set. The handlers live in the *_commands files of their groups.

#include "engine/engine_interface.h"

namespace script {

// The engine command table, ended by an entry with a null name. Static; never freed.
const GameCommand* engineCommandTable();

}  // namespace script
