/*
 * Turns script calls for lens, filter, underwater and fade effects into calls on the engine
 * interface. Each handler wraps its arguments in a CommandCall, checks and converts the ones it
 * needs, and reaches the engine only when that succeeds. All of them return 0, so none of these
 * commands stops the running block, even after an error.
 */
#include "script/effect_commands.h"

#include "script/command_arguments.h"

namespace script {
namespace {

// The ripple speed UNDERWATER_EFFECT (on) switches on.
constexpr float DefaultUnderwaterSpeed = 20;

}  // namespace

int commandSetLens(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 3}, "number of parameters error (1 or 3)")) return 0;
  int element = 0;
  float position = 0;
  if (!call.integer(1, &element)) return 0;
  if (call.count() == 1) {
    // The null sprite is what empties the element.
    engine->SetLensElement(element, nullptr, 0);
  } else if (call.number(3, &position)) {
    engine->SetLensElement(element, call.text(2), position);
  }
  return 0;
}

int commandSetLensFlare(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0, 2}, "number of parameters error (0 or 2)")) return 0;
  float yaw = 0, pitch = 0;
  if (call.count() == 0) {
    engine->DisableLensFlare();
  } else if (call.degrees(1, &yaw) && call.degrees(2, &pitch)) {
    engine->EnableLensFlare(yaw, pitch);
  }
  return 0;
}

int commandSetFilterMode(EngineInterface* engine, int line, int argc, char** argv) {
  int mode = 0;
  // The remainder keeps the sign of the mode: 5 gives 2 and -4 gives -1.
  if (CommandCall(engine, line, argc, argv).oneInteger(&mode)) engine->SetFilterMode(mode % 3);
  return 0;
}

int commandSetFilterKey(EngineInterface* engine, int line, int argc, char** argv) {
  int key = 0;
  if (CommandCall(engine, line, argc, argv).oneInteger(&key)) engine->SetFilterKey(key);
  return 0;
}

int commandSetEffectsMode(EngineInterface* engine, int line, int argc, char** argv) {
  int mode = 0;
  if (CommandCall(engine, line, argc, argv).oneInteger(&mode)) engine->SetEffectsMode(mode);
  return 0;
}

int commandUnderwaterEffect(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0, 1, 2}, "number of parameters error")) return 0;
  float first = 0, speed = 0;
  if (call.count() == 0) {
    engine->SetUnderwaterEffect(0);
  } else if (!call.number(1, &first)) {
    return 0;
  } else if (call.count() == 1) {
    // One argument is a plain switch: 0.5 also gives the default speed, not a speed of 0.5.
    engine->SetUnderwaterEffect(first != 0.0f ? DefaultUnderwaterSpeed : 0);
  } else if (first != 1.0f) {
    // With two arguments the first has to be exactly 1, so (0, 30) only logs and leaves the effect
    // as it was.
    call.logCountError("number of parameters error");
  } else if (call.number(2, &speed)) {
    engine->SetUnderwaterEffect(speed);
  }
  return 0;
}

int commandFade(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 2}, "number of parameters error (1 or 2)")) return 0;
  float direction = 0, seconds = 2;
  // seconds keeps its preset 2 when the call has only a direction.
  if (!call.number(1, &direction) || !call.number(2, &seconds)) return 0;
  engine->StartFade(direction != 0.0f ? 1 : 0, seconds);
  return 0;
}

}  // namespace script
