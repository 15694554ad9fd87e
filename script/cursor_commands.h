#pragma once
// Cursor and mouse commands of the engine command table.
// Each is a CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// CURSOR_LOAD (slot 0-63, image file [, hot-spot x, hot-spot y]).
int commandCursorLoad(EngineInterface* engine, int line, int argc, char** argv);
// CURSOR_CLOSE (slot 0-63).
int commandCursorClose(EngineInterface* engine, int line, int argc, char** argv);
// CURSOR_SET (which: 0 normal, else over a zone; slot): SelectCursor.
int commandCursorSet(EngineInterface* engine, int line, int argc, char** argv);
// CURSOR_SET_SPEED (speed): SetCursorSpeed, the speed held to 0 ... 255.
int commandCursorSetSpeed(EngineInterface* engine, int line, int argc, char** argv);
// CURSOR_MODE (_CURSOR_STATIC, _CURSOR_BOUND or _CURSOR_FOLLOW): SetCursorMode.
int commandCursorMode(EngineInterface* engine, int line, int argc, char** argv);
// GET_MOUSE_BUTTON (variable): stores the button bits in the variable, if there is one.
int commandGetMouseButton(EngineInterface* engine, int line, int argc, char** argv);
// SET_MOUSE_BUTTON_MASK (mask): SetMouseButtonMask with the mask's low 16 bits.
int commandSetMouseButtonMask(EngineInterface* engine, int line, int argc, char** argv);
// ZONES_CLICK_MODE (mode): SetZonesClickMode, 1 only for a mode of exactly 1 (also the
// default when the mode does not evaluate).
int commandZonesClickMode(EngineInterface* engine, int line, int argc, char** argv);
// SPRITES_CLICK_MODE (mode): SetSpritesClickMode by the same rule.
int commandSpritesClickMode(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
