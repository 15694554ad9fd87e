/*
 * Turns the start directory's level file into a table in memory and finds levels in it by name.
 * readLevelTable checks the declared count, then reads one section per level through the
 * platform's profile reader. findLevel returns pointers into the table's records, so the table
 * must stay alive and unchanged while one is in use.
 */
#include "shell/level_table.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/profile.h"

namespace {

// Buffer sizes of the level file's values (30 and 259 characters and a NUL).
constexpr uint32_t ShortValueSize = 31;
constexpr uint32_t LongValueSize = 260;

// The string is sized to the full capacity so the reader can write into it, then cut to the
// returned length: leftover NULs would break exact comparisons such as MEDIA with "HD".
std::string readValue(const std::string& section, const char* key, uint32_t capacity,
                      const std::string& file) {
  std::string value(capacity, '\0');
  const uint32_t length =
      platform::getProfileString(section, key, "", value.data(), capacity, file);
  value.resize(length);
  return value;
}

// The decimal number at the start of the text, 0 when there is none.
int leadingInteger(const std::string& text) {
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Sections count from zero: LEVELS=3 reads LEVEL_0 to LEVEL_2.
LevelRecord readLevel(int index, const std::string& file) {
  const std::string section = "LEVEL_" + std::to_string(index);
  LevelRecord record;
  record.onCd = readValue(section, "MEDIA", ShortValueSize, file) != "HD";
  if (record.onCd)
    record.cdIndex = leadingInteger(readValue(section, "CDINDEX", ShortValueSize, file));
  record.name = readValue(section, "NAME", LongValueSize, file);
  record.path = readValue(section, "PATH", LongValueSize, file);
  return record;
}

}  // namespace

std::optional<LevelTable> readLevelTable(const std::string& startDirectory) {
  const std::string levelFile = platform::findFirstFile(startDirectory, "*.wbm");
  if (levelFile.empty()) return std::nullopt;
  const std::string file = startDirectory + "/" + levelFile;
  const int count = platform::getProfileInt("GAME", "LEVELS", 0, file);
  // Must come before reserve, where a negative count would convert to a huge size.
  if (count <= 0 || count > MaxLevels) return std::nullopt;

  LevelTable table;
  table.records.reserve(static_cast<size_t>(count));
  bool startFound = false;
  for (int index = 0; index < count; ++index) {
    table.records.push_back(readLevel(index, file));
    // Media CD, HD, HD give startLevel 1; with no HD level it stays 0, a valid index since count
    // is at least 1.
    if (!startFound && !table.records.back().onCd) {
      table.startLevel = static_cast<size_t>(index);
      startFound = true;
    }
  }
  return table;
}

const LevelRecord* findLevel(const LevelTable& table, const std::string& name) {
  for (const LevelRecord& record : table.records) {
    if (record.name == name) return &record;
  }
  return nullptr;
}
