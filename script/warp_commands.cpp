/*
 * Handlers that switch warps, set jump keys and fire zone events by way of a CommandCall. The
 * return value steers the calling block: 1 stops it, 0 lets it go on. A wrong count or a failed
 * argument returns 0 before the engine is called.
 */
#include "script/warp_commands.h"

#include "script/command_arguments.h"
#include "script/script.h"

namespace script {

int commandGotoWarp(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1}, "number of parameters error (1)")) return 0;
  engine->GotoWarp(call.text(1));
  return 1;
}

int commandGoBack(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({0}, "no parameter expected")) return 0;
  engine->GoBack();
  return 1;
}

int commandSetJumpKey(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 2}, "no parameter expected (1 or 2)")) return 0;
  int key = 0;
  // The key is read first, so if it does not evaluate no jump is changed.
  if (!call.integer(1, &key)) return 0;
  // An empty warp name counts as none: the key's jump is removed.
  engine->SetJumpKey(key, call.isBlank(2) ? nullptr : call.text(2));
  return 0;
}

int commandEvent(EngineInterface* engine, int line, int argc, char** argv) {
  CommandCall call(engine, line, argc, argv);
  if (!call.acceptCount({1, 2}, "number of parameters error (1 or 2)")) return 0;
  int zone = 0, event = ClicEvent;
  if (!call.integer(1, &zone)) return 0;
  // The click's own result is returned, so the zone's reaction can stop the calling block.
  if (call.count() == 1) return engine->FireZoneEvent(zone, ClicEvent);
  if (!call.integer(2, &event)) return 0;
  // The result is dropped on purpose here: this form lets the block go on.
  engine->FireZoneEvent(zone, event);
  return 0;
}

}  // namespace script
