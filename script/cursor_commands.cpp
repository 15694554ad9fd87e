/*
 * Script command handlers for the mouse cursor, the mouse buttons and the click modes. Each wraps
 * its arguments in a CommandCall, checks their count, evaluates them and only then calls the
 * engine. Bad arguments are logged where a check or a required number fails, and the handler
 * returns 0 whether or not it did anything.
 */
#include "script/cursor_commands.h"

#include <algorithm>

#include "script/command_arguments.h"

namespace script {
namespace {

constexpr int CursorSlots = 64;

// The cursor slot in argument 1: it must evaluate and lie in 0 ... 63.
bool cursorSlot(const CommandCall& call, int* slot) {
  *slot = -1;  // an empty slot is no cursor number
  if (!call.integer(1, slot)) return false;
  // A blank argument passes integer without a write, so slot is still -1 and is refused here with
  // the message below.
  if (*slot >= 0 && *slot < CursorSlots) return true;
  call.engine().Log("!Line %d: '%s' not a cursor number (0 - 63)", call.line(), call.text(1));
  return false;
}

// The click modes: on only for a mode of exactly 1; a mode that does not evaluate is 1.
int clickMode(EngineInterface* engine, int line, int argc, char** argv,
              void (EngineInterface::*apply)(int)) {
  // The engine setter arrives as a member pointer, so both click commands share one rule: 1 gives
  // 1, 2 and 1.5 give 0, and a blank argument gives the default of 1.
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1}, "number of parameters error (1)")) return 0;
  (engine->*apply)(call.numberOr(1, 1) == 1.0f ? 1 : 0);
  return 0;
}

}  // namespace

// Takes a slot and an image, optionally with both hot spot coordinates; three arguments are
// refused because one coordinate alone is no position.
int commandCursorLoad(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2, 4}, "number of parameters error (2 - 4)")) return 0;
  int slot = 0;
  if (!cursorSlot(call, &slot)) return 0;
  engine->LoadCursorImage(slot, call.text(2));
  if (call.count() == 4) {
    int x = 0, y = 0;
    // Both coordinates must evaluate before the hot spot is set, and a blank one counts as 0. If
    // either fails, the image loaded above stays in place.
    if (call.integer(3, &x) && call.integer(4, &y)) engine->SetCursorHotSpot(slot, x, y);
  }
  return 0;
}

int commandCursorClose(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1}, "number of parameters error (1)")) return 0;
  int slot = 0;
  if (cursorSlot(call, &slot)) engine->CloseCursorImage(slot);
  return 0;
}

int commandCursorSet(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({2}, "number of parameters error (2)")) return 0;
  int which = 0, slot = 0;
  // The second argument is evaluated only if the first succeeded, so at most one unknown token is
  // logged.
  if (call.integer(1, &which) && call.integer(2, &slot)) engine->SelectCursor(which, slot);
  return 0;
}

int commandCursorSetSpeed(EngineInterface* engine, int line, int argc, char** argv) {
  int speed = 0;
  // Clamping comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where the cast
  // alone would give 44 and 251.
  if (!CommandCall(engine, line, argc, argv).oneInteger(&speed)) return 0;
  // The speed is a byte; out-of-range values are held to its range rather than wrapped.
  engine->SetCursorSpeed(static_cast<uint8_t>(std::clamp(speed, 0, 255)));
  return 0;
}

int commandCursorMode(EngineInterface* engine, int line, int argc, char** argv) {
  int mode = 0;
  if (CommandCall(engine, line, argc, argv).oneInteger(&mode)) engine->SetCursorMode(mode);
  return 0;
}

// The argument is the name of the variable that receives the button state, so it is passed on as
// text and not evaluated. The mouse position is fetched only because the call delivers it too.
int commandGetMouseButton(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1}, "number of parameters error (1)")) return 0;
  int16_t x = 0, y = 0;
  int buttons = 0;
  engine->GetMouseState(&x, &y, &buttons);
  engine->SetVariable(call.text(1), static_cast<float>(buttons));  // no such variable: nothing
  return 0;
}

int commandSetMouseButtonMask(EngineInterface* engine, int line, int argc, char** argv) {
  int mask = 0;
  if (CommandCall(engine, line, argc, argv).oneInteger(&mask)) {
    // Keeps the low 16 bits, so 65537 becomes 1.
    engine->SetMouseButtonMask(static_cast<uint16_t>(mask));
  }
  return 0;
}

int commandZonesClickMode(EngineInterface* engine, int line, int argc, char** argv) {
  return clickMode(engine, line, argc, argv, &EngineInterface::SetZonesClickMode);
}

int commandSpritesClickMode(EngineInterface* engine, int line, int argc, char** argv) {
  return clickMode(engine, line, argc, argv, &EngineInterface::SetSpritesClickMode);
}

}  // namespace script
