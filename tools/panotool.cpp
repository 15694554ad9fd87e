// panotool: the authoring tool for panoplay games. One program with subcommands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/command.h"

namespace panotool {

// The list is built on first use, so a command can register while static objects elsewhere are
// still being initialised.
static std::vector<Command>& registry() {
  static std::vector<Command> list;
  return list;
}

// The constant result lets a call serve as the initialiser of a variable.
bool registerCommand(const Command& command) {
  registry().push_back(command);
  return true;
}

// Sorts the shared list in place at each call, so the order of registration does not show in the
// help.
const std::vector<Command>& commands() {
  std::sort(registry().begin(), registry().end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  return registry();
}

}  // namespace panotool

static void printHelp(FILE* out) {
  std::fprintf(out,
               "Usage: panotool COMMAND [ARGUMENTS...]\n"
               "The authoring tool for panoplay games.\n\nCommands:\n");
  for (const auto& command : panotool::commands())
    std::fprintf(out, "  %-14s %s\n", command.name, command.summary);
  std::fprintf(out, "\nRun `panotool COMMAND --help` for the arguments of a command.\n");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    printHelp(stderr);
    return 2;
  }
  const std::string name = argv[1];
  // Help that was asked for goes to stdout with status 0; a missing or unknown command prints it
  // to stderr with status 2.
  if (name == "--help" || name == "-h" || name == "help") {
    printHelp(stdout);
    return 0;
  }
  if (name == "--version") {
    std::printf("panotool %s\n", PANOPLAY_VERSION);
    return 0;
  }
  for (const auto& command : panotool::commands()) {
    // The command receives what follows its name, and its result becomes the exit status.
    if (name == command.name) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "panotool: unknown command '%s'\n\n", name.c_str());
  printHelp(stderr);
  return 2;
}
