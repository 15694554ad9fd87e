#include "script/engine_commands.h"

#include "script/flow_commands.h"

namespace script {
namespace {

// In the order of the engine command set; the other groups take their places between
// QUIT_SCRIPT and BREAK as they are added (GOTO_WARP ... EVENT).
constexpr GameCommand engineCommands[] = {
    {"END", commandEnd},     {"END_SCRIPT", commandEnd}, {"QUIT_SCRIPT", commandEnd},
    {"BREAK", commandBreak}, {"ADD", commandAdd},        {"SUB", commandSub},
    {"MUL", commandMul},     {"DIV", commandDiv},        {"AND", commandAnd},
    {"OR", commandOr},       {"NOT", commandNot},        {nullptr, nullptr},
};

}  // namespace

const GameCommand* engineCommandTable() {
  return engineCommands;
}

}  // namespace script
