// Fuzz target: any bytes as a package file, read with readEntry and through a package
// handler whose directory lists it.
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
#include "data/package_writer.h"

namespace {

// Names a fuzzer can reach: short name payloads are stored unscrambled.
const char* const EntryNames[] = {"e", "ab", "script.lst"};

const std::filesystem::path& workFolder() {
  // Never destroyed, so that the exit handler can still remove the folder.
  static const std::filesystem::path* folder = [] {
    std::random_device random;
    const auto path = std::filesystem::temp_directory_path() /
                      ("panoplay-fuzz-package-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(workFolder(), ignored);
    });
    Bytes directory = newDirectoryFile();
    appendNameChunk(directory, PackageId, "p.pak");
    for (const char* name : EntryNames) appendNameChunk(directory, PackageEntryId, name);
    std::ofstream(path / "directory.pkh", std::ios::binary)
        .write(reinterpret_cast<const char*>(directory.data()), std::streamsize(directory.size()));
    return new std::filesystem::path(path);
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = (workFolder() / "p.pak").string();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  for (const char* name : EntryNames) {
    uint32_t stated = readEntry(file.c_str(), name, nullptr, 0);
    if (stated > 0 && stated <= (1u << 24)) {
      std::vector<uint8_t> out(stated);
      readEntry(file.c_str(), name, out.data(), stated);
    }
  }
  // The handler reads the directory of the current folder; the fuzzer's own paths may be
  // relative, so the folder is current only while the handler is made.
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(workFolder());
  auto* handler = new PackageHandler;
  std::filesystem::current_path(saved);
  handler->addRef();
  for (const char* name : EntryNames)
    if (auto stream = handler->openStream(name)) {
      std::vector<uint8_t> bytes(stream->size());
      stream->read(bytes.data(), uint32_t(bytes.size()));
    }
  handler->release();
  return 0;
}
