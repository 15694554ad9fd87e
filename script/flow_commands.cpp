/*
 * Implements the commands that stop a script block and those that compute on script variables. The
 * two-operand commands pass a small lambda to storeOperation, which does the checking, reading and
 * storing for all of them, while NOT works on its one variable in place. The return value steers
 * the interpreter: 1 stops the running block and the blocks around it, 0 goes on with the next
 * line, so a failed calculation never ends a script.
 */
#include "script/flow_commands.h"

#include "script/values.h"

namespace script {
namespace {

using Operation = float (*)(float a, float b);

// The three-argument arithmetic commands: (destination variable, a, b).
int storeOperation(EngineInterface* engine, int line, int argc, char** argv, Operation operation) {
  // argc counts the command word, so three arguments make 4.
  if (argc != 4) {
    engine->Log("!Line %d: %s - number of parameters error (3)", line, argv[0]);
    return 0;
  }
  // The value is thrown away; the read only proves that the destination exists before the operands
  // are evaluated.
  float unused = 0;
  if (!engine->GetVariable(argv[1], &unused)) {
    engine->Log("!Line %d: unknown token '%s'", line, argv[1]);
    return 0;
  }
  // An empty argument evaluates without a value and counts as 0.
  float a = 0, b = 0;
  if (!engine->EvaluateToken(argv[2], &a)) {
    engine->Log("!Line %d: unknown token '%s'", line, argv[2]);
    return 0;
  }
  if (!engine->EvaluateToken(argv[3], &b)) {
    engine->Log("!Line %d: unknown token '%s'", line, argv[3]);
    return 0;
  }
  // Both operands are read before the write, so the destination may be one of them: ADD(x, x, 1)
  // with x at 4 stores 5.
  if (!engine->SetVariable(argv[1], operation(a, b))) {
    engine->Log("!Line %d: unable to set '%s'", line, argv[1]);
  }
  return 0;
}

}  // namespace

int commandEnd(EngineInterface* engine, int line, int argc, char** argv) {
  if (argc != 1) {
    engine->Log("!Line %d: %s - no parameter expected", line, argv[0]);
    return 0;
  }
  engine->EndScript();
  // Only a well-formed END gets here; a misused one returns 0 above and the block goes on.
  return 1;
}

int commandBreak(EngineInterface* engine, int line, int argc, char** argv) {
  if (argc != 1) engine->Log("!Line %d: %s - no parameters expected", line, argv[0]);
  return 1;
}

int commandAdd(EngineInterface* engine, int line, int argc, char** argv) {
  return storeOperation(engine, line, argc, argv, [](float a, float b) { return a + b; });
}

int commandSub(EngineInterface* engine, int line, int argc, char** argv) {
  return storeOperation(engine, line, argc, argv, [](float a, float b) { return a - b; });
}

int commandMul(EngineInterface* engine, int line, int argc, char** argv) {
  return storeOperation(engine, line, argc, argv, [](float a, float b) { return a * b; });
}

int commandDiv(EngineInterface* engine, int line, int argc, char** argv) {
  // No check for zero: scripts get the IEEE infinity or not-a-number.
  return storeOperation(engine, line, argc, argv, [](float a, float b) { return a / b; });
}

int commandAnd(EngineInterface* engine, int line, int argc, char** argv) {
  return storeOperation(engine, line, argc, argv, [](float a, float b) {
    // The operation is bitwise, not logical: 6 and 3 give 2, but 1 and 2 give 0. Results beyond 24
    // bits can be rounded by the conversion to float.
    return static_cast<float>(truncateToInt(a) & truncateToInt(b));
  });
}

int commandOr(EngineInterface* engine, int line, int argc, char** argv) {
  return storeOperation(engine, line, argc, argv, [](float a, float b) {
    return static_cast<float>(truncateToInt(a) | truncateToInt(b));
  });
}

int commandNot(EngineInterface* engine, int line, int argc, char** argv) {
  if (argc != 2) {
    engine->Log("!Line %d: %s - number of parameters error (1)", line, argv[0]);
    return 0;
  }
  float value = 0;
  if (!engine->GetVariable(argv[1], &value)) {
    engine->Log("!Line %d: unknown token '%s'", line, argv[1]);
    return 0;
  }
  if (!engine->SetVariable(argv[1], value == 0.0f ? 1.0f : 0.0f)) {
    engine->Log("!Line %d: unable to set '%s'", line, argv[1]);
  }
  return 0;
}

}  // namespace script
