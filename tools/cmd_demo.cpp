// panotool demo: writes the bundled demo game, every picture of it drawn by our own code.
#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/demo/game.h"

namespace {

// Ends with the parser's status for --help or a bad command line, 1 when the game cannot be
// written, and 0 otherwise.
int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Writes the demo game \"The Sundial\" into OUTDIR (created when missing): game.ini, the "
      "level file demo.wbm, the package directory and garden.pak, the level folder house/ "
      "with its script, scenes, zone files and pictures, and README.txt. The same bytes on "
      "every run. Play it with `panoplay` from inside OUTDIR.",
      "panotool demo"};
  std::string outDir;
  app.add_option("OUTDIR", outDir, "Folder to write the game into")->required();
  if (const auto status = panotool::parseArguments(app, args)) return *status;
  std::string error;
  // The callback reports each step on stderr as it comes, which leaves stdout with just the
  // closing line. On failure the reason is taken from `error`, so it is declared before the call
  // and printed after it.
  const bool written = demo::writeDemoGame(
      outDir, [](const std::string& step) { std::cerr << "demo: " << step << "\n"; }, error);
  if (!written) {
    std::cerr << "panotool demo: " << error << "\n";
    return 1;
  }
  std::cout << "wrote the demo game into " << outDir << "\n";
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("demo", "write the bundled demo game into a folder", run);
