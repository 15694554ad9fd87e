// panotool script-check: loads and compiles a script as the engine does and prints what
// loading logged and the tables it built. Authors use it as a linter.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "script/locations.h"
#include "tools/arguments.h"
#include "tools/command.h"

namespace {

// Runs a script through the engine on a headless platform and reports the outcome. run makes the
// script's folder current, starts the engine with a sink that collects log messages, loads the
// script, prints the messages and finally has printTables list the compiled tables. The sink is
// set before Initialise, so messages from starting up are collected along with those from loading.
// An error message makes the exit status 1 but does not hold back the tables.
void printTables(const script::Script& compiled) {
  const auto& variables = compiled.variables();
  for (size_t index = 0; index < variables.size(); ++index) {
    std::printf("var %zu %s %.9g\n", index, variables[index].name,
                static_cast<double>(variables[index].value));
  }
  const auto& warps = compiled.warps();
  for (size_t index = 0; index < warps.size(); ++index) {
    const script::Warp& warp = warps[index];
    std::printf("warp %zu %s %s %d\n", index, warp.fileName.c_str(), warp.zoneFileName.c_str(),
                warp.declLine);
  }
  // A second pass over the warps puts all warp lines ahead of the zone lines. The first two
  // numbers of a zone line are positions, of the warp and of the zone within it; the third is the
  // index the zone itself carries.
  for (size_t warpIndex = 0; warpIndex < warps.size(); ++warpIndex) {
    const auto& zones = warps[warpIndex].zones;
    for (size_t index = 0; index < zones.size(); ++index) {
      const script::TestZone& zone = zones[index];
      std::printf("zone %zu %zu %d %d %d %d %d %d %d %d %d\n", warpIndex, index, zone.index,
                  zone.line, zone.endLine, zone.clicLine, zone.clicEnd, zone.inLine, zone.inEnd,
                  zone.outLine, zone.outEnd);
    }
  }
}

void printLocated(const std::string& file, int fileLine, const std::string& message) {
  // A line number of 0 or less means that the message belongs to no line, and it is left out.
  if (fileLine > 0) {
    std::printf("%s:%d: %s\n", file.c_str(), fileLine, message.c_str());
  } else {
    std::printf("%s: %s\n", file.c_str(), message.c_str());
  }
}

int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Loads and compiles FILE as the engine loads a level's script and prints every message "
      "of loading as 'log MESSAGE', then the tables: 'var I NAME VALUE', 'warp I FILENAME "
      "ZONEFILENAME DECLLINE' and 'zone W I INDEX LINE ENDLINE CLICLINE CLICEND INLINE INEND "
      "OUTLINE OUTEND'. Exits with 1 when a message reports an error (it begins with '!').",
      "panotool script-check"};
  std::string file;
  bool locations = false;
  app.add_option("FILE", file, "the script, normally a level's script.lst")->required();
  app.add_flag("--locations", locations,
               "print the messages as 'FILE:LINE: MESSAGE', LINE counting every line of the "
               "file from 1 (as compilers do, for editors), or 'FILE: MESSAGE' when no line "
               "applies; the message keeps the engine's own numbering");
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  // This test has to come before the change of directory below, since a relative path would
  // afterwards be looked up from the wrong folder. Later on, file serves only as text in messages.
  if (!platform::fileExists(file)) {
    std::cerr << "panotool script-check: " << file << ": no such file\n";
    return 1;
  }

  // The script's directory is current while the engine starts, so that its packages are
  // found as they are for a level.
  const std::filesystem::path path(file);
  // A bare "script.lst" has no parent, so "." stands in for it. "levels/one/script.lst" splits
  // into "levels/one" and "script.lst".
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string name = path.filename().string();
  platform::setCurrentDirectory(directory);
  std::unique_ptr<platform::HeadlessPlatform> headless =
      platform::createHeadlessPlatform(platform::HeadlessSettings{});
  Engine engine(*headless);
  std::vector<std::string> messages;
  engine.setLogSink([&messages](const std::string& message) { messages.push_back(message); });
  if (!engine.Initialise(nullptr, true, 0)) {
    std::cerr << "panotool script-check: the headless engine could not start\n";
    return 1;
  }
  // The script's folder is already current, so the engine gets "." and the bare file name.
  engine.LoadScript(".", name.c_str());
  bool errorLogged = false;
  for (const std::string& message : messages) {
    if (locations) {
      // Finding the line needs the compiled script, so messages are gathered first and placed only
      // after loading.
      printLocated(file, script::messageFileLine(engine.compiledScript(), message), message);
    } else {
      std::printf("log %s\n", message.c_str());
    }
    // One error is enough to set the flag, and no later message clears it.
    if (!message.empty() && message[0] == '!') errorLogged = true;
  }
  // The tables are read from the engine, so they are printed before it shuts down.
  printTables(engine.compiledScript());
  engine.Shutdown();
  return errorLogged ? 1 : 0;
}

}  // namespace

PANOTOOL_COMMAND("script-check", "compile a script as the engine does and print its tables", run);
