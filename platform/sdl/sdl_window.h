#pragma once
// One SDL window with a logical client area, turning SDL's events into window messages.

#include <SDL.h>

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/platform.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/sdl_layout.h"
#include "platform/sdl/sdl_platform.h"

namespace platform {

// Something that draws into a window (a display, a GL context) and must let go of its
// SDL objects before the SDL window is destroyed.
class WindowAttachment {
 public:
  virtual ~WindowAttachment() = default;
  virtual void windowGone() = 0;
};

class SdlWindow;
using SdlWindowList = std::vector<SdlWindow*>;

class SdlWindow : public Window {
 public:
  // Takes ownership of `window`. `warpForbidden` when the window system cannot move the
  // pointer (warping is then emulated with relative mouse mode).
  SdlWindow(SDL_Window* window, Size logical, MessageQueue& queue, WindowProcedure* procedure,
            const SdlSettings& settings, SdlWindowList& list,
            std::shared_ptr<std::atomic<bool>> muted, bool warpForbidden);
  ~SdlWindow() override;  // destroys the SDL window without sending messages

  void setCaption(const std::string& caption) override;
  std::string caption() const override;
  void showSystemCursor(bool shown) override;
  void warpPointer(int x, int y) override;
  Rect windowRect() const override;
  Rect clientRect() const override;
  void moveTo(int x, int y) override;
  void setFullScreen(bool on) override;
  bool isFullScreen() const override;
  bool isShown() const override;
  void waitForRefresh() override;
  bool takeCaptureRequest() override;
  void defaultProcedure(const Message& message) override;
  void destroy() override;
  bool isDestroyed() const override { return destroyed_; }

  // The window an SDL event belongs to, or null.
  static SdlWindow* forEvent(const SDL_Event& event);
  // Turns one SDL event of this window into messages.
  void handleEvent(const SDL_Event& event);
  // Posts Close (the application was asked to quit).
  void postClose();
  // Sends Create to the procedure and shows the window.
  void create();

  SDL_Window* sdlWindow() const { return window_; }
  const SdlSettings& settings() const { return settings_; }
  // The current sizes: logical client area, window points, drawable pixels.
  WindowGeometry geometry() const;
  void attach(WindowAttachment* attachment);
  void detach(WindowAttachment* attachment);

 private:
  struct PendingWarp {
    int x, y;            // window point the pointer was sent to
    uint32_t timestamp;  // SDL ticks of the warp
  };

  void onMotion(const SDL_MouseMotionEvent& motion);
  void onButton(const SDL_MouseButtonEvent& button);
  void onKey(const SDL_KeyboardEvent& key);
  void onWindowEvent(const SDL_WindowEvent& event);
  bool isWarpEcho(int x, int y, uint32_t timestamp);
  void movePointerBy(double dxPoints, double dyPoints);
  void setPointer(double x, double y);
  void postPointer(MessageKind kind);
  void postMoveIfMoved();
  unsigned flagWord() const { return buttons_ | modifiers_; }
  bool emulatingWarp() const { return warpForbidden_ || settings_.emulateWarp; }
  void updateRelativeMode();
  int refreshRate() const;

  SDL_Window* window_;
  Size logical_;
  MessageQueue& queue_;
  WindowProcedure* procedure_;
  SdlSettings settings_;
  SdlWindowList& list_;
  std::shared_ptr<std::atomic<bool>> muted_;
  bool warpForbidden_;
  std::vector<WindowAttachment*> attachments_;
  bool destroyed_ = false;
  bool cursorShown_ = true;
  bool swallowReturn_ = false;     // the rest of the Return press of an Alt+Enter
  bool captureRequested_ = false;  // Print Screen pressed since the last takeCaptureRequest
  Rect windowed_;                  // where the window was before full screen
  FramePacer pacer_;

  // The pointer in client coordinates as the messages report it; kept fractional while the
  // cursor is hidden, where it moves by the mouse's own motion (one unit, one pixel).
  double pointerX_ = 0, pointerY_ = 0;
  int reportedX_ = -1, reportedY_ = -1;
  unsigned reportedFlags_ = 0;
  // The real pointer in window points, as the last motion event left it.
  bool haveWindowPointer_ = false;
  int windowPointerX_ = 0, windowPointerY_ = 0;
  std::deque<PendingWarp> pendingWarps_;
  unsigned buttons_ = 0;    // MkLButton, MkRButton, MkMButton
  unsigned modifiers_ = 0;  // MkShift, MkControl
};

}  // namespace platform
