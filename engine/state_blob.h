#pragma once
// The state blob: a script's variables and the warp history, as SaveState writes them and
// save files keep them. Little-endian; the whole blob is scrambled as one unit with the
// word scrambler of package data. Before scrambling:
//   0   4   the magic "XCRV"
//   4   4   total length in bytes (216 + 36 x variable count)
//   8   4   variable count
//   12  4   history entry count, always 10
//   16  36n the variables in table order: name (32 bytes, NUL-terminated), value (float)
//   ... 200 the warp history: 10 entries of warp index, view yaw, view pitch, cursor yaw and
//           cursor pitch

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/script_records.h"

namespace stateblob {

constexpr int HeaderSize = 16;
constexpr int VariableSize = 36;
constexpr int HistoryCount = Engine::WarpHistoryLength;
constexpr int HistoryEntrySize = 20;
constexpr int HistorySize = HistoryCount * HistoryEntrySize;

using History = std::array<WarpHistoryEntry, HistoryCount>;

// The blob's size for a script with this many variables.
int blobSize(int variableCount);

// Writes the scrambled blob (blobSize(variables.size()) bytes) into buffer.
void writeBlob(const std::vector<script::ScriptVariable>& variables, const History& history,
               uint8_t* buffer);

// A blob read back: its header fields, its variables (every name NUL-terminated, cut at 31
// characters when the stored one fills its field) and its history.
struct DecodedState {
  uint32_t length = 0, variableCount = 0, historyCount = 0;
  std::vector<script::ScriptVariable> variables;
  History history{};
};

// Unscrambles a copy of the size bytes at buffer and reads it. False, with the reason in
// `reason` when given, unless the magic is "XCRV", the stored length equals size and
// 216 + 36 x the stored count, and the history count is 10; nothing is read past size.
bool readBlob(const void* buffer, size_t size, DecodedState& state, std::string* reason = nullptr);

}  // namespace stateblob
