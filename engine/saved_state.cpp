// The saved state of the engine: the script's variables and the warp history, as one
// scrambled blob (engine/state_blob.h holds its layout).

#include "engine/engine.h"
#include "engine/state_blob.h"

int Engine::SaveState(void* buffer) {
  const std::vector<script::ScriptVariable>& variables = script_.variables();
  const int size = stateblob::blobSize(static_cast<int>(variables.size()));
  if (buffer) stateblob::writeBlob(variables, warpHistory_, static_cast<uint8_t*>(buffer));
  return size;
}

bool Engine::CheckState(const void* buffer, int size) {
  stateblob::DecodedState state;
  if (size < 0 || !stateblob::readBlob(buffer, size_t(size), state)) return false;
  if (state.variableCount != uint32_t(script_.getVariableCount())) return false;
  float value = 0;
  for (const script::ScriptVariable& variable : state.variables) {
    if (!script_.getVariable(variable.name, &value)) return false;
  }
  return true;
}

void Engine::RestoreState(const void* buffer, int size) {
  stateblob::DecodedState state;
  if (size < 0 || !stateblob::readBlob(buffer, size_t(size), state)) return;
  // Names this script does not have are skipped.
  for (const script::ScriptVariable& variable : state.variables) {
    SetVariable(variable.name, variable.value);
  }
  warpHistory_ = state.history;
}
