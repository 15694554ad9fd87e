/*
 * Turns CLI11's exceptions into exit statuses, so that a command only has to return the status it
 * is given or carry on.
 */
#include "tools/arguments.h"

#include <iostream>

namespace panotool {

std::optional<int> parseArguments(CLI::App& app, const std::vector<std::string>& args) {
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so its handler must stay first or --help would end with
    // 2.
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& error) {
    std::cerr << app.get_name() << ": " << error.what() << "\n\n" << app.help();
    return 2;
  }
  return std::nullopt;
}

}  // namespace panotool
