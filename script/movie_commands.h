#pragma once
// Movie and animation block commands of the engine command table.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// PLAY_MOVIE (file): plays the movie to its end before the next statement.
int commandPlayMovie(EngineInterface* engine, int line, int argc, char** argv);
// PLAY_ANIMBLOC (block, variable, value = 0, frames a second = 25): starts the block of the
// current warp; when it ends the variable receives the value.
int commandPlayAnimBlock(EngineInterface* engine, int line, int argc, char** argv);
// STOP_ANIMBLOC (block [, flag]): StopAnimBlock, the flag true only when given and not 0.
int commandStopAnimBlock(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
