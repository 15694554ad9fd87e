// Loading a script: the line table and the three declaration passes.

#include <cstdlib>
#include <cstring>

#include "data/stream.h"
#include "script/script.h"
#include "script/tokenizer.h"

namespace script {
namespace {

// Larger script files are refused rather than read into memory.
constexpr uint32_t MaxScriptSize = 64u << 20;

bool isLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// The integer value of a zone index token (already checked to hold only digits, '+', '-'
// and '.'): the leading integer, as "%d" reads it, clamped so that adding the sprite-zone
// base cannot overflow. False when no integer can be read (for example "+-" or ".5").
bool readZoneIndex(const char* text, int* index) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text) return false;
  constexpr long limit = 1000000000;
  *index = static_cast<int>(value < -limit ? -limit : value > limit ? limit : value);
  return true;
}

bool isZoneIndexText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (!((*p >= '0' && *p <= '9') || *p == '+' || *p == '-' || *p == '.')) return false;
  }
  return true;
}

// Ends a block at the tag line of another block of the zone that starts inside it.
void cutBlock(int* end, int tagLine, int otherTagLine) {
  if (otherTagLine > tagLine && otherTagLine < *end) *end = otherTagLine;
}

}  // namespace

void Script::clearTables() {
  variables_.clear();
  warps_.clear();
}

void Script::unload() {
  scriptText_.clear();
  scriptText_.shrink_to_fit();
  lineStarts_.clear();
  lineCount_ = 0;
  clearTables();
}

bool Script::readScriptText(Stream* stream) {
  unload();
  if (stream == nullptr || !stream->open(ModeRead)) return false;
  uint32_t size = stream->size();
  if (size > MaxScriptSize) {
    stream->close();
    return false;
  }
  std::vector<char> text(size + 1u, '\0');
  uint32_t read = stream->read(text.data(), size);
  stream->close();
  if (read != size) return false;

  // A line is a run of characters other than CR and LF followed by at least one of them;
  // the run of terminators after it belongs to it. Text after the last terminator is no line.
  std::vector<uint32_t> starts;
  uint32_t position = 0;
  uint32_t lastLineEnd = 0;  // just after the terminators of the last line
  while (position < size && isLineEnd(text[position])) ++position;
  while (position < size) {
    uint32_t start = position;
    while (position < size && !isLineEnd(text[position])) ++position;
    if (position == size) break;
    starts.push_back(start);
    while (position < size && isLineEnd(text[position])) ++position;
    lastLineEnd = position;
  }
  lineCount_ = static_cast<int>(starts.size());
  starts.push_back(lastLineEnd);
  scriptText_ = std::move(text);
  lineStarts_ = std::move(starts);
  return true;
}

bool Script::getLine(int index, char* buffer) const {
  buffer[0] = '\0';
  if (!hasText() || index < 0 || index >= lineCount_) return false;
  uint32_t start = lineStarts_[static_cast<size_t>(index)];
  uint32_t length = lineStarts_[static_cast<size_t>(index) + 1] - 1 - start;
  // Lines longer than a line buffer are cut; their end is not read.
  if (length > LineSize - 1) length = LineSize - 1;
  std::memcpy(buffer, scriptText_.data() + start, length);
  buffer[length] = '\0';
  return true;
}

int Script::fileLine(int index) const {
  if (!hasText() || index < 0 || index >= lineCount_) return 0;
  // Every break before the line counts: LF, CR LF as one, and a CR alone.
  const uint32_t start = lineStarts_[static_cast<size_t>(index)];
  int line = 1;
  for (uint32_t position = 0; position < start; ++position) {
    const char c = scriptText_[position];
    if (c == '\n' || (c == '\r' && scriptText_[position + 1] != '\n')) ++line;
  }
  return line;
}

bool Script::compile(EngineInterface& engine, Stream* stream, CompileTimes* times) {
  // The variable pass is timed together with reading the text.
  uint32_t t0 = engine.GetTicks();
  if (!readScriptText(stream)) return false;
  declareVariables(engine);
  uint32_t t1 = engine.GetTicks();
  declareWarps(engine);
  uint32_t t2 = engine.GetTicks();
  declareZones(engine);
  uint32_t t3 = engine.GetTicks();
  if (times != nullptr) {
    times->vars = engine.TicksToSeconds(t1 - t0);
    times->warps = engine.TicksToSeconds(t2 - t1);
    times->tests = engine.TicksToSeconds(t3 - t2);
  }
  return true;
}

void Script::declareVariables(EngineInterface& engine) {
  variables_.clear();
  char line[LineSize];
  // Six slots are split so that a token after the value can be told.
  char t[7][TokenSize];
  for (int i = 0; i < lineCount_; ++i) {
    getLine(i, line);
    splitTokens(line, 6, t);
    if (!equalsIgnoreCase(t[0], "[BOOL]") && !equalsIgnoreCase(t[0], "[VAR]")) continue;
    if (std::strcmp(t[1], ":") != 0) {
      engine.Log("!Line %d: Syntax error (':' is missing)", i);
      continue;
    }
    if (t[2][0] == '\0') {
      engine.Log("!Line %d: No variable name", i);
      continue;
    }
    if (std::strlen(t[2]) > sizeof(ScriptVariable::name) - 1) {
      engine.Log("!Line %d: Variable label too long (31 char max)", i);
      continue;
    }
    float value = 0;
    if (std::strcmp(t[3], "=") == 0) {
      if (t[4][0] == '\0') {
        engine.Log("!Line %d: Value expected for '%s'", i, t[2]);
        continue;
      }
      if (t[5][0] != '\0') {
        engine.Log("!Line %d: Too many parameters", i);
        continue;
      }
      if (!evaluateToken(t[4], &value)) {
        engine.Log("!Line %d: Unrecognized token '%s'", i, t[4]);
        continue;
      }
    } else if (t[3][0] != '\0') {
      engine.Log("!Line %d: Too many parameters", i);
      continue;
    }
    for (const ScriptVariable& existing : variables_) {
      if (std::strcmp(existing.name, t[2]) == 0) {
        engine.Log("!Line %d: Variable '%s' already defined", i, t[2]);
      }
    }
    ScriptVariable variable{};
    std::memcpy(variable.name, t[2], std::strlen(t[2]) + 1);
    variable.value = value;
    variables_.push_back(variable);
  }
}

void Script::declareWarps(EngineInterface& engine) {
  warps_.clear();
  char line[LineSize];
  char t[6][TokenSize];
  for (int i = 0; i < lineCount_; ++i) {
    getLine(i, line);
    splitTokens(line, 5, t);
    if (!equalsIgnoreCase(t[0], "[WARP]")) continue;
    if (std::strcmp(t[1], ":") != 0) {
      engine.Log("!Line %d: Syntax error (':' is missing)", i);
      continue;
    }
    if (t[2][0] == '\0') {
      engine.Log("!Line %d: No warp filename", i);
      continue;
    }
    if (std::strlen(t[2]) > MaxWarpFileName) {
      engine.Log("!Line %d: Warp filename too long (126 char max)", i);
      continue;
    }
    if (std::strcmp(t[3], ",") != 0) {
      engine.Log("!Line %d: Syntax error (',' is missing)", i);
      continue;
    }
    if (t[4][0] == '\0') {
      engine.Log("!Line %d: No test zones defined", i);
      continue;
    }
    if (std::strlen(t[4]) > MaxWarpFileName) {
      engine.Log("!Line %d: Test filename too long (126 char max)", i);
      continue;
    }
    for (const Warp& existing : warps_) {
      if (equalsIgnoreCase(existing.fileName.c_str(), t[2])) {
        engine.Log("!Line %d: Warp '%s' already defined", i, t[2]);
      }
    }
    Warp warp;
    warp.fileName = t[2];
    warp.zoneFileName = t[4];
    warp.declLine = i;
    warps_.push_back(std::move(warp));
  }
  if (warps_.empty()) engine.Log("!!There is no warp defined");
}

void Script::declareZones(EngineInterface& engine) {
  for (size_t w = 0; w < warps_.size(); ++w) {
    Warp& warp = warps_[w];
    int sectionEnd = w + 1 < warps_.size() ? warps_[w + 1].declLine : lineCount_;
    warp.zones.clear();
    declareSectionZones(engine, warp, sectionEnd);
    for (size_t z = 0; z < warp.zones.size(); ++z) {
      if (z + 1 < warp.zones.size()) warp.zones[z].endLine = warp.zones[z + 1].line;
      findZoneBlocks(&warp.zones[z]);
    }
  }
}

void Script::declareSectionZones(EngineInterface& engine, Warp& warp, int sectionEnd) {
  char line[LineSize];
  char token[TokenSize];
  for (int i = warp.declLine + 1; i < sectionEnd; ++i) {
    if (!getLine(i, line)) break;
    getToken(line, 0, token);
    bool sprite = equalsIgnoreCase(token, "[STEST]");
    if (!sprite && !equalsIgnoreCase(token, "[TEST]")) continue;
    getToken(line, 1, token);
    if (std::strcmp(token, ":") != 0) {
      engine.Log("!Line %d: Syntax error (':' is missing)", i);
      continue;
    }
    getToken(line, 2, token);
    if (token[0] == '\0') {
      engine.Log("!Line %d: Syntax error (test index is missing)", i);
      continue;
    }
    int index = 0;
    // An index of only '+', '-' and '.' has no number in it: refused like other non-numbers.
    if (!isZoneIndexText(token) || !readZoneIndex(token, &index)) {
      engine.Log("!Line %d: Syntax error (test index isn't a number)", i);
      continue;
    }
    TestZone zone;
    zone.index = sprite ? index + SpriteZoneBase : index;
    zone.line = i;
    zone.endLine = sectionEnd;
    warp.zones.push_back(zone);
  }
}

void Script::findZoneBlocks(TestZone* zone) const {
  char line[LineSize];
  char token[TokenSize];
  for (int i = zone->line + 1; i < zone->endLine; ++i) {
    if (!getLine(i, line)) break;
    getToken(line, 0, token);
    if (equalsIgnoreCase(token, "[CLIC]")) {
      zone->clicLine = i;
      zone->clicEnd = zone->endLine;
    } else if (equalsIgnoreCase(token, "[IN]")) {
      zone->inLine = i;
      zone->inEnd = zone->endLine;
    } else if (equalsIgnoreCase(token, "[OUT]")) {
      zone->outLine = i;
      zone->outEnd = zone->endLine;
    }
  }
  cutBlock(&zone->clicEnd, zone->clicLine, zone->inLine);
  cutBlock(&zone->clicEnd, zone->clicLine, zone->outLine);
  cutBlock(&zone->inEnd, zone->inLine, zone->clicLine);
  cutBlock(&zone->inEnd, zone->inLine, zone->outLine);
  cutBlock(&zone->outEnd, zone->outLine, zone->clicLine);
  cutBlock(&zone->outEnd, zone->outLine, zone->inLine);
}

}  // namespace script
