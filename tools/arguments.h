#pragma once
// Argument parsing shared by the panotool commands.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace panotool {

// Parses a command's arguments. On --help it prints the help (status 0); on a bad command
// line it prints the error and the usage, prefixed with the app's name (status 2). Returns
// the status to end the command with, or nothing when the arguments are good.
std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& args);

}  // namespace panotool
