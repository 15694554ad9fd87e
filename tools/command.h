#pragma once
// panotool subcommands register themselves here: each lives in its own cmd_*.cpp file
// with one PANOTOOL_COMMAND line, so adding a command touches no shared file.

#include <string>
#include <vector>

namespace panotool {

// Runs a subcommand; args exclude the program and subcommand names.
// Returns the exit status (0 success, 1 failure, 2 usage error unless a command says otherwise).
using CommandMain = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* summary;  // one line for `panotool --help`
  CommandMain run;
};

// Registers a command at static-initialisation time; returns true.
bool registerCommand(const Command& command);
const std::vector<Command>& commands();

}  // namespace panotool

#define PANOTOOL_CONCAT2(a, b) a##b
#define PANOTOOL_CONCAT(a, b) PANOTOOL_CONCAT2(a, b)
#define PANOTOOL_COMMAND(name, summary, function)                   \
  static const bool PANOTOOL_CONCAT(panotoolRegistered, __LINE__) = \
      ::panotool::registerCommand(::panotool::Command{name, summary, function})
