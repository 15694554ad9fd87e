// panoplay: the program's entry.

#include "shell/program.h"
#include "shell/program_options.h"

// Runs the program unless parsing the command line already yielded an exit code.
int main(int argc, char** argv) {
  ProgramOptions options;
  if (std::optional<int> code = parseProgramOptions(argc, argv, options)) return *code;
  return runProgram(options);
}
