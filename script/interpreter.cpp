// Running statements: values and variables, the statement forms, conditions, the block
// finders and the block executor.

#include <cstring>

#include "script/script.h"
#include "script/tokenizer.h"
#include "script/values.h"

namespace script {
namespace {

// The arguments of one command call, as the handler receives them: argv[0] is the command
// word as written, argv[argc] is null.
struct CallArguments {
  // Slot 0 holds the command word, hence one more than MaxArguments; argv needs a further slot for
  // the closing null. argv points into text, so a copy of the struct would still point at the
  // original, and the arguments last only as long as the call.
  char text[MaxArguments + 1][TokenSize];
  char* argv[MaxArguments + 2];
  int argc = 0;
};

bool isToken(const char* token, const char* text) {
  return std::strcmp(token, text) == 0;
}

bool isConditionalKeyword(const char* token) {
  return equalsIgnoreCase(token, "[IFAND]") || equalsIgnoreCase(token, "[IFOR]");
}

// Compares a and b with a condition operator; false when op is none of = != > >= < <=.
bool compareValues(const char* op, float a, float b, bool* holds) {
  // The comparison is exact, with no tolerance for rounding. With a not-a-number operand only !=
  // holds.
  if (isToken(op, "=")) {
    *holds = a == b;
  } else if (isToken(op, "!=")) {
    *holds = a != b;
  } else if (isToken(op, ">")) {
    *holds = a > b;
  } else if (isToken(op, ">=")) {
    *holds = a >= b;
  } else if (isToken(op, "<")) {
    *holds = a < b;
  } else if (isToken(op, "<=")) {
    *holds = a <= b;
  } else {
    // holds is left untouched here, so the caller has to give it a value first.
    return false;
  }
  return true;
}

// Reads the argument list of a command call into args (the command word is token 0).
// False for a malformed list: token 1 is not "(", two tokens in one argument, no closing
// ")" before the statement ends, or more than MaxArguments arguments.
bool parseArguments(const char* text, CallArguments* args) {
  getToken(text, 0, args->text[0]);
  int count = 0;  // arguments stored, the command word not counted
  char token[TokenSize];
  // A command word with nothing after it skips the list and has no arguments.
  if (getToken(text, 1, token)) {
    if (!isToken(token, "(")) return false;
    // True at the start and after each comma. A separator met in this state means an empty
    // argument: F(a,,b) stores a, an empty text and b, so argc becomes 4.
    bool expectingValue = true;
    for (int k = 2;; ++k) {
      if (!getToken(text, k, token)) return false;
      bool closes = isToken(token, ")");
      if (closes || isToken(token, ",")) {
        if (expectingValue) {
          if (count == MaxArguments) return false;
          args->text[++count][0] = '\0';
        }
        expectingValue = true;
        if (closes) break;
      } else {
        // A second value without a comma between is refused, as in F(a b).
        if (!expectingValue || count == MaxArguments) return false;
        std::memcpy(args->text[++count], token, sizeof(token));
        expectingValue = false;
      }
    }
    // NAME() holds one empty argument and is passed like NAME alone.
    if (count == 1 && args->text[1][0] == '\0') count = 0;
  }
  args->argc = count + 1;
  for (int i = 0; i <= count; ++i) args->argv[i] = args->text[i];
  args->argv[count + 1] = nullptr;
  return true;
}

}  // namespace

// Counts the blocks (and directly executed lines) running inside each other.
class Script::DepthGuard {
 public:
  // The depth is raised before any check, so the destructor balances it on every way out of the
  // block, early returns included.
  explicit DepthGuard(Script& script) : script_(script) { ++script_.blockDepth_; }
  ~DepthGuard() {
    // The abandoning flag falls only when the outermost block has ended. Clearing it earlier would
    // let the blocks in between carry on.
    if (--script_.blockDepth_ == 0) script_.abandoning_ = false;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  // Past the limit every running block is abandoned, down to the outermost one, so that
  // blocks which go on after a nested one stopped cannot multiply the work.
  bool tooDeep() const {
    if (script_.blockDepth_ > MaxBlockDepth) script_.abandoning_ = true;
    return script_.abandoning_;
  }

 private:
  Script& script_;
};

// ---- Values and variables ----

const ScriptVariable* Script::findVariable(const char* name) const {
  // Names match with their case. Declaring a name twice logs but keeps both entries, and the first
  // one answers every lookup by name.
  for (const ScriptVariable& variable : variables_) {
    if (std::strcmp(variable.name, name) == 0) return &variable;
  }
  return nullptr;
}

bool Script::evaluateToken(const char* text, float* value) const {
  // Success without a value: the caller's number stays as it was, so callers preset it, mostly to
  // 0.
  if (text[0] == '\0') return true;
  // Named constants win over variables, and variables over numbers, so a variable with the name of
  // a constant cannot be read through this method.
  if (findNamedConstant(text, value)) return true;
  if (const ScriptVariable* variable = findVariable(text)) {
    *value = variable->value;
    return true;
  }
  return readDecimalNumber(text, value);
}

bool Script::getVariable(const char* name, float* value) const {
  const ScriptVariable* variable = findVariable(name);
  if (variable == nullptr) return false;
  *value = variable->value;
  return true;
}

bool Script::setVariable(const char* name, float value) {
  for (ScriptVariable& variable : variables_) {
    if (std::strcmp(variable.name, name) == 0) {
      variable.value = value;
      return true;
    }
  }
  return false;
}

bool Script::getVariableAt(int index, char* nameBuffer, float* value) const {
  if (index < 0 || index >= getVariableCount()) return false;
  const ScriptVariable& variable = variables_[static_cast<size_t>(index)];
  // The whole fixed-size name array is copied, whatever the length of the name, so nameBuffer
  // needs room for sizeof(ScriptVariable::name) bytes.
  std::memcpy(nameBuffer, variable.name, sizeof(variable.name));
  *value = variable.value;
  return true;
}

int Script::findWarp(const char* name) const {
  for (size_t i = 0; i < warps_.size(); ++i) {
    // Unlike variable names, warp names match without regard to case; of two warps with the same
    // name the first is found.
    if (equalsIgnoreCase(warps_[i].fileName.c_str(), name)) return static_cast<int>(i);
  }
  return -1;
}

const TestZone* Script::findZone(int warpIndex, int zoneIndex) const {
  if (warpIndex < 0 || warpIndex >= static_cast<int>(warps_.size())) return nullptr;
  for (const TestZone& zone : warps_[static_cast<size_t>(warpIndex)].zones) {
    // Sprite zones carry SpriteZoneBase in their index, so callers have to add it when they look
    // for one.
    if (zone.index == zoneIndex) return &zone;
  }
  return nullptr;
}

const GameCommand* Script::findCommand(const char* name) const {
  // The order of the two tables decides which command wins when both hold the name. A null table
  // is simply passed over.
  for (const GameCommand* table : {engineCommands_, gameCommands_}) {
    for (const GameCommand* entry = table; entry != nullptr && entry->name != nullptr; ++entry) {
      if (equalsIgnoreCase(entry->name, name)) return entry;
    }
  }
  return nullptr;
}

// ---- Statements ----

bool Script::parseAssignment(const char* text, float* value) const {
  char token[TokenSize];
  // Tokens are numbered from the variable name at 0. Anything after the value at token 2 is not
  // looked at.
  if (!getToken(text, 1, token) || !isToken(token, "=")) return false;
  return getToken(text, 2, token) && evaluateToken(token, value);
}

void Script::runAssignment(EngineInterface& engine, int lineNumber, const char* text) {
  char name[TokenSize];
  getToken(text, 0, name);
  float value = 0;
  getVariable(name, &value);  // an empty value token leaves the variable as it is
  if (!parseAssignment(text, &value)) {
    engine.Log("!Line %d: Syntax error ('var' = 'value')", lineNumber);
    return;
  }
  // Reached only after a good parse, so a bad line leaves the variable unchanged.
  setVariable(name, value);
}

int Script::runCommand(EngineInterface& engine, int lineNumber, const char* text,
                       const GameCommand& command) {
  CallArguments args;
  if (!parseArguments(text, &args)) {
    engine.Log("!line %d: Syntax error in function prototype", lineNumber);
    return 0;
  }
  CommandHandler handler = command.handler;
  // An entry without a handler is accepted and does nothing, but its argument list has still been
  // checked.
  if (handler == nullptr) return 0;
  return handler(&engine, lineNumber, args.argc, args.argv);
}

bool Script::evaluateCondition(EngineInterface& engine, int lineNumber, const char* text,
                               bool isAnd) {
  char token[TokenSize];
  if (!getToken(text, 1, token)) {
    engine.Log("!line %d: Syntax error ([IF] no condition)", lineNumber);
    // A condition that cannot be started counts as true, for [IFOR] too, so the first branch runs.
    return true;
  }
  if (!isToken(token, ":")) {
    engine.Log("!line %d: Syntax error (':' is missing)", lineNumber);
    return true;
  }
  // Each kind starts from its neutral value: [IFAND] is true until a condition fails, [IFOR] false
  // until one holds. With nothing after the colon that start value is the answer.
  bool result = isAnd;
  int k = 2;
  for (bool ended = false; !ended;) {
    // One condition: up to four tokens, ended by a comma (consumed) or the statement's end.
    char parts[4][TokenSize];
    int count = 0;
    while (count < 4) {
      if (!getToken(text, k, token)) {
        ended = true;
        break;
      }
      ++k;
      if (isToken(token, ",")) break;
      std::memcpy(parts[count++], token, sizeof(token));
    }
    bool holds = false;
    if (count == 0) {
      // An empty condition, as between two commas or after a trailing one, has no effect on the
      // result. The loop then ends only if the statement did.
      continue;
    } else if (count == 1) {
      float value = 0;
      if (!evaluateToken(parts[0], &value)) {
        engine.Log("!line %d: '%s' Unknow token", lineNumber, parts[0]);
        // An error stops the evaluation with the result so far. If x is 1, [IFOR] : x = 1, y with
        // y unknown is still true, while [IFOR] : y, x = 1 is false.
        return result;
      }
      // A lone value holds when it is not 0, negative values included.
      holds = value != 0.0f;
    } else if (count == 3) {
      float a = 0, b = 0;
      if (!evaluateToken(parts[0], &a)) {
        engine.Log("!line %d: '%s' Unknow token", lineNumber, parts[0]);
        return result;
      }
      if (!evaluateToken(parts[2], &b)) {
        engine.Log("!line %d: '%s' Unknow token", lineNumber, parts[2]);
        return result;
      }
      if (!compareValues(parts[1], a, b, &holds)) {
        engine.Log("!line %d: '%s%s%s' Unknow condition", lineNumber, parts[0], parts[1], parts[2]);
        return result;
      }
    } else if (count == 2) {
      engine.Log("!line %d: Syntax error (%s%s unknown condition)", lineNumber, parts[0], parts[1]);
      return result;
    } else {
      engine.Log("!line %d: Syntax error (%s%s%s%s too many parameters)", lineNumber, parts[0],
                 parts[1], parts[2], parts[3]);
      return result;
    }
    // Every condition is evaluated, also once the result is decided.
    if (isAnd && !holds) result = false;
    // Once true, [IFOR] cannot fall back, as no later condition sets it to false.
    if (!isAnd && holds) result = true;
  }
  return result;
}

// ---- Block structure ----

Script::Keyword Script::lineKeyword(int index) const {
  char line[LineSize];
  char token[TokenSize];
  // A line that cannot be read counts as an ordinary one, so the searches pass over it.
  if (!getLine(index, line) || !getToken(line, 0, token)) return Keyword::None;
  if (isConditionalKeyword(token)) return Keyword::If;
  if (equalsIgnoreCase(token, "[ELSE]")) return Keyword::Else;
  if (equalsIgnoreCase(token, "[ENDIF]")) return Keyword::EndIf;
  return Keyword::None;
}

int Script::findBlockKeyword(int from, int end, Keyword wanted) const {
  if (end > lineCount_) end = lineCount_;
  if (from >= end) return -1;
  // Nested conditionals are skipped to their own [ENDIF]; one without it ends the search.
  int depth = 0;
  for (int i = from < 0 ? 0 : from + 1; i < end; ++i) {
    switch (lineKeyword(i)) {
      case Keyword::If:
        ++depth;
        break;
      case Keyword::Else:
        // At depth 0 an [ELSE] is passed over when [ENDIF] is wanted, which lets findEndIf start
        // at the [IF] line as well.
        if (depth == 0 && wanted == Keyword::Else) return i;
        break;
      case Keyword::EndIf:
        // This [ENDIF] closes the conditional being searched, so a search for [ELSE] gives up here
        // rather than take one from a later conditional.
        if (depth == 0) return wanted == Keyword::EndIf ? i : -1;
        --depth;
        break;
      case Keyword::None:
        break;
    }
  }
  return -1;
}

int Script::findEndIf(int from, int end) const {
  return findBlockKeyword(from, end, Keyword::EndIf);
}

int Script::findElse(int from, int end) const {
  return findBlockKeyword(from, end, Keyword::Else);
}

// Runs the chosen branch and tells the caller where to go on. With [IFAND] on 10, [ELSE] on 14 and
// [ENDIF] on 18, a true condition runs 11 to 13 and a false one 15 to 17; both set resumeLine to
// 18, and the loop in runBlock steps to 19. Returning 1 stops the caller's block and leaves
// resumeLine alone.
int Script::runConditional(EngineInterface& engine, bool holds, int ifLine, int end,
                           int* resumeLine) {
  int elseLine = findElse(ifLine, end);
  int endIf = findEndIf(elseLine != -1 ? elseLine : ifLine, end);
  int result = 0;
  if (holds) {
    // With neither an [ELSE] nor an [ENDIF] the branch has no end, so nothing is run.
    if (elseLine == -1 && endIf == -1) return 1;
    result = runBlock(engine, ifLine, elseLine != -1 ? elseLine : endIf);
    // With an [ELSE] but no [ENDIF] the first branch has already run, but there is no line to
    // resume at, so the block stops.
    if (endIf == -1) return 1;
  } else {
    if (endIf == -1) return 1;
    if (elseLine != -1) result = runBlock(engine, elseLine, endIf);
  }
  // A stop inside a branch is passed on, so BREAK in a nested conditional ends the enclosing block
  // too.
  if (result == 1) return 1;
  *resumeLine = endIf;
  return 0;
}

// ---- Running ----

int Script::runLine(EngineInterface& engine, int lineNumber, const char* text, int end,
                    int* resumeLine) {
  char token[TokenSize];
  if (!getToken(text, 0, token) || token[0] == '\0') return 0;
  // Variables are tried first, so a line starting with a name that is both a variable and a
  // command is read as an assignment.
  if (findVariable(token) != nullptr) {
    runAssignment(engine, lineNumber, text);
    return 0;
  }
  if (isConditionalKeyword(token)) {
    bool holds = evaluateCondition(engine, lineNumber, text, equalsIgnoreCase(token, "[IFAND]"));
    return runConditional(engine, holds, lineNumber, end, resumeLine);
  }
  // The branches end before these tags and runConditional resumes past the [ENDIF], so only a tag
  // without a matching conditional gets here. It stops the block.
  if (equalsIgnoreCase(token, "[ELSE]") || equalsIgnoreCase(token, "[ENDIF]")) {
    engine.Log("!Line %d: Syntax error (%s unexpected)", lineNumber, token);
    return 1;
  }
  const GameCommand* command = findCommand(token);
  if (command == nullptr) {
    engine.Log("!Line %d: Syntax error (unknown function)", lineNumber);
    // An unknown command costs only its own line; the block goes on.
    return 0;
  }
  // Only exactly 1 from a handler stops the block; other results count as 0.
  return runCommand(engine, lineNumber, text, *command) == 1 ? 1 : 0;
}

// Runs the lines strictly between after and before, so a tag line passed as after is not run
// itself: 10 and 14 run 11 to 13. Returns 1 when the block was stopped and 0 when it ran to its
// end.
int Script::runBlock(EngineInterface& engine, int after, int before) {
  DepthGuard depth(*this);
  // Tested before tooDeep so that the depth message is logged once and not again by other blocks
  // started while everything unwinds.
  if (abandoning_) return 1;
  if (depth.tooDeep()) {
    engine.Log("!!Line %d: Blocks nested too deeply (%d max)", after, MaxBlockDepth);
    return 1;
  }
  if (after >= lineCount_) return 0;
  if (before > lineCount_) before = lineCount_;
  char line[LineSize];
  for (int i = after < 0 ? 0 : after + 1; i < before; ++i) {
    // The line count changes only when a command compiles another script meanwhile.
    if (!getLine(i, line)) break;
    // Stays at i for plain lines, so the loop moves to the next one; only a conditional changes
    // it.
    int resume = i;
    // A command may run further blocks, which set runningLine_ themselves, so the outer value is
    // kept here and put back afterwards.
    const int outerLine = runningLine_;
    runningLine_ = i;
    const int result = runLine(engine, i, line, before, &resume);
    runningLine_ = outerLine;
    // The flag is tested as well because executeLine returns 0 when it gives up, so a handler that
    // used it may not report the stop.
    if (result == 1 || abandoning_) return 1;
    i = resume;
  }
  return 0;
}

// Runs one statement given as text, outside any block. It handles assignments and commands but not
// conditionals, which need following lines, so [IFAND] is looked up as a command name here.
int Script::executeLine(EngineInterface& engine, const char* text) {
  DepthGuard depth(*this);
  if (abandoning_) return 0;
  if (depth.tooDeep()) {
    engine.Log("!!Line '%s': Blocks nested too deeply (%d max)", text, MaxBlockDepth);
    return 0;
  }
  char token[TokenSize];
  if (!getToken(text, 0, token) || token[0] == '\0') return 0;
  if (findVariable(token) != nullptr) {
    float value = 0;
    // Presets the present value so that an empty value token stores it back unchanged.
    getVariable(token, &value);
    if (!parseAssignment(text, &value)) {
      engine.Log("!Line '%s': Syntax error ('var' = 'value')", text);
      return 0;
    }
    setVariable(token, value);
    return 0;
  }
  const GameCommand* command = findCommand(token);
  if (command == nullptr) {
    engine.Log("!Line '%s': Syntax error (unknown function)", text);
    return 0;
  }
  CallArguments args;
  if (!parseArguments(text, &args)) {
    engine.Log("!line '%s': Syntax error in function prototype", text);
    return 0;
  }
  CommandHandler handler = command->handler;
  // The line number is -1 because the text belongs to no script line. Unlike runLine, this passes
  // the handler's result on as it is.
  return handler != nullptr ? handler(&engine, -1, args.argc, args.argv) : 0;
}

// ---- Event blocks ----

int Script::runEntryBlock(EngineInterface& engine, int warpIndex) {
  // The zone with index -1 holds the block run on entry.
  const TestZone* found = findZone(warpIndex, -1);
  if (found == nullptr) return 0;
  TestZone zone = *found;  // the table may change while the block runs
  return zone.inLine != 0 ? runBlock(engine, zone.inLine, zone.inEnd)
                          : runBlock(engine, zone.line, zone.endLine);
}

int Script::fireZoneEvent(EngineInterface& engine, int warpIndex, int zoneIndex, int event) {
  if (warpIndex < 0 || warpIndex >= static_cast<int>(warps_.size())) return 0;
  if (event != InEvent && event != OutEvent && event != ClicEvent) return 0;
  for (const TestZone& candidate : warps_[static_cast<size_t>(warpIndex)].zones) {
    // Several zones may share an index. For in and out events the search goes on past a zone
    // without the matching tag, while a click is settled by the first zone with the index.
    if (candidate.index != zoneIndex) continue;
    TestZone zone = candidate;  // the table may change while the block runs
    if (event == ClicEvent) {
      return zone.clicLine != 0 ? runBlock(engine, zone.clicLine, zone.clicEnd)
                                : runBlock(engine, zone.line, zone.endLine);
    }
    if (event == InEvent && zone.inLine != 0) return runBlock(engine, zone.inLine, zone.inEnd);
    if (event == OutEvent && zone.outLine != 0) {
      return runBlock(engine, zone.outLine, zone.outEnd);
    }
  }
  return 0;
}

// Takes the zone by value, so the line numbers hold even if the block changes the zone table. In
// contrast to the click case of fireZoneEvent, the whole zone runs only when it has none of the
// three tags.
int Script::runClickBlock(EngineInterface& engine, TestZone zone) {
  if (zone.clicLine != 0) return runBlock(engine, zone.clicLine, zone.clicEnd);
  if (zone.inLine == 0 && zone.outLine == 0) return runBlock(engine, zone.line, zone.endLine);
  return 0;
}

}  // namespace script
