/*
 * Turns one PackageContents description into the bytes of a directory that lists it and of a
 * package file that holds it, so a test can install both, or omit, rename or damage either.
 */
#pragma once
// Directory and package files built for the tests with the package writer.

#include <string>
#include <utility>
#include <vector>

#include "data/package_files.h"
#include "data/package_writer.h"

struct PackageContents {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;  // name, contents
  std::string linkWarp;                                      // empty: none
};

inline Bytes directoryOf(const std::vector<PackageContents>& packages) {
  Bytes out = newDirectoryFile();
  for (const auto& package : packages) {
    // The package chunk goes first because entries and link warps belong to the package named
    // before them.
    appendNameChunk(out, PackageId, package.name);
    for (const auto& entry : package.entries) appendNameChunk(out, PackageEntryId, entry.first);
    if (!package.linkWarp.empty()) appendNameChunk(out, PackageLinkWarpId, package.linkWarp);
  }
  return out;
}

inline Bytes packageOf(const PackageContents& package) {
  Bytes out = newPackageFile();
  for (const auto& [name, contents] : package.entries)
    appendEntryChunks(out, name, contents.data(), uint32_t(contents.size()));
  return out;
}
