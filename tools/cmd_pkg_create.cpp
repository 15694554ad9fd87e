// panotool pkg-create: writes a package file and lists it in the package directory.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>

#include "data/package_files.h"
#include "data/package_writer.h"
#include "data/text.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/file_output.h"

namespace fs = std::filesystem;

namespace {

// No value means that the file could not be opened or that reading broke off. An empty file is a
// success with zero bytes, which callers have to test for themselves.
std::optional<Bytes> readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

int fail(const std::string& message) {
  std::cerr << "panotool pkg-create: " << message << "\n";
  return 1;
}

// Keeps the package directly inside OUTDIR: a name with either kind of slash, or one of the two
// dot names, would lead to another folder or to a folder itself.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

// The package and the extended directory are both built in memory, and the disk is written only
// after every FILE has been read and compressed. A failure before that point leaves OUTDIR as it
// was.
int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Appends package PACKAGE to OUTDIR/directory.pkh (created when absent) and writes "
      "OUTDIR/PACKAGE holding each FILE under its base name, compressed and scrambled.",
      "panotool pkg-create"};
  std::string outDir, package, linkWarp;
  std::vector<std::string> files;
  app.add_option("OUTDIR", outDir, "Folder of directory.pkh and the package file")->required();
  app.add_option("PACKAGE", package, "File name of the new package")->required();
  app.add_option("--link-warp", linkWarp, "Warp the game enters when the package is missing");
  app.add_option("FILE", files, "Files to store in the package")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;

  if (!isPlainFileName(package) || package.size() > MaxNameLength)
    return fail("package name '" + package + "' must be a file name of 1 to 255 characters");
  if (linkWarp.size() > MaxNameLength) return fail("link warp name is over 255 characters");
  if (!fs::is_directory(outDir)) return fail(outDir + ": not a folder");

  const fs::path directoryPath = fs::path(outDir) / "directory.pkh";
  const fs::path packagePath = fs::path(outDir) / package;
  // Starts as a new, empty directory and is replaced by the existing file's bytes when there is
  // one, so the appending below is the same in both cases.
  Bytes directory = newDirectoryFile();
  if (fs::exists(directoryPath)) {
    std::vector<DirectoryRecord> records;
    // The parsed records serve only to check the file and look for the name. The bytes themselves
    // are read separately below, so what was in the directory is carried over unchanged.
    if (!readDirectory(directoryPath.c_str(), records))
      return fail(directoryPath.string() + ": not a package directory (no \"PKGH\" chunk first)");
    // Only package records are compared, without regard to case: "Data.pkg" clashes with a listed
    // "DATA.PKG", but not with an entry of that name inside some package.
    for (const auto& record : records)
      if (record.id == PackageId && equalIgnoringCase(record.name, package))
        return fail(directoryPath.string() + ": package '" + package + "' is listed already");
    auto existing = readWholeFile(directoryPath);
    if (!existing) return fail(directoryPath.string() + ": cannot be read");
    directory = std::move(*existing);
  }
  // Covers a package file that exists without being listed; the command never writes over one.
  if (fs::exists(packagePath))
    return fail(packagePath.string() + ": exists already (remove it to write it again)");

  Bytes packageFile = newPackageFile();
  // Records are appended in the order package, link warp, entries, which keeps all that concerns
  // this package together behind its name.
  appendNameChunk(directory, PackageId, package);
  if (!linkWarp.empty()) appendNameChunk(directory, PackageLinkWarpId, linkWarp);
  std::set<std::string> stored;
  for (const auto& file : files) {
    // Folders are dropped from the stored name, so "a/x.txt" and "b/X.TXT" would both become the
    // same entry. The set holds upper-case names to catch this. A path ending in a slash has an
    // empty file name and is refused.
    const std::string name = fs::path(file).filename().string();
    if (name.empty() || name.size() > MaxNameLength)
      return fail(file + ": the entry name must be 1 to 255 characters");
    if (!stored.insert(upperCase(name)).second)
      return fail(file + ": a file named '" + name + "' is in the package already");
    auto bytes = readWholeFile(file);
    if (!bytes) return fail(file + ": cannot be read");
    if (bytes->empty())
      return fail(file + ": is empty (the player cannot tell an empty entry from a missing one)");
    // Holds the size to 2147483647 bytes, so the cast to uint32_t below loses nothing.
    if (bytes->size() > UINT32_MAX / 2) return fail(file + ": too large for a package");
    size_t before = packageFile.size();
    if (!appendEntryChunks(packageFile, name, bytes->data(), uint32_t(bytes->size())))
      return fail(file + ": cannot be compressed");
    // The entry is listed only after its data has been appended, so the directory and the package
    // gain the same names in the same order.
    appendNameChunk(directory, PackageEntryId, name);
    std::cout << "added " << name << " (" << bytes->size() << " bytes, "
              << packageFile.size() - before << " stored)\n";
  }
  // Each file may be within the limit while their sum is not, so the finished package is measured
  // as well.
  if (packageFile.size() > UINT32_MAX / 2)
    return fail(packagePath.string() + ": would be too large");
  // The package goes first, so the directory on disk does not come to list a package whose writing
  // failed.
  if (!panotool::writeWholeFile(packagePath, packageFile))
    return fail(packagePath.string() + ": cannot be written");
  if (!panotool::writeWholeFile(directoryPath, directory))
    return fail(directoryPath.string() + ": cannot be written");
  std::cout << "wrote " << packagePath.string() << " (" << files.size()
            << " entries) and listed it in " << directoryPath.string() << "\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("pkg-create", "write a package of files and list it in directory.pkh", run);
