#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/audio/audio.h"
#include "platform/message_queue.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_gl.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/x11_errors.h"

namespace platform {
namespace {

constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_TIMER;
// Room left for the title bar and frame when the initial window size is picked.
constexpr int kDecorationAllowance = 64;

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(const SdlSettings& settings)
      : settings_(settings),
        muted_(std::make_shared<std::atomic<bool>>(false)),
        start_(SDL_GetTicks64()),
        warpForbidden_(std::strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) {}

  ~SdlPlatform() override { SDL_QuitSubSystem(kSubsystems); }

  uint64_t performanceCounter() override { return SDL_GetPerformanceCounter(); }
  uint64_t performanceFrequency() override { return SDL_GetPerformanceFrequency(); }
  uint32_t tickCount() override { return uint32_t(SDL_GetTicks64() - start_); }
  void wait(uint32_t milliseconds) override { SDL_Delay(milliseconds); }

  std::unique_ptr<Window> createWindow(const WindowDesc& desc,
                                       WindowProcedure* procedure) override {
    Size logical{desc.clientWidth, desc.clientHeight};
    if (logical.width <= 0 || logical.height <= 0) return nullptr;
    int scale = initialScale(logical);
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Every window can carry OpenGL where the driver has it, so that either back-end can
    // be opened on it; drivers without OpenGL get a plain window.
    SDL_Window* window =
        SDL_CreateWindow(desc.caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         logical.width * scale, logical.height * scale, flags | SDL_WINDOW_OPENGL);
    if (!window)
      window =
          SDL_CreateWindow(desc.caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                           logical.width * scale, logical.height * scale, flags);
    if (!window) return nullptr;
    SDL_SetWindowMinimumSize(window, std::max(1, logical.width / 2),
                             std::max(1, logical.height / 2));
    auto result = std::make_unique<SdlWindow>(window, logical, queue_, procedure, settings_,
                                              windows_, muted_, warpForbidden_);
    result->create();
    return result;
  }

  bool peekMessage(Message& message, bool remove) override {
    pumpEvents();
    return queue_.peek(message, remove);
  }

  bool getMessage(Message& message) override {
    for (;;) {
      pumpEvents();
      if (queue_.peek(message, true)) return message.kind != MessageKind::Quit;
      SDL_WaitEventTimeout(nullptr, 100);
    }
  }

  // There are no character messages to make.
  void translateMessage(const Message&) override {}
  void dispatchMessage(const Message& message) override { queue_.dispatch(message); }
  void postQuitMessage(int code) override { queue_.postQuit(code); }

  std::unique_ptr<Display16> openDisplay(Window& window, int width, int height,
                                         bool fullScreen) override {
    auto* sdlWindow = dynamic_cast<SdlWindow*>(&window);
    if (!sdlWindow || sdlWindow->isDestroyed()) return nullptr;
    return SdlDisplay16::open(*sdlWindow, width, height, fullScreen);
  }

  std::unique_ptr<GlContext> createGlContext(Window& window) override {
    auto* sdlWindow = dynamic_cast<SdlWindow*>(&window);
    glError_.clear();
    if (!sdlWindow || sdlWindow->isDestroyed()) {
      glError_ = "the window is gone";
      return nullptr;
    }
    std::unique_ptr<GlContext> context = SdlGlContext::create(*sdlWindow);
    if (!context) glError_ = SDL_GetError();
    return context;
  }
  std::string glContextError() const override { return glError_; }

  Rect desktopWorkArea() override {
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayIndex(), &area) != 0)
      SDL_GetDisplayBounds(displayIndex(), &area);
    return Rect{area.x, area.y, area.x + area.w, area.y + area.h};
  }

  std::unique_ptr<SoundDevice> openSoundDevice(const PcmFormat& output) override {
    return createSdlSoundDevice(output, muted_, settings_.volume);
  }

  void messageBox(const std::string& text, const std::string& caption) override {
    SDL_Window* parent = windows_.empty() ? nullptr : windows_.front()->sdlWindow();
    if (!showsWindows() || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(),
                                                    text.c_str(), parent) != 0)
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }

 private:
  // False for the video drivers that show nothing (dummy, offscreen). SDL's message box
  // then tries the X display on its own, with the X11 driver not loaded, and crashes.
  static bool showsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "offscreen") != 0;
  }

  // Turns every pending SDL event into messages of its window.
  void pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) {
        // Asked to quit from outside (a signal, the session): every window is closed.
        for (SdlWindow* window : windows_) window->postClose();
      } else if (SdlWindow* window = SdlWindow::forEvent(event)) {
        window->handleEvent(event);
      }
    }
  }

  int displayIndex() const {
    int index = windows_.empty() ? 0 : SDL_GetWindowDisplayIndex(windows_.front()->sdlWindow());
    return std::max(index, 0);
  }

  int initialScale(Size logical) const {
    if (settings_.windowScale > 0) return settings_.windowScale;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(displayIndex(), &area) != 0) return 1;
    return std::max(
        1, std::min(area.w / logical.width, (area.h - kDecorationAllowance) / logical.height));
  }

  SdlSettings settings_;
  MessageQueue queue_;
  SdlWindowList windows_;
  std::shared_ptr<std::atomic<bool>> muted_;
  uint64_t start_;
  bool warpForbidden_;
  std::string glError_;
};

void setHints() {
  // Windows close with a Close message; only a request from outside is a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // One unit of relative motion stays one unit, whatever the window's size.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  // Desktop full screen stays up when the user switches to another program.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

// What an OpenGL window's pixel format asks for: double-buffered 5-6-5 colour or better,
// no depth or stencil planes. Read when a window is created.
void setGlPixelFormat() {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace

std::unique_ptr<Platform> createSdlPlatform(const SdlSettings& settings, std::string* error) {
  setHints();
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    if (error) *error = std::string("SDL could not start its video: ") + SDL_GetError();
    return nullptr;
  }
  setGlPixelFormat();
  ignoreErrorsOfVanishedWindows();
  return std::make_unique<SdlPlatform>(settings);
}

}  // namespace platform
