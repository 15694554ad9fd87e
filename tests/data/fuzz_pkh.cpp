// Fuzz target: any bytes as "directory.pkh", read by the directory readers and by a
// package handler (whose package files are all missing).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "data/data_handler.h"
#include "data/package_files.h"

namespace {

const std::filesystem::path& workFolder() {
  // Never destroyed, so that the exit handler can still remove the folder.
  static const std::filesystem::path* folder = [] {
    std::random_device random;
    auto path =
        std::filesystem::temp_directory_path() / ("panoplay-fuzz-pkh-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(workFolder(), ignored);
    });
    return new std::filesystem::path(path);
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = (workFolder() / "directory.pkh").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  std::vector<std::string> packages;
  listPackages(file.c_str(), &packages);
  char warp[LinkWarpCapacity];
  for (const auto& package : packages) {
    listEntries(file.c_str(), package.c_str(), nullptr);
    readLinkWarp(file.c_str(), package.c_str(), warp, sizeof warp);
  }

  // The handler reads the directory of the current folder; the fuzzer's own paths may be
  // relative, so the folder is current only while the handler is made.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(workFolder());
  auto* handler = new PackageHandler;
  std::filesystem::current_path(saved);
  handler->addRef();
  for (size_t p = 0; p < handler->entryNames.size(); ++p) {
    for (const auto& entry : handler->entryNames[p]) {
      handler->openStream(entry.c_str());
      handler->getLinkWarp(entry.c_str(), warp);
    }
  }
  handler->release();
  return 0;
}
