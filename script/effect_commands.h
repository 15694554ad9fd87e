#pragma once
// Lens flare, display filter and screen effect commands of the engine command table.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// SET_LENS (element): empties the lens element. SET_LENS (element, sprite, position).
int commandSetLens(EngineInterface* engine, int line, int argc, char** argv);
// SET_LENSFLARE: off. SET_LENSFLARE (yaw, pitch): on, towards that direction in degrees.
int commandSetLensFlare(EngineInterface* engine, int line, int argc, char** argv);
// SET_FILTER_MODE (mode): SetFilterMode with the remainder of mode / 3 (sign of the mode).
int commandSetFilterMode(EngineInterface* engine, int line, int argc, char** argv);
// SET_FILTER_KEY (key): the key that cycles the filter mode; 0 disables it.
int commandSetFilterKey(EngineInterface* engine, int line, int argc, char** argv);
// SET_EFFECTS_MODE (mode): SetEffectsMode.
int commandSetEffectsMode(EngineInterface* engine, int line, int argc, char** argv);
// UNDERWATER_EFFECT: off. UNDERWATER_EFFECT (on): speed 20 when on is not 0, else off.
// UNDERWATER_EFFECT (1, speed): that speed.
int commandUnderwaterEffect(EngineInterface* engine, int line, int argc, char** argv);
// FADE (direction [, seconds = 2]): fades in (direction not 0) or out, to the end.
int commandFade(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
