#pragma once
// The demo game as tests meet it: written by the real `panotool demo`, and the panoplay
// program run on it headless.
//
// Writing the game paints four panoramas, so it is written once per build of panotool and
// shared by the test processes (CTest runs each test in a process of its own):
// BINARY_DIR/tests/demo_game/<size and time of panotool>/. One process writes it, under a
// lock, into a folder of its own and renames that into place, so a reader never sees half a
// game.

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/engine/test_files.h"

namespace demotest {

using RunResult = testfiles::ProgramResult;
using testfiles::readFile;

// Runs a shell command in `directory`, capturing both outputs in files of `scratch`.
inline RunResult runIn(const std::string& directory, const std::string& command,
                       const testfiles::TempTree& scratch) {
  return testfiles::runProgram(directory, command, scratch.path());
}

inline std::string panotool() {
  return "'" PANOPLAY_BINARY_DIR "/tools/panotool'";
}

// The shared game's folder, written first when this build has none; empty with `error`
// set when writing failed. One process writes it while the others wait on a lock (writing
// the game is slow in sanitizer builds, and every test process would write its own).
inline std::string sharedGame(std::string& error) {
  namespace fs = std::filesystem;
  const fs::path tool = PANOPLAY_BINARY_DIR "/tools/panotool";
  const std::string stamp = std::to_string(fs::file_size(tool)) + "-" +
                            std::to_string(fs::last_write_time(tool).time_since_epoch().count());
  const fs::path root = fs::path(PANOPLAY_BINARY_DIR) / "tests" / "demo_game";
  const fs::path target = root / stamp, work = root / ("writing-" + stamp);
  // README.txt is the last file the generator writes.
  if (fs::exists(target / "README.txt")) return target.string();
  fs::create_directories(root);
  testfiles::TempTree scratch;
  const std::string write = "[ -e '" + (target / "README.txt").string() + "' ] || { rm -rf '" +
                            work.string() + "' && " + panotool() + " demo '" + work.string() +
                            "' && mv '" + work.string() + "' '" + target.string() + "'; }";
  const RunResult run =
      runIn(root.string(),
            "flock '" + (root / "writing.lock").string() + "' sh -c \"" + write + "\"", scratch);
  if (run.exitCode != 0) {
    error = "panotool demo failed (" + std::to_string(run.exitCode) + "): " + run.err;
    return "";
  }
  // Games of earlier builds go.
  std::error_code failure;
  for (const auto& entry : fs::directory_iterator(root, failure)) {
    if (entry.path() != target && entry.is_directory()) fs::remove_all(entry, failure);
  }
  return target.string();
}

// A left click pressed before `frame` and released two frames later, as replay lines.
inline std::string click(int frame) {
  return std::to_string(frame) + " button_down left\n" + std::to_string(frame + 2) +
         " button_up left\n";
}

// A key pressed before `frame` and released two frames later, as replay lines.
inline std::string press(int frame, int key) {
  return std::to_string(frame) + " key_down " + std::to_string(key) + "\n" +
         std::to_string(frame + 2) + " key_up " + std::to_string(key) + "\n";
}

// The variables of the last level that ended, as the run printed them (--dump-vars).
inline std::map<std::string, std::string> variables(const RunResult& run) {
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string word, name, value; lines >> word >> name >> value;)
    if (word == "var") values[name] = value;
  return values;
}

// How a run of the game is made.
struct PlayOptions {
  std::string framesFolder;  // every frame goes to this folder of the tree when given
  std::string launcher;      // before the program: environment settings, another user
  std::string arguments;     // added to the command line
  bool withIntro = false;    // the intro movie plays to its end instead of being skipped
};

class DemoGame {
 public:
  DemoGame() : shared_(sharedGame(error_)) {}

  // Empty when the game could be written; otherwise what went wrong.
  const std::string& error() const { return error_; }
  // A path in the shared game; only to be read.
  std::string game(const std::string& relative = "") const {
    return relative.empty() ? shared_ : shared_ + "/" + relative;
  }
  std::string tree(const std::string& relative = "") const { return tree_.path(relative); }

  // Writes the game into the tree's `relative` folder; the run's result.
  RunResult generate(const std::string& relative) const {
    return runIn(tree_.path(), panotool() + " demo '" + tree_.path(relative) + "'", scratch_);
  }

  // The copy of the game that play() uses, made on first use; its path.
  std::string copyGame() {
    namespace fs = std::filesystem;
    if (!fs::exists(tree_.path("game")))
      fs::copy(shared_, tree_.path("game"), fs::copy_options::recursive);
    return tree_.path("game");
  }

  // Plays a copy of the game headless for `frames` frames with the replay text, from the
  // game's folder (so that its level file and package directory are used), with the log
  // and the variables. Space is held from the start, so that the intro movie ends after its
  // first frame unless `withIntro`.
  RunResult play(const std::string& replay, int frames, const PlayOptions& options = {}) {
    copyGame();
    const std::string replayFile =
        scratch_.write("replay.txt", (options.withIntro ? "" : "0 key_down 32\n") + replay);
    std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + options.launcher +
                          " '" PANOPLAY_BINARY_DIR
                          "/shell/panoplay' --headless --log --dump-vars --frames " +
                          std::to_string(frames) + " --replay '" + replayFile + "'";
    if (!options.framesFolder.empty())
      command += " --dump-frames '" + tree_.path(options.framesFolder) + "'";
    if (!options.arguments.empty()) command += " " + options.arguments;
    return runIn(tree_.path("game"), command, scratch_);
  }

 private:
  testfiles::TempTree tree_, scratch_;
  std::string error_;
  std::string shared_;
};

}  // namespace demotest
