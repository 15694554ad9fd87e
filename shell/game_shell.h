#pragma once
// The game shell: prepares the system, creates and configures the one Engine and plays the
// game as a sequence of levels (or, given a directory, runs that directory's script once).
// The shell state is what the game commands read and write.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/delayed_sounds.h"
#include "shell/level_table.h"
#include "shell/light_overlay.h"
#include "shell/save_file.h"

namespace platform {
class Platform;
}  // namespace platform
class Engine;

// Renderer modes of the engine.
constexpr int SoftwareRenderer = 0, OpenGlRenderer = 1;

struct ShellSettings {
  std::string directory;            // a script directory to run instead of the levels
  std::optional<int> rendererMode;  // overrides game.ini's MODE
  bool windowed = false;            // the shell itself always asks for full screen
  std::optional<bool> fullScreen;   // the player's choice, which wins over the shell's
};

struct ShellState {
  std::string startDirectory;
  std::string levelDirectory;
  std::string currentLevelName;
  std::string returnLevelName;  // the level left for a CD-request level
  bool running = false;
  int rendererMode = OpenGlRenderer;
  std::string quitPageAddress;  // opened at exit when a script asked for it
  bool quitPageRequested = false;
  uint32_t savedAutorun = 0;
  float pitchLimitLow = 30.0f, pitchLimitHigh = 170.0f;  // degrees
  bool timerActive = false;
  std::array<uint32_t, 256> stateArray{};

  // The countdown of START_TIMER: drawn or not, started at a system millisecond tick,
  // running for a duration in milliseconds, then entering the target warp.
  bool timerShown = false;
  uint32_t timerStart = 0, timerDuration = 0;
  std::string timerTarget;
  std::string ambientSound;  // the last PLAY_AMB sound, kept in save files
  DelayedSoundQueue pendingSounds;
  light::BlendTable lightBlend{};    // built at start-up
  std::vector<uint32_t> lightImage;  // 640 x 480 light values; empty: no light

  // Saved games: where save files go, the snapshot taken at Escape with its thumbnail, the
  // restore LOAD_SLOT leaves for ENTER_LEVEL, and the F5 quick save.
  std::string savesDirectory;
  std::optional<std::vector<uint8_t>> snapshot;
  savefile::Thumbnail thumbnail{};
  bool restorePending = false;
  std::optional<std::vector<uint8_t>> quickSave;

  platform::Platform* platform = nullptr;  // the system millisecond clock
};

// Exit codes of the program: a normal end; the engine could not start; something the game
// needs before it can start is missing or unreadable; an error ended the game.
constexpr int ExitNormal = 0, ExitEngineFailed = -1, ExitStartupMistake = 1, ExitGameError = 3;

// Levels that may end in a row without presenting a frame before the game is ended: such a
// level would only start again and again.
constexpr int MaxFramelessRuns = 100;

class GameShell {
 public:
  // `platform` must outlive the shell.
  GameShell(platform::Platform& platform, ShellSettings settings);
  ~GameShell();

  // Runs after the shell has configured the engine and before the first level: the
  // program adds its log sink and hooks here, tests their commands.
  using EngineSetup = std::function<void(Engine& engine)>;
  void setEngineSetup(EngineSetup setup) { engineSetup_ = std::move(setup); }

  // Receives each message for the player (start-up notices, the error that ended the
  // game); the program prints them on stderr.
  using Report = std::function<void(const std::string& text)>;
  void setReport(Report report) { report_ = std::move(report); }

  // Start-up, the levels (or the directory's script) and the exit; the exit code.
  int run();

  // Why start-up failed, for the user (empty when it did not).
  const std::string& startupError() const { return startupError_; }
  const ShellState& state() const { return state_; }
  ShellState& state() { return state_; }

 private:
  void disableAutorun();
  void restoreAutorun();
  bool readLevelFile(std::optional<LevelTable>& table);
  bool checkSettingsFile();
  void readSettings();
  bool startEngine();
  void reportOpenGlFallback();
  void configureEngine();
  void runLevelSequence(const LevelTable& table);
  // The directory of a level; none when a CD level is found nowhere.
  std::optional<std::string> locateLevel(const LevelRecord& level) const;
  void resetLevelState();
  bool levelEndedBadly(const LevelRecord& level, uint64_t framesBefore);
  bool scriptErrorEndedGame();
  void endGame(const std::string& reason);
  void report(const std::string& text) const;
  void exit();

  platform::Platform& platform_;
  ShellSettings settings_;
  ShellState state_;
  std::unique_ptr<Engine> engine_;
  EngineSetup engineSetup_;
  std::string startupError_;
  Report report_;
  int framelessRuns_ = 0;  // levels ended in a row without presenting a frame
  int exitCode_ = ExitNormal;
};
