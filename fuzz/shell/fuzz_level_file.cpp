// Fuzz target: a level file (*.wbm) and a game.ini of any content, read as the game shell
// reads them at start-up.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/profile.h"
#include "shell/level_table.h"

namespace {

// One folder for the whole run, removed at exit.
struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("fuzz_level_file_" + std::to_string(std::random_device{}()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(folder.path / "game.wbm", std::ios::binary | std::ios::trunc) << bytes;
  std::ofstream(folder.path / "game.ini", std::ios::binary | std::ios::trunc) << bytes;

  if (const auto table = readLevelTable(folder.path.string())) {
    if (!table->records.empty()) findLevel(*table, table->records[table->startLevel].name);
  }
  const std::string ini = (folder.path / "game.ini").string();
  platform::getProfileInt("ENGINE", "MODE", 1, ini);
  char address[260];
  platform::getProfileString("ENGINE", "QuitPageAddress", "", address, sizeof address, ini);
  return 0;
}
