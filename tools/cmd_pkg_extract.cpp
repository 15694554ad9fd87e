// panotool pkg-extract: opens a name as the player's data handler does and saves its bytes.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "data/data_handler.h"
#include "tools/arguments.h"
#include "tools/command.h"

namespace {

// The other failures, such as a bad folder, a short read or an output that cannot be written, also
// return 1, so only status 2 has a single meaning.
constexpr int ListedButUnreadable = 2, NotFound = 1;

int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Opens NAME exactly as the player does with DIR as the current folder (from the "
      "packages of DIR/directory.pkh, else as a loose file) and writes its bytes to OUT. "
      "Exit status 2 when a package lists NAME but no copy can be read, 1 when NAME is "
      "found nowhere.",
      "panotool pkg-extract"};
  std::string dir, name, out;
  app.add_option("DIR", dir, "Game folder (holds directory.pkh and the packages)")->required();
  app.add_option("NAME", name, "Name to open, as the game's data gives it")->required();
  app.add_option("OUT", out, "File to write")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;

  std::error_code error;
  // OUT has to be made absolute before the current folder changes, or a relative path would end up
  // inside DIR and not where the command was started.
  const std::filesystem::path outPath = std::filesystem::absolute(out, error);
  if (error || !setCurrentDir(dir.c_str())) {
    std::cerr << "panotool pkg-extract: " << dir << ": cannot enter this folder\n";
    return 1;
  }
  auto* handler = new PackageHandler;
  // The handler is reference counted: this reference is given back by release() below, in place of
  // a delete.
  handler->addRef();
  // Two kinds of failure are told apart here. No stream at all means that NAME is listed but
  // unreadable; a name found nowhere still gives a stream, and the failure shows when that is
  // opened.
  std::unique_ptr<Stream> stream = handler->openStream(name.c_str());
  char linkWarp[LinkWarpCapacity] = "";
  // Asked only when there is no stream, and before the handler is released. The name is put in a
  // local buffer, so it can still be printed afterwards.
  const bool hasLinkWarp = !stream && handler->getLinkWarp(name.c_str(), linkWarp) > 0;
  handler->release();

  if (!stream) {
    std::cerr << "panotool pkg-extract: '" << name << "' is listed in a package of " << dir
              << "/directory.pkh but no copy can be read (package file missing or damaged)";
    if (hasLinkWarp) std::cerr << "; the game would enter the link warp '" << linkWarp << "'";
    std::cerr << "\n";
    return ListedButUnreadable;
  }
  if (!stream->open(ModeRead)) {
    std::cerr << "panotool pkg-extract: '" << name << "' is in no package of " << dir
              << " and no such file is there\n";
    return NotFound;
  }
  // The stream's type tells where the bytes came from: a MemoryStream holds an entry taken from a
  // package, and another type means a loose file.
  const bool packaged = dynamic_cast<MemoryStream*>(stream.get()) != nullptr;
  std::vector<char> bytes(stream->size());
  // Fewer bytes than size() announced count as a failure, so a partial copy is never saved.
  const bool complete = stream->read(bytes.data(), uint32_t(bytes.size())) == bytes.size();
  stream->close();
  if (!complete) {
    std::cerr << "panotool pkg-extract: '" << name << "': short read\n";
    return 1;
  }
  // OUT is opened, and an older file there cut to nothing, only once the whole input is in memory;
  // the failures above leave it untouched.
  std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing pushes out what is still buffered, so a full disk shows up here and not unnoticed in
  // the destructor. An earlier failure to open or write is still in the stream's state and is
  // caught as well.
  if (!file.flush()) {
    std::cerr << "panotool pkg-extract: " << out << ": cannot be written\n";
    return 1;
  }
  std::cout << "extracted " << name << " (" << bytes.size() << " bytes, "
            << (packaged ? "from a package" : "loose file") << ") to " << out << "\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("pkg-extract", "open a name as the player does and write its bytes to a file",
                 run);
