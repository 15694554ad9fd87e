// The saved state of the engine (variables, view, history). Its layout comes with the save
// slots; until then there is no state to save and none is accepted.

#include "engine/engine.h"

int Engine::SaveState(void* /*buffer*/) {
  return 0;
}

bool Engine::CheckState(const void* /*buffer*/, int /*size*/) {
  return false;
}

void Engine::RestoreState(const void* /*buffer*/, int /*size*/) {}
