#pragma once
// Script flow and arithmetic commands of the engine command table. Each is a
// CommandHandler: (engine, line, argument count with the command word, arguments).

#include "engine/engine_interface.h"

namespace script {

// END, END_SCRIPT, QUIT_SCRIPT: EndScript and stop the block; with arguments only a message.
int commandEnd(EngineInterface* engine, int line, int argc, char** argv);
// BREAK: stops the block, also when misused (then logs first).
int commandBreak(EngineInterface* engine, int line, int argc, char** argv);
// ADD, SUB, MUL, DIV, AND, OR (destination variable, a, b): stores a op b in the variable.
int commandAdd(EngineInterface* engine, int line, int argc, char** argv);
int commandSub(EngineInterface* engine, int line, int argc, char** argv);
int commandMul(EngineInterface* engine, int line, int argc, char** argv);
int commandDiv(EngineInterface* engine, int line, int argc, char** argv);
int commandAnd(EngineInterface* engine, int line, int argc, char** argv);
int commandOr(EngineInterface* engine, int line, int argc, char** argv);
// NOT (variable): the variable becomes 1 when it is 0, else 0.
int commandNot(EngineInterface* engine, int line, int argc, char** argv);

}  // namespace script
