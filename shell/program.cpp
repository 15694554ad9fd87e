#include "shell/program.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_offscreen_gl.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/frame_dump.h"
#include "shell/game_shell.h"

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
    if (engine.GetVariableAt(index, name, &value)) {
      std::printf("var %s %.9g\n", name, static_cast<double>(value));
    }
  }
  std::fflush(stdout);
}

// The headless platform, or the SDL one; null (reported) when it cannot start.
std::unique_ptr<platform::Platform> createPlatform(const ProgramOptions& options) {
  if (options.headless) {
    // OpenGL frames without a window system, when they are asked for by name; otherwise
    // headless runs stay on the software renderer, whose frames repeat exactly.
    platform::HeadlessSettings settings;
    if (options.rendererMode == OpenGlRenderer)
      settings.offscreenGl = platform::createSdlOffscreenGlContext;
    return platform::createHeadlessPlatform(settings);
  }
  std::string error;
  std::unique_ptr<platform::Platform> sdl = platform::createSdlPlatform(options.sdl, &error);
  if (!sdl) std::fprintf(stderr, "panoplay: cannot open the display: %s\n", error.c_str());
  return sdl;
}

}  // namespace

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
        buttons = down ? buttons | buttonFlag(event.button) : buttons & ~buttonFlag(event.button);
        break;
      }
      case ReplayEventKind::Close:
        message.kind = MessageKind::Close;
        break;
    }
    message.flags = buttons;
    messages.push_back({event.frame, message});
  }
  return messages;
}

int runProgram(const ProgramOptions& options) {
  std::vector<ReplayEvent> replay;
  std::string error;
  if (!options.replayFile.empty() && !readReplayFile(options.replayFile, replay, error)) {
    std::fprintf(stderr, "panoplay: %s\n", error.c_str());
    return 1;
  }
  std::string framesDirectory;
  if (!options.dumpFramesDirectory.empty()) {
    std::error_code failure;
    std::filesystem::create_directories(options.dumpFramesDirectory, failure);
    if (failure) {
      std::fprintf(stderr, "panoplay: cannot create the frame directory %s: %s\n",
                   options.dumpFramesDirectory.c_str(), failure.message().c_str());
      return 1;
    }
    // Levels change the current directory: frames go where the directory named here is.
    framesDirectory = std::filesystem::absolute(options.dumpFramesDirectory).string();
  }
  std::unique_ptr<platform::Platform> platform = createPlatform(options);
  if (!platform) return 1;
  auto* headless =
      options.headless ? static_cast<platform::HeadlessPlatform*>(platform.get()) : nullptr;

  ShellSettings settings;
  settings.directory = options.directory;
  settings.rendererMode = options.rendererMode;
  settings.windowed = options.windowed;
  GameShell shell(*platform, settings);
  shell.setReport(
      [](const std::string& text) { std::fprintf(stderr, "panoplay: %s\n", text.c_str()); });
  FrameDumper dumper(framesDirectory);
  uint64_t enginePresents = 0;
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
      for (const ScheduledMessage& scheduled : replayMessages(replay)) {
        headless->scheduleMessage(base + scheduled.frame, scheduled.message);
      }
    }
    engine.setPresentHook([&](Engine& presenting) {
      if (!framesDirectory.empty()) dumper.dumpFrame(presenting);
      if (headless && ++enginePresents == options.frames) headless->postQuitMessage(0);
    });
    if (options.inWindow) {
      if (platform::Window* window = engine.GetWindowHandle()) {
        window->setFullScreen(!*options.inWindow);
      }
    }
  });
  const int code = shell.run();
  if (!shell.startupError().empty()) {
    std::fprintf(stderr, "panoplay: %s\n", shell.startupError().c_str());
  }
  return code;
}
