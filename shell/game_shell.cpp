#include "shell/game_shell.h"

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system.h"
#include "shell/game_commands.h"

namespace {

// The policy value that stops CDs from starting their own programs while the game runs.
constexpr const char* AutorunKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr const char* AutorunValue = "NoDriveTypeAutoRun";
constexpr uint32_t AutorunAllDrives = 0xFF;
constexpr uint32_t AutorunDefault = 0x95;

constexpr const char* SettingsFile = "game.ini";
constexpr const char* ScriptFile = "script.lst";
constexpr const char* Caption = "panoplay";
// No page is opened unless the game's settings name one.
constexpr const char* DefaultQuitPage = "";
constexpr uint32_t QuitPageCapacity = 1024;

// The pause before a level that ended without presenting a frame starts again.
constexpr uint32_t FramelessPauseMs = 10;

constexpr uint8_t ShellCursorSpeed = 50;
constexpr float Shell3DSoundDepth = 0.25f;
constexpr uint16_t LeftButtonOnly = 1;

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// A regular file that opens for reading.
bool isReadableFile(const std::string& path) {
  const platform::FileHandle file = platform::openFile(path, platform::FileRead);
  platform::closeFile(file);
  return file != platform::InvalidFile;
}

// The path as seen from the current directory, which the levels change.
std::string absolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  return joinPath(platform::currentDirectory(), path);
}

}  // namespace

GameShell::GameShell(platform::Platform& platform, ShellSettings settings)
    : platform_(platform), settings_(std::move(settings)) {
  state_.platform = &platform_;
}

GameShell::~GameShell() {
  if (engine_ && attachedShellState(engine_.get()) == &state_) attachShellState(nullptr, nullptr);
}

void GameShell::disableAutorun() {
  uint32_t value = 0;
  if (platform::readRegistryValue(AutorunKey, AutorunValue, value)) {
    state_.savedAutorun = value;
    platform::writeRegistryValue(AutorunKey, AutorunValue, AutorunAllDrives);
  } else {
    state_.savedAutorun = AutorunDefault;
  }
}

void GameShell::restoreAutorun() {
  platform::writeRegistryValue(AutorunKey, AutorunValue, state_.savedAutorun);
}

void GameShell::report(const std::string& text) const {
  if (report_) report_(text);
}

// Reads the table of the start directory's level file; false (the reason in startupError_)
// when there is no level file or it cannot be read.
bool GameShell::readLevelFile(std::optional<LevelTable>& table) {
  const std::string name = platform::findFirstFile(state_.startDirectory, "*.wbm");
  if (name.empty()) {
    startupError_ = "no level file (*.wbm) in " + state_.startDirectory +
                    ": give a game folder, or DIRECTORY holding script.lst";
    return false;
  }
  const std::string file = joinPath(state_.startDirectory, name);
  if (!isReadableFile(file)) {
    startupError_ = "cannot read the level file " + file;
    return false;
  }
  table = readLevelTable(state_.startDirectory);
  if (!table) {
    report("the level file " + file + " lists no levels (LEVELS in [GAME] is missing, 0 or above " +
           std::to_string(MaxLevels) + "): there is nothing to play");
  }
  return true;
}

// False (the reason in startupError_) when game.ini is there but cannot be read; says once
// which default applies when it is missing.
bool GameShell::checkSettingsFile() {
  const std::string file = joinPath(state_.startDirectory, SettingsFile);
  if (platform::directoryExists(file) || (platform::fileExists(file) && !isReadableFile(file))) {
    startupError_ = "cannot read the settings file " + file;
    return false;
  }
  if (!platform::fileExists(file) && !settings_.rendererMode) {
    report(std::string("no ") + SettingsFile + " in " + state_.startDirectory +
           ": using the default MODE=1 (the OpenGL renderer)");
  }
  return true;
}

void GameShell::readSettings() {
  const std::string file = joinPath(state_.startDirectory, SettingsFile);
  const int mode = platform::getProfileInt("ENGINE", "MODE", 1, file);
  state_.rendererMode = mode == 0 ? SoftwareRenderer : OpenGlRenderer;
  if (settings_.rendererMode) state_.rendererMode = *settings_.rendererMode;
  std::string address(QuitPageCapacity, '\0');
  address.resize(platform::getProfileString("ENGINE", "QuitPageAddress", DefaultQuitPage,
                                            address.data(), QuitPageCapacity, file));
  state_.quitPageAddress = address;
}

bool GameShell::startEngine() {
  engine_.reset(static_cast<Engine*>(CreateEngine(platform_)));
  if (!engine_) {
    startupError_ = "out of memory";
    return false;
  }
  engine_->setDisplayChoice(settings_.fullScreen);
  if (engine_->Initialise(nullptr, settings_.windowed, state_.rendererMode)) {
    // The renderer the engine runs with, which the light commands follow: software after a
    // fallback from OpenGL.
    state_.rendererMode = engine_->rendererMode();
    reportOpenGlFallback();
    return true;
  }
  engine_.reset();
  startupError_ = "the engine could not start (window, display or sound device)";
  return false;
}

// Said once on standard error, as the engine's log says it; an explicit --renderer opengl
// is named, since the user asked for what they do not get.
void GameShell::reportOpenGlFallback() {
  const std::string& fallback = engine_->openGlFallback();
  if (fallback.empty()) return;
  const bool asked = settings_.rendererMode && *settings_.rendererMode == OpenGlRenderer;
  report(asked ? "--renderer opengl: " + fallback : fallback);
}

void GameShell::configureEngine() {
  if (platform::Window* window = engine_->GetWindowHandle()) window->setCaption(Caption);
  attachShellState(engine_.get(), &state_);
  engine_->SetOverlayCallback(LightOverlayCallback);
  engine_->SetFrameCallback(ShellFrameCallback);
  engine_->SetGameCommandTable(GameCommandTable);
  engine_->SetCursorSpeed(ShellCursorSpeed);
  engine_->Set3DSoundDepth(Shell3DSoundDepth);
  engine_->SetMouseButtonMask(LeftButtonOnly);
  if (engineSetup_) engineSetup_(*engine_);
}

int GameShell::run() {
  disableAutorun();
  state_.lightBlend = light::makeBlendTable();
  state_.startDirectory = platform::currentDirectory();
  // What the game is missing is said before a window opens.
  std::optional<LevelTable> table;
  if ((settings_.directory.empty() && !readLevelFile(table)) || !checkSettingsFile()) {
    restoreAutorun();
    return ExitStartupMistake;
  }
  readSettings();
  state_.stateArray.fill(0);
  if (!startEngine()) {
    restoreAutorun();
    return ExitEngineFailed;
  }
  configureEngine();

  if (!settings_.directory.empty()) {
    state_.startDirectory = settings_.directory;
    state_.levelDirectory = settings_.directory;
    state_.savesDirectory = absolutePath(chooseSavesDirectory(settings_.directory));
    platform::setCurrentDirectory(settings_.directory);
    if (engine_->LoadAndRunScript(settings_.directory.c_str(), ScriptFile)) {
      scriptErrorEndedGame();
    }
  } else if (table) {
    state_.savesDirectory = chooseSavesDirectory(state_.startDirectory);
    state_.running = true;
    state_.currentLevelName = table->records[table->startLevel].name;
    runLevelSequence(*table);
  }
  exit();
  return exitCode_;
}

std::optional<std::string> GameShell::locateLevel(const LevelRecord& level) const {
  if (!level.onCd) return joinPath(state_.startDirectory, level.path);
  for (const std::string& root : platform::cdRomRoots()) {
    const std::string directory = root + level.path;
    if (platform::fileExists(joinPath(directory, ScriptFile))) return directory;
  }
  const std::string installed = joinPath(state_.startDirectory, level.path);
  if (platform::fileExists(joinPath(installed, ScriptFile))) return installed;
  return std::nullopt;
}

void GameShell::resetLevelState() {
  state_.timerActive = false;
  state_.pitchLimitLow = 30.0f;
  state_.pitchLimitHigh = 170.0f;
  state_.lightImage.clear();
}

void GameShell::runLevelSequence(const LevelTable& table) {
  while (state_.running) {
    const LevelRecord* level = findLevel(table, state_.currentLevelName);
    if (!level) {
      state_.running = false;
      break;
    }
    std::optional<std::string> directory = locateLevel(*level);
    if (!directory) {
      // The game has a level for each CD that asks for the disc and comes back here.
      state_.returnLevelName = state_.currentLevelName;
      state_.currentLevelName = "cd_" + std::to_string(level->cdIndex);
      continue;
    }
    resetLevelState();
    state_.levelDirectory = platform::resolvePath(*directory);
    platform::setCurrentDirectory(state_.levelDirectory);
    const uint64_t framesBefore = engine_->presentedFrames();
    if (!engine_->LoadAndRunScript(state_.levelDirectory.c_str(), ScriptFile) ||
        levelEndedBadly(*level, framesBefore)) {
      state_.running = false;
    }
  }
}

// After a level that ended with the window open: true (the game ended, reported) when an
// error ended it, or when levels have ended MaxFramelessRuns times in a row without
// presenting a frame. Restarting either would only repeat it, busying a processor.
bool GameShell::levelEndedBadly(const LevelRecord& level, uint64_t framesBefore) {
  if (scriptErrorEndedGame()) return true;
  if (engine_->presentedFrames() != framesBefore) {
    framelessRuns_ = 0;
    return false;
  }
  if (++framelessRuns_ < MaxFramelessRuns) {
    platform_.wait(FramelessPauseMs);
    return false;
  }
  endGame(joinPath(state_.levelDirectory, ScriptFile) + ": the level '" + level.name + "' ended " +
          std::to_string(MaxFramelessRuns) +
          " times in a row without showing a frame (its script ends before its first frame)");
  return true;
}

// At developer level 0 an error message ends the script: the game ends with it (true).
bool GameShell::scriptErrorEndedGame() {
  const Engine::ScriptError& error = engine_->scriptError();
  if (error.message.empty()) return false;
  std::string where = error.scriptPath;
  if (error.fileLine > 0) where += ":" + std::to_string(error.fileLine);
  endGame(where + ": " + error.message);
  return true;
}

void GameShell::endGame(const std::string& reason) {
  report(reason);
  platform_.messageBox(reason, Caption);
  exitCode_ = ExitGameError;
}

void GameShell::exit() {
  state_.snapshot.reset();
  state_.quickSave.reset();
  state_.pendingSounds.clear();
  state_.lightImage.clear();
  engine_->Shutdown();
  engine_.reset();
  attachShellState(nullptr, nullptr);
  restoreAutorun();
  if (state_.quitPageRequested && !state_.quitPageAddress.empty()) {
    platform::openWebAddress(state_.quitPageAddress);
  }
}
