#pragma once
// The command line of the panoplay program:
//   panoplay [OPTIONS] [DIRECTORY]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/player_settings.h"

struct ProgramOptions {
  std::string directory;            // a script directory run once instead of the levels
  bool windowed = false;            // developer level 1 with the overlay
  std::optional<int> rendererMode;  // --renderer, overriding game.ini
  bool headless = false;
  uint64_t frames = 0;              // headless: quit after this many frames (0: never)
  std::string replayFile;           // headless: recorded input
  bool log = false;                 // every log message to standard error
  bool dumpVars = false;            // the variables before each script is unloaded
  std::string dumpFramesDirectory;  // every presented frame as a PNG file
  bool frameStats = false;          // at exit, the frames presented and their rate
  std::optional<bool> inWindow;     // --display: window or full screen, whatever the engine asks
  platform::SdlSettings sdl;
  std::vector<std::string> discImages;  // --cd: disc images that act as CD-ROM drives
  PlayerSettings chosen;  // what the command line chose, over the settings file, this run
};

// Parses the command line. Returns the exit code when the program must stop now (after
// --help or --version: 0; for a bad command line: 2, with the usage on standard error).
std::optional<int> parseProgramOptions(int argc, char** argv, ProgramOptions& options);
