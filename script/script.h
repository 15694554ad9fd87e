#pragma once
// Script: the compiled script of one level (its text cut into lines, and the tables of
// variables, warps and zones) and the interpreter that runs its statements. The engine
// owns one Script and forwards to it the script operations of EngineInterface; every
// operation that logs or runs commands is given the engine it reports to and that the
// command handlers receive. Nothing here is cached between runs: each time a block runs
// its lines are fetched and tokenized again.
//
// Reentrancy: runBlock keeps its line position, line text and arguments in its own
// activation, so a command may run another block (EVENT, GOTO_WARP running the new
// warp's entry block). Nesting of blocks is limited (MaxBlockDepth): past the limit a
// "!!" message is logged and every running block stops, down to the outermost, so runaway
// recursion (a block firing itself) ends the event instead of the program.

#include <cstdint>
#include <vector>

#include "engine/engine_interface.h"
#include "script/script_records.h"

class Stream;

namespace script {

// Bytes of a line buffer: lines are cut to 255 characters and a NUL.
constexpr int LineSize = 256;
// Most arguments a command call may pass (the command word not counted).
constexpr int MaxArguments = 11;
// Most blocks running inside each other (conditional branches and blocks run by commands).
constexpr int MaxBlockDepth = 128;

// Event kinds of zone blocks.
constexpr int InEvent = 0, OutEvent = 1, ClicEvent = 2;

// Seconds each declaration pass took during the last compile.
struct CompileTimes {
  float vars = 0, warps = 0, tests = 0;
};

struct Script {
 public:
  // ---- Loading ----
  // Frees the previous text and tables, reads the stream (opened with ModeRead and closed
  // again; it stays the caller's) and runs the variable, warp and zone passes in that
  // order, logging every declaration message. Times the passes with the engine's clock
  // (the variable pass together with reading the text).
  // False (and nothing loaded) when the stream is null, does not open or reads short.
  bool compile(EngineInterface& engine, Stream* stream, CompileTimes* times = nullptr);
  // Frees the text and every table (the warps' shapes included).
  void unload();

  // Frees the previous text and tables and reads the stream into the line table; false
  // (nothing loaded) when the stream is null, does not open or reads short.
  bool readScriptText(Stream* stream);
  // The variable pass ([VAR]/[BOOL]); discards the previous variable table first.
  void declareVariables(EngineInterface& engine);
  // The warp pass ([WARP]); discards the previous warp table first.
  void declareWarps(EngineInterface& engine);
  // The zone pass ([TEST]/[STEST] with [CLIC], [IN], [OUT]) over every warp's section.
  void declareZones(EngineInterface& engine);

  // ---- The line table ----
  // True when a text is loaded (it may have no lines).
  bool hasText() const { return !scriptText_.empty(); }
  int lineCount() const { return lineCount_; }
  // Copies line index's text (cut to LineSize - 1 characters) into buffer (LineSize bytes);
  // false when nothing is loaded or the index is outside 0 .. lineCount - 1.
  bool getLine(int index, char* buffer) const;
  // The line of the file, counted from 1 with blank lines included, on which line index
  // starts; 0 when nothing is loaded or the index is outside 0 .. lineCount - 1.
  int fileLine(int index) const;
  // The line index of the statement running now (the innermost block's); -1 when none is.
  int runningLine() const { return runningLine_; }

  // ---- Tables ----
  const std::vector<ScriptVariable>& variables() const { return variables_; }
  // The warps in declaration order; the engine keeps their run-time state and shapes here.
  std::vector<Warp>& warps() { return warps_; }
  const std::vector<Warp>& warps() const { return warps_; }
  // Index of the first warp whose file name equals name without regard to case, or -1.
  int findWarp(const char* name) const;
  // The first zone of the warp whose index equals zoneIndex, or null (also for a bad warp).
  // Copy the zone before running one of its blocks: a command may compile another script.
  const TestZone* findZone(int warpIndex, int zoneIndex) const;

  // ---- Values and variables (the EngineInterface operations of the same names) ----
  // A named constant (exact name, leading underscore), else a variable of exactly that
  // name, else a leading decimal number. An empty text succeeds without writing value.
  bool evaluateToken(const char* text, float* value) const;
  // The first variable with exactly this name; false when none.
  bool getVariable(const char* name, float* value) const;
  // Sets the first variable with exactly this name; false when none.
  bool setVariable(const char* name, float value);
  int getVariableCount() const { return static_cast<int>(variables_.size()); }
  // Copies the name (32 bytes, NUL included) and value at index; false outside the table.
  bool getVariableAt(int index, char* nameBuffer, float* value) const;

  // ---- Commands ----
  // The engine's own command table, searched first (borrowed; null for none).
  void setEngineCommandTable(const GameCommand* table) { engineCommands_ = table; }
  // The game's command table, searched after the engine's (borrowed; null for none).
  void setGameCommandTable(const GameCommand* table) { gameCommands_ = table; }
  // The first entry named name without regard to case, engine table first; null if none.
  const GameCommand* findCommand(const char* name) const;

  // ---- Running ----
  // Runs the lines strictly between after and before; 1 when a statement stopped the
  // block, else 0.
  int runBlock(EngineInterface& engine, int after, int before);
  // Runs one assignment or command call given as text (line number -1 for the handler);
  // returns the command's result, 0 for an assignment, an empty or a faulty line.
  int executeLine(EngineInterface& engine, const char* text);

  // The block a warp runs when it has been entered: the first zone with index -1, its IN
  // block when it has one, otherwise its whole body. 0 when there is no such zone.
  int runEntryBlock(EngineInterface& engine, int warpIndex);
  // FireZoneEvent for warp warpIndex: event 0/1 runs the IN/OUT block of the first zone
  // with the index that has one; 2 the CLIC block of the first zone with the index, or its
  // whole body when it has none. 0 for any other event, no such zone or a bad warp.
  int fireZoneEvent(EngineInterface& engine, int warpIndex, int zoneIndex, int event);
  // The block the zone pass runs for a click on the zone: its CLIC block, or its whole
  // body when it has no CLIC, IN or OUT block, otherwise nothing (0).
  int runClickBlock(EngineInterface& engine, TestZone zone);

  // ---- Block structure ----
  // The [ENDIF] closing the conditional at line from, looking before end; -1 when none.
  int findEndIf(int from, int end) const;
  // The [ELSE] of the conditional at line from, looking before end; -1 when none.
  int findElse(int from, int end) const;

 private:
  class DepthGuard;
  enum class Keyword { None, If, Else, EndIf };

  const ScriptVariable* findVariable(const char* name) const;
  bool parseAssignment(const char* text, float* value) const;
  int runLine(EngineInterface& engine, int lineNumber, const char* text, int end, int* resumeLine);
  void runAssignment(EngineInterface& engine, int lineNumber, const char* text);
  int runCommand(EngineInterface& engine, int lineNumber, const char* text,
                 const GameCommand& command);
  bool evaluateCondition(EngineInterface& engine, int lineNumber, const char* text, bool isAnd);
  int runConditional(EngineInterface& engine, bool holds, int ifLine, int end, int* resumeLine);
  Keyword lineKeyword(int index) const;
  int findBlockKeyword(int from, int end, Keyword wanted) const;
  void clearTables();
  void declareSectionZones(EngineInterface& engine, Warp& warp, int sectionEnd);
  void findZoneBlocks(TestZone* zone) const;

  std::vector<char> scriptText_;      // the file's bytes and a NUL
  std::vector<uint32_t> lineStarts_;  // lineCount + 1 offsets into scriptText_
  int lineCount_ = 0;
  std::vector<ScriptVariable> variables_;
  std::vector<Warp> warps_;
  const GameCommand* engineCommands_ = nullptr;
  const GameCommand* gameCommands_ = nullptr;
  int blockDepth_ = 0;       // blocks running now, inside each other
  bool abandoning_ = false;  // the depth limit was passed: running blocks are stopping
  int runningLine_ = -1;     // the line runBlock runs now
};

}  // namespace script
