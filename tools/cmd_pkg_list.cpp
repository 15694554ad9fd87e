// panotool pkg-list: prints what a package directory lists, in its order.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "data/package_files.h"
#include "tools/arguments.h"
#include "tools/command.h"

namespace {

// Lists a package directory in a single pass over its records. readDirectory fills the vector and
// the loop prints from it, carrying two things from one record to the next: the package seen last
// and whether a link of that package has been printed. An entry or link record is thus tied to its
// package only by coming after it, so the records must be walked in the order they were read.
// Records with other ids print nothing.
int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Prints the packages, entries and link warps that DIR/directory.pkh lists, as "
      "'package NAME', 'entry PACKAGE NAME' and 'link PACKAGE WARP' lines.",
      "panotool pkg-list"};
  std::string dir;
  app.add_option("DIR", dir, "Folder that holds directory.pkh")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;

  const std::string directoryPath = (std::filesystem::path(dir) / "directory.pkh").string();
  std::vector<DirectoryRecord> records;
  if (!readDirectory(directoryPath.c_str(), records)) {
    std::cerr << "panotool pkg-list: " << directoryPath
              << ": missing, or not a package directory (no \"PKGH\" chunk first)\n";
    return 1;
  }
  const std::string* package = nullptr;  // chunks before the first package belong to none
  bool linkSeen = false;
  for (const auto& record : records) {
    // The pointer refers into records, so the vector must not change while the loop runs.
    if (record.id == PackageId) {
      package = &record.name;
      // Starting a package clears the flag, so a later package can print its own first link.
      linkSeen = false;
      std::cout << "package " << record.name << "\n";
    } else if (package && record.id == PackageEntryId) {
      std::cout << "entry " << *package << " " << record.name << "\n";
    } else if (package && record.id == PackageLinkWarpId && !linkSeen) {
      linkSeen = true;  // only the first link warp of a package counts
      std::cout << "link " << *package << " " << record.name << "\n";
    }
  }
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("pkg-list", "list the packages, entries and link warps of directory.pkh", run);
