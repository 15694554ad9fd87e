/*
 * Turns the parsed options into one run of the game: it reads the replay, prepares the frame
 * directory, merges the player's settings, opens a platform and runs a GameShell on it. The setup
 * callback given to the shell attaches the developer outputs to the engine. From then on the
 * present hook does the work of each frame: dumping, counting, timing, quitting after a set number
 * of frames and watching the window. The hook works on local variables of runProgram, so it must
 * not be called after they are gone. Failures before the shell exists are printed here and end the
 * run with 1.
 */
#include "shell/program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/paths.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/frame_dump.h"
#include "shell/game_shell.h"
#include "shell/player_settings.h"
#include "shell/screen_capture.h"

namespace {

using platform::MessageKind;

unsigned buttonFlag(ReplayButton button) {
  switch (button) {
    case ReplayButton::Left:
      return platform::MkLButton;
    case ReplayButton::Right:
      return platform::MkRButton;
    case ReplayButton::Middle:
      return platform::MkMButton;
  }
  return 0;
}

MessageKind buttonMessage(ReplayButton button, bool down) {
  switch (button) {
    case ReplayButton::Left:
      return down ? MessageKind::LButtonDown : MessageKind::LButtonUp;
    case ReplayButton::Right:
      return down ? MessageKind::RButtonDown : MessageKind::RButtonUp;
    case ReplayButton::Middle:
      return down ? MessageKind::MButtonDown : MessageKind::MButtonUp;
  }
  return MessageKind::LButtonDown;
}

void printVariables(Engine& engine) {
  const int count = engine.GetVariableCount();
  for (int index = 0; index < count; ++index) {
    char name[32] = {};
    float value = 0;
    // Nine significant digits are enough to read the same float back. An index for which the
    // engine gives no variable is left out.
    if (engine.GetVariableAt(index, name, &value)) {
      std::printf("var %s %.9g\n", name, static_cast<double>(value));
    }
  }
  std::fflush(stdout);
}

// The headless platform, or the SDL one; null (reported) when it cannot start.
std::unique_ptr<platform::Platform> createPlatform(const ProgramOptions& options,
                                                   const PlayerSettings& settings) {
  if (options.headless) {
    // OpenGL frames without a window system, when they are asked for by name; otherwise
    // headless runs stay on the software renderer, whose frames repeat exactly.
    platform::HeadlessSettings headless;
    if (options.rendererMode == OpenGlRenderer)
      headless.offscreenGl = platform::createSdlOffscreenGlContext;
    return platform::createHeadlessPlatform(headless);
  }
  std::string error;
  platform::SdlSettings sdlSettings = options.sdl;
  // `settings` already has the command line merged over the settings file, so laying it over
  // options.sdl lets the file replace defaults but not options the user gave.
  applySettings(settings, sdlSettings);
  std::unique_ptr<platform::Platform> sdl = platform::createSdlPlatform(sdlSettings, &error);
  if (!sdl) std::fprintf(stderr, "panoplay: cannot open the display: %s\n", error.c_str());
  return sdl;
}

// The settings file, with warnings for a damaged one. Headless runs neither read nor write
// it, so that batch runs repeat exactly whoever runs them.
PlayerSettings storedSettings(const ProgramOptions& options) {
  if (options.headless) return {};
  std::vector<std::string> warnings;
  PlayerSettings stored = readSettingsFile(settingsFilePath(), warnings);
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "panoplay: warning: %s\n", warning.c_str());
  return stored;
}

// Remembers the display the player picked with Alt+Enter in the settings file.
void rememberDisplay(PlayerSettings stored, bool fullScreen) {
  // `stored` is a copy of what the file held, so only the display choice changes in it. A failed
  // write costs a warning and the game goes on.
  stored.fullScreen = fullScreen;
  std::string error;
  if (!writeSettingsFile(settingsFilePath(), stored, error))
    std::fprintf(stderr, "panoplay: warning: the settings are not kept: %s\n", error.c_str());
}

void captureScreen(Engine& engine, const std::string& gameName) {
  std::string error;
  const std::string path =
      writeScreenCapture(engine, platform::picturesDirectory() + "/panoplay", gameName, error);
  // An empty path is the sign of failure. Both outcomes go to the engine's log, since a capture is
  // no reason to stop the game.
  if (path.empty())
    engine.Log("Screen capture failed: %s", error.c_str());
  else
    engine.Log("Screen capture written to '%s'", path.c_str());
}

}  // namespace

// Walks the events once, in order, carrying the held buttons from each event to the next. The
// result has one message per event, in the same order, and the frame numbers are passed on
// unchanged.
std::vector<ScheduledMessage> replayMessages(const std::vector<ReplayEvent>& events) {
  std::vector<ScheduledMessage> messages;
  unsigned buttons = 0;
  for (const ReplayEvent& event : events) {
    platform::Message message;
    switch (event.kind) {
      case ReplayEventKind::KeyDown:
      case ReplayEventKind::KeyUp:
        message.kind =
            event.kind == ReplayEventKind::KeyDown ? MessageKind::KeyDown : MessageKind::KeyUp;
        message.key = event.key;
        break;
      case ReplayEventKind::MouseMove:
        message.kind = MessageKind::MouseMove;
        message.x = event.x;
        message.y = event.y;
        break;
      case ReplayEventKind::ButtonDown:
      case ReplayEventKind::ButtonUp: {
        const bool down = event.kind == ReplayEventKind::ButtonDown;
        message.kind = buttonMessage(event.button, down);
        // Updated before the flags are stored below, so a press includes its own button and a
        // release does not. Left down, right down, left up give the flags left, left and right,
        // right.
        buttons = down ? buttons | buttonFlag(event.button) : buttons & ~buttonFlag(event.button);
        break;
      }
      case ReplayEventKind::Close:
        message.kind = MessageKind::Close;
        break;
    }
    // Key, move and close messages carry the held buttons too, so a move during a drag still shows
    // the button down.
    message.flags = buttons;
    messages.push_back({event.frame, message});
  }
  return messages;
}

int runProgram(const ProgramOptions& options) {
  std::vector<ReplayEvent> replay;
  std::string error;
  // The replay is read before any display is opened, so a bad file ends the run at once.
  if (!options.replayFile.empty() && !readReplayFile(options.replayFile, replay, error)) {
    std::fprintf(stderr, "panoplay: %s\n", error.c_str());
    return 1;
  }
  std::string framesDirectory;
  if (!options.dumpFramesDirectory.empty()) {
    std::error_code failure;
    // A directory that already exists is not a failure here. The error_code form reports through
    // `failure` instead of throwing.
    std::filesystem::create_directories(options.dumpFramesDirectory, failure);
    if (failure) {
      std::fprintf(stderr, "panoplay: cannot create the frame directory %s: %s\n",
                   options.dumpFramesDirectory.c_str(), failure.message().c_str());
      return 1;
    }
    // Levels change the current directory: frames go where the directory named here is.
    framesDirectory = std::filesystem::absolute(options.dumpFramesDirectory).string();
  }
  // Disc images given with --cd are the first CD-ROM drives, in the order given.
  for (const std::string& image : options.discImages) platform::addDiscImage(image);
  const PlayerSettings stored = storedSettings(options);
  // Kept apart from `stored`, which alone is written back. With volume 80 in the file and --volume
  // 20, this run plays at 20, and Alt+Enter still leaves 80 in the file.
  const PlayerSettings effective = overrideSettings(stored, options.chosen);
  std::unique_ptr<platform::Platform> platform = createPlatform(options, effective);
  if (!platform) return 1;
  // The cast holds because createPlatform takes the headless branch on the same option. Below, a
  // null `headless` means the run has a real display.
  auto* headless =
      options.headless ? static_cast<platform::HeadlessPlatform*>(platform.get()) : nullptr;

  ShellSettings settings;
  settings.directory = options.directory;
  settings.rendererMode = effective.rendererMode;
  settings.windowed = options.windowed;
  settings.fullScreen = effective.fullScreen;
  // Declared after `platform`, so it is destroyed first: the shell keeps a reference to the
  // platform.
  GameShell shell(*platform, settings);
  shell.setReport(
      [](const std::string& text) { std::fprintf(stderr, "panoplay: %s\n", text.c_str()); });
  FrameDumper dumper(framesDirectory);
  uint64_t enginePresents = 0;
  // Worked out before the shell runs, because levels change the current directory and
  // current_path() would then name another folder.
  const std::string gameName =
      std::filesystem::path(options.directory.empty()
                                ? std::filesystem::current_path()
                                : std::filesystem::absolute(options.directory))
          .lexically_normal()
          .filename()
          .string();
  std::optional<bool> fullScreen;  // as the window last was
  std::chrono::steady_clock::time_point firstPresent, lastPresent;
  shell.setEngineSetup([&](Engine& engine) {
    if (options.log) {
      engine.setLogSink(
          [](const std::string& message) { std::fprintf(stderr, "log %s\n", message.c_str()); });
    }
    if (options.dumpVars) engine.setScriptUnloadHook(printVariables);
    if (headless) {
      // Frame numbers count the engine's frames: what the display presented while it
      // opened does not count.
      const uint64_t base = headless->framesPresented();
      // Replay frames count from the engine's first frame. If the display has already presented 2
      // frames, an event at frame 5 is scheduled at 7.
      for (const ScheduledMessage& scheduled : replayMessages(replay)) {
        headless->scheduleMessage(base + scheduled.frame, scheduled.message);
      }
    }
    engine.setPresentHook([&](Engine& presenting) {
      if (!framesDirectory.empty()) dumper.dumpFrame(presenting);
      lastPresent = std::chrono::steady_clock::now();
      // Counted before the comparison below, so --frames 1 asks to quit during the first present.
      // Testing for equality posts the quit message once, not on each later frame.
      if (++enginePresents == 1) firstPresent = lastPresent;
      if (headless && enginePresents == options.frames) headless->postQuitMessage(0);
      if (platform::Window* window = presenting.GetWindowHandle()) {
        // The player switched with Alt+Enter: remembered at once, so that the choice
        // survives whatever happens later in the run.
        const bool now = window->isFullScreen();
        // Without an earlier state there is nothing to compare, so the first sighting of the
        // window is only noted. Headless runs never touch the settings file.
        if (!headless && fullScreen && now != *fullScreen) rememberDisplay(stored, now);
        fullScreen = now;
        if (window->takeCaptureRequest()) captureScreen(presenting, gameName);
      }
    });
    // Notes the state before the first frame, so that a switch made before that frame is also seen
    // as a change.
    if (platform::Window* window = engine.GetWindowHandle()) fullScreen = window->isFullScreen();
  });
  const int code = shell.run();
  if (options.frameStats) {
    // The rate between the first frame and the last, so that start-up does not count.
    const double seconds = std::chrono::duration<double>(lastPresent - firstPresent).count();
    // N frames have N - 1 intervals between them: 61 frames over 2 seconds give a rate of 30. With
    // one frame or none, the seconds are 0 and the rate is printed as 0, which also keeps the
    // subtraction from wrapping below zero.
    std::printf("frames %llu seconds %.3f rate %.2f\n",
                static_cast<unsigned long long>(enginePresents), seconds,
                seconds > 0 ? double(enginePresents - 1) / seconds : 0.0);
  }
  // run() returns only a code; the reason for a failed start is kept in the shell until it is
  // printed here.
  if (!shell.startupError().empty()) {
    std::fprintf(stderr, "panoplay: %s\n", shell.startupError().c_str());
  }
  return code;
}
