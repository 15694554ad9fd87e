#pragma once
// CommandCall: the argument handling shared by the engine's command handlers. A handler
// wraps its (engine, line, argc, argv) in a CommandCall and uses it to check the argument
// count (logging the command's count message), to evaluate numbers (logging "unknown
// token" for those that must evaluate) and to read optional numbers with their defaults.
// Arguments are numbered from 1, as written after the command name; the command word is
// not counted.

#include <initializer_list>

#include "engine/engine_interface.h"

namespace script {

// Degrees to radians: 1/180 times pi, in single precision.
constexpr float DegreesToRadians = (1.0f / 180.0f) * 3.14159265358979f;
// Percent to a fraction.
constexpr float PercentToFraction = 0.01f;

class CommandCall {
 public:
  CommandCall(EngineInterface* engine, int line, int argc, char** argv)
      : engine_(engine), line_(line), argc_(argc), argv_(argv) {}

  EngineInterface& engine() const { return *engine_; }
  int line() const { return line_; }
  // The command's name as written in the script.
  const char* name() const { return argv_[0]; }
  // The number of arguments after the command name.
  int count() const { return argc_ - 1; }
  // True when argument index is given (it may be empty).
  bool has(int index) const { return index >= 1 && index < argc_; }
  // Argument index's text; "" when it is absent.
  const char* text(int index) const { return has(index) ? argv_[index] : ""; }
  // True when argument index is absent or empty.
  bool isBlank(int index) const { return text(index)[0] == '\0'; }

  // True when the argument count is one of accepted; otherwise logs
  // "!Line %d: <name> - <wording>" and returns false.
  bool acceptCount(std::initializer_list<int> accepted, const char* wording) const;
  // True when the first count arguments are given and not empty (the names a command cannot
  // do without); otherwise logs "!Line %d: <name> - number of parameters error".
  bool acceptNames(int count) const;
  // Logs "!Line %d: <name> - <wording>".
  void logCountError(const char* wording) const;

  // Required numbers: evaluate argument index into *value and return true; when it does not
  // evaluate, log "!Line %d: unknown token '<text>'" and return false. An empty argument
  // evaluates without a value and leaves *value as it was.
  bool number(int index, float* value) const;
  // The number truncated toward zero.
  bool integer(int index, int* value) const;
  // The number in degrees, converted to radians.
  bool degrees(int index, float* value) const;

  // The commands of one integer argument: true when exactly one argument is given and it
  // evaluates; otherwise logs "number of parameters error (1)" or "unknown token".
  bool oneInteger(int* value) const;

  // Optional numbers that keep their default (given in the argument's own unit) when absent,
  // empty or not evaluating; nothing is logged.
  float numberOr(int index, float fallback) const;
  int integerOr(int index, int fallback) const;
  float degreesOr(int index, float fallbackDegrees) const;
  float percentOr(int index, float fallbackPercent) const;

 private:
  EngineInterface* engine_;
  int line_;
  int argc_;
  char** argv_;
};

}  // namespace script
