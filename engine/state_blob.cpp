/*
 * Packs script variables and the warp history into one flat scrambled block and reads such a block
 * back. Writing lays down the header, the variables and the history in turn, then scrambles the
 * whole. Reading reverses this on a private copy and checks the header before it touches a record.
 * Both directions step through the records by the same size constants, so a layout change must be
 * made in both.
 */
#include "engine/state_blob.h"

#include <cstring>

#include "data/little_endian.h"
#include "data/scrambler.h"

namespace stateblob {

namespace {

constexpr uint8_t Magic[4] = {'X', 'C', 'R', 'V'};
constexpr size_t NameSize = sizeof(script::ScriptVariable::name);

// Five fields of four bytes fill the 20-byte entry. An index of -1 is stored as 0xFFFFFFFF and
// reads back as -1.
void writeHistoryEntry(const WarpHistoryEntry& entry, uint8_t* p) {
  storeLe32(p, uint32_t(entry.warpIndex));
  storeLeFloat(p + 4, entry.viewYaw);
  storeLeFloat(p + 8, entry.viewPitch);
  storeLeFloat(p + 12, entry.cursorYaw);
  storeLeFloat(p + 16, entry.cursorPitch);
}

WarpHistoryEntry readHistoryEntry(const uint8_t* p) {
  return {int32_t(loadLe32(p)), loadLeFloat(p + 4), loadLeFloat(p + 8), loadLeFloat(p + 12),
          loadLeFloat(p + 16)};
}

// Returns false so that a check can set the reason and leave in one statement.
bool fail(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}

}  // namespace

// Two variables give 16 + 72 + 200 = 288 bytes.
int blobSize(int variableCount) {
  return HeaderSize + VariableSize * variableCount + HistorySize;
}

// The buffer's size is not passed in, so the caller must provide blobSize bytes beforehand.
void writeBlob(const std::vector<script::ScriptVariable>& variables, const History& history,
               uint8_t* buffer) {
  const int count = static_cast<int>(variables.size());
  const int size = blobSize(count);
  std::memcpy(buffer, Magic, sizeof Magic);
  storeLe32(buffer + 4, uint32_t(size));
  storeLe32(buffer + 8, uint32_t(count));
  storeLe32(buffer + 12, uint32_t(HistoryCount));
  uint8_t* p = buffer + HeaderSize;
  for (const script::ScriptVariable& variable : variables) {
    // Zeroing first pads the name and supplies its terminator, as at most 31 characters are
    // copied.
    std::memset(p, 0, NameSize);
    std::memcpy(p, variable.name, strnlen(variable.name, NameSize - 1));
    storeLeFloat(p + NameSize, variable.value);
    p += VariableSize;
  }
  for (const WarpHistoryEntry& entry : history) {
    writeHistoryEntry(entry, p);
    p += HistoryEntrySize;
  }
  // Must come last, since it covers the header too.
  scrambleWords(buffer, uint32_t(size));
}

// After the magic check the header fields are filled in even if a later check fails; variables and
// history change only on success.
bool readBlob(const void* buffer, size_t size, DecodedState& state, std::string* reason) {
  if (!buffer || size < size_t(HeaderSize + HistorySize)) {
    return fail(reason, "shorter than the smallest state (" +
                            std::to_string(HeaderSize + HistorySize) + " bytes)");
  }
  std::vector<uint8_t> plain(static_cast<const uint8_t*>(buffer),
                             static_cast<const uint8_t*>(buffer) + size);
  unscrambleWords(plain.data(), uint32_t(plain.size()));
  if (std::memcmp(plain.data(), Magic, sizeof Magic) != 0) {
    return fail(reason, "no state magic (\"XCRV\")");
  }
  state.length = loadLe32(plain.data() + 4);
  state.variableCount = loadLe32(plain.data() + 8);
  state.historyCount = loadLe32(plain.data() + 12);
  if (state.length != size) {
    return fail(reason, "stored length " + std::to_string(state.length) + " but " +
                            std::to_string(size) + " bytes given");
  }
  // The count must fit the length, or the records would be read past the blob.
  const uint64_t needed =
      uint64_t(HeaderSize) + uint64_t(VariableSize) * state.variableCount + uint64_t(HistorySize);
  // Computed in 64 bits: a count of 0x40000000 times 36 would wrap to 0 in 32 bits and seem to fit
  // 216 bytes.
  if (needed != size) {
    return fail(reason, std::to_string(state.variableCount) + " variables do not fit " +
                            std::to_string(size) + " bytes");
  }
  if (state.historyCount != uint32_t(HistoryCount)) {
    return fail(reason, "history count " + std::to_string(state.historyCount) + ", not 10");
  }
  // Sized only after the checks, so the allocation is bounded by the bytes given.
  state.variables.resize(state.variableCount);
  const uint8_t* p = plain.data() + HeaderSize;
  for (script::ScriptVariable& variable : state.variables) {
    std::memcpy(variable.name, p, NameSize);
    variable.name[NameSize - 1] = '\0';
    variable.value = loadLeFloat(p + NameSize);
    p += VariableSize;
  }
  for (WarpHistoryEntry& entry : state.history) {
    entry = readHistoryEntry(p);
    p += HistoryEntrySize;
  }
  return true;
}

}  // namespace stateblob
