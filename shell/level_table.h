#pragma once
// The level table: the levels of the game as the first level file (*.wbm) of the start
// directory lists them, in file order.

#include <optional>
#include <string>
#include <vector>

struct LevelRecord {
  bool onCd = true;  // false only when MEDIA is exactly "HD"
  int cdIndex = 0;   // the CD that holds a CD level (0 when absent or not a number)
  std::string name;  // compared exactly
  std::string path;  // relative to the start directory or to a CD root
};

struct LevelTable {
  std::vector<LevelRecord> records;
  size_t startLevel = 0;  // the first HD level, else the first level
};

// Most levels a level file may declare; a larger count is treated like a table that does
// not fit in memory (no table).
constexpr int MaxLevels = 65536;

// Reads the table from the first file matching "*.wbm" in `startDirectory`; none when
// there is no such file, when it declares no levels or more than MaxLevels.
std::optional<LevelTable> readLevelTable(const std::string& startDirectory);

// The first record named exactly `name`, or null.
const LevelRecord* findLevel(const LevelTable& table, const std::string& name);
