/*
 * Turns names of game data into streams through an index built once, at construction, from the
 * directory file. Lookups search that index in directory order, ignoring case. A listed name is
 * then read from its package file, in the base directory or on a CD-ROM root, while an unlisted
 * one becomes a file stream.
 */
#include "data/data_handler.h"

#include <cstring>
#include <new>

#include "data/package_files.h"
#include "data/text.h"

namespace {

constexpr const char* DirectoryFileName = "directory.pkh";
constexpr uint32_t RootCapacity = 4096;

// The entry read out of the package file at `path`, or null when it is not there (the
// file, the entry or its data missing, or inflation failing).
std::unique_ptr<Stream> readPackagedEntry(const std::string& path, const char* name) {
  // This first call only asks for the stated size, to allocate the buffer; an entry of size 0
  // therefore counts as not there.
  uint32_t size = readEntry(path.c_str(), name, nullptr, 0);
  if (size == 0) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes || readEntry(path.c_str(), name, bytes.get(), size) != size) return nullptr;
  return createMemoryStream(bytes.get(), size);
}

// The entry from the package in the base directory, or else from the first CD-ROM root
// that holds it.
std::unique_ptr<Stream> readFromAnyPlace(const std::string& baseDir, const std::string& package,
                                         const char* name) {
  if (auto stream = readPackagedEntry(baseDir + "\\" + package, name)) return stream;
  char root[RootCapacity];
  // Roots already end in a separator, so none is added here. The walk's position is process-wide,
  // so another walk started inside this loop would upset it.
  for (firstCdRomRoot(root, sizeof root); root[0] != '\0'; nextCdRomRoot(root, sizeof root))
    if (auto stream = readPackagedEntry(std::string(root) + package, name)) return stream;
  return nullptr;
}

}  // namespace

PackageHandler::PackageHandler() : baseDir(platform::currentDirectory()) {
  packageCount = listPackages(DirectoryFileName, &packageNames);
  for (int i = 0; i < packageCount; ++i) {
    std::vector<std::string> names;
    entryCounts.push_back(listEntries(DirectoryFileName, packageNames[i].c_str(), &names));
    for (auto& entry : names) entry = upperCase(entry);
    entryNames.push_back(std::move(names));
  }
  ready = packageCount > 0;
}

int PackageHandler::packageListing(const char* name) const {
  if (!ready || !name) return -1;
  for (int package = 0; package < packageCount; ++package)
    for (const auto& entry : entryNames[package])
      if (equalIgnoringCase(entry, name)) return package;
  return -1;
}

int PackageHandler::getLinkWarp(const char* name, char* out) {
  int package = packageListing(name);
  if (package < 0) return 0;
  char warp[LinkWarpCapacity];
  // The full path keeps this independent of later changes of the current directory.
  std::string directoryFile = baseDir + "\\" + DirectoryFileName;
  if (!readLinkWarp(directoryFile.c_str(), packageNames[package].c_str(), warp, sizeof warp))
    return 0;
  if (out) std::memcpy(out, warp, std::strlen(warp) + 1);
  return int(std::strlen(warp));
}

std::unique_ptr<Stream> PackageHandler::openStream(const char* name) {
  if (!name) return nullptr;
  bool listed = false;
  if (ready) {
    for (int package = 0; package < packageCount; ++package) {
      for (const auto& entry : entryNames[package]) {
        if (!equalIgnoringCase(entry, name)) continue;
        listed = true;
        // A failed read moves on to the next listing: a name in packages 0 and 2 comes from 2 when
        // 0 is unreadable. Package 0 on a CD-ROM still wins over package 2 in the base directory.
        if (auto stream = readFromAnyPlace(baseDir, packageNames[package], name)) return stream;
      }
    }
  }
  if (listed) return nullptr;
  return createFileStream(name);
}
