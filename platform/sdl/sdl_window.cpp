/*
 * Translates raw SDL input for one window into queued messages and carries window requests back to
 * SDL. An event is matched to its object through the pointer stored in the SDL window's data, then
 * handleEvent passes it to the pointer, key or window handler, which updates the cached state and
 * posts a message. The logical pointer is kept apart from the real one, so warps, hidden-cursor
 * motion and relative mode all end in setPointer and postMoveIfMoved. Teardown has two stages:
 * destroy tells the procedure and unregisters, while the SDL window itself lives until the
 * destructor.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sdl/sdl_keys.h"

namespace platform {
namespace {

constexpr const char* kWindowDataName = "panoplay.window";
// A warp whose motion event has not come back within this time is taken as done.
constexpr uint32_t kWarpEchoTimeoutMs = 500;
// A ninth unanswered warp pushes out the oldest, so the list stays bounded even when no motion
// events come back.
constexpr size_t kMaxPendingWarps = 8;
// The refresh rate assumed for displays that report none.
constexpr int kDefaultRefreshRate = 60;

unsigned buttonFlags(uint32_t state) {
  unsigned flags = 0;
  if (state & SDL_BUTTON_LMASK) flags |= MkLButton;
  if (state & SDL_BUTTON_RMASK) flags |= MkRButton;
  if (state & SDL_BUTTON_MMASK) flags |= MkMButton;
  return flags;
}

unsigned modifierFlags(uint16_t mod) {
  unsigned flags = 0;
  if (mod & KMOD_SHIFT) flags |= MkShift;
  if (mod & KMOD_CTRL) flags |= MkControl;
  return flags;
}

// Event types not listed here, such as the mouse wheel, yield 0, which SDL does not use as a
// window id; forEvent then returns null for them.
uint32_t eventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    default:
      return 0;
  }
}

}  // namespace

SdlWindow::SdlWindow(SDL_Window* window, Size logical, MessageQueue& queue,
                     WindowProcedure* procedure, const SdlSettings& settings, SdlWindowList& list,
                     std::shared_ptr<std::atomic<bool>> muted, bool warpForbidden)
    : window_(window),
      logical_(logical),
      queue_(queue),
      procedure_(procedure),
      settings_(settings),
      list_(list),
      muted_(std::move(muted)),
      warpForbidden_(warpForbidden),
      pointerX_(logical.width / 2),
      pointerY_(logical.height / 2) {
  // forEvent finds this object through the stored pointer, so the object must stay at one address
  // until the destructor clears the entry.
  SDL_SetWindowData(window_, kWindowDataName, this);
  list_.push_back(this);
  queue_.registerWindow(*this, procedure_);
}

SdlWindow::~SdlWindow() {
  // After destroy() the queue has already let go of the window, so unregistering happens once on
  // either path.
  if (!destroyed_) {
    destroyed_ = true;
    queue_.unregisterWindow(*this);
  }
  // Attachments detach themselves when told the window is gone.
  std::vector<WindowAttachment*> attachments = attachments_;
  // Iterates over a copy because windowGone may call detach, which erases from attachments_ and
  // would invalidate the loop's iterators.
  for (WindowAttachment* attachment : attachments) attachment->windowGone();
  // Relative mode is a single setting for the whole program, so it is released here just when the
  // mouse is in this window.
  if (SDL_GetRelativeMouseMode() && SDL_GetMouseFocus() == window_)
    SDL_SetRelativeMouseMode(SDL_FALSE);
  if (!cursorShown_) SDL_ShowCursor(SDL_ENABLE);
  std::erase(list_, this);
  SDL_SetWindowData(window_, kWindowDataName, nullptr);
  SDL_DestroyWindow(window_);
}

// Looks the window up by id rather than keeping pointers, so a late event for a window already
// destroyed gives null. A window that never stored the data entry gives null as well.
SdlWindow* SdlWindow::forEvent(const SDL_Event& event) {
  uint32_t id = eventWindowId(event);
  SDL_Window* window = id ? SDL_GetWindowFromID(id) : nullptr;
  return window ? static_cast<SdlWindow*>(SDL_GetWindowData(window, kWindowDataName)) : nullptr;
}

void SdlWindow::create() {
  Message message;
  message.kind = MessageKind::Create;
  message.window = this;
  queue_.send(message);
  // The procedure may destroy the window while handling Create; it must not reappear afterwards.
  if (!destroyed_) SDL_ShowWindow(window_);
}

void SdlWindow::attach(WindowAttachment* attachment) {
  attachments_.push_back(attachment);
}

void SdlWindow::detach(WindowAttachment* attachment) {
  std::erase(attachments_, attachment);
}

WindowGeometry SdlWindow::geometry() const {
  WindowGeometry geometry;
  geometry.logical = logical_;
  // Both sizes are asked for on each call, so a resize or a move to a display of another density
  // takes effect with the next conversion. Points and pixels differ on high-density displays.
  SDL_GetWindowSize(window_, &geometry.window.width, &geometry.window.height);
  SDL_GetWindowSizeInPixels(window_, &geometry.drawable.width, &geometry.drawable.height);
  geometry.scaling = settings_.scaling;
  return geometry;
}

void SdlWindow::setCaption(const std::string& caption) {
  SDL_SetWindowTitle(window_, caption.c_str());
}

std::string SdlWindow::caption() const {
  return SDL_GetWindowTitle(window_);
}

void SdlWindow::showSystemCursor(bool shown) {
  cursorShown_ = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  // Must follow the change of cursorShown_, which updateRelativeMode reads to decide whether to
  // capture the pointer.
  updateRelativeMode();
}

void SdlWindow::updateRelativeMode() {
  // Relative mode stands in for warping: while the cursor is hidden the pointer is
  // captured and its motion arrives as motion, never as positions.
  bool relative = emulatingWarp() && !cursorShown_ && !destroyed_;
  // SDL is called only on a real change of mode, so repeated show or hide requests cost nothing
  // more than the query.
  if (bool(SDL_GetRelativeMouseMode()) != relative)
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::warpPointer(int x, int y) {
  if (destroyed_) return;
  // The logical pointer moves even when the real one stays put, in the background or under
  // emulation. It is clamped first, so the real pointer is sent to a point derived from the
  // clamped position.
  setPointer(x, y);
  // A window in the background never pulls the pointer away from the program in use.
  bool focused = SDL_GetKeyboardFocus() == window_;
  if (focused && !SDL_GetRelativeMouseMode() && !emulatingWarp()) {
    int windowX, windowY;
    windowFromClient(geometry(), int(pointerX_), int(pointerY_), windowX, windowY);
    // Compares with where the pointer will be once the warps under way have landed, not with the
    // last motion event. Warping to the place it already occupies would produce no motion event,
    // and the pending entry would wait for an echo in vain.
    int expectedX = pendingWarps_.empty() ? windowPointerX_ : pendingWarps_.back().x;
    int expectedY = pendingWarps_.empty() ? windowPointerY_ : pendingWarps_.back().y;
    if (!haveWindowPointer_ || windowX != expectedX || windowY != expectedY) {
      SDL_WarpMouseInWindow(window_, windowX, windowY);
      pendingWarps_.push_back({windowX, windowY, SDL_GetTicks()});
      if (pendingWarps_.size() > kMaxPendingWarps) pendingWarps_.pop_front();
    }
  }
  // As on Windows, moving the pointer yields a move message to the new position.
  postMoveIfMoved();
}

// In screen coordinates and window points, not logical client pixels; right and bottom lie one
// past the last point.
Rect SdlWindow::clientRect() const {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  return Rect{x, y, x + width, y + height};
}

Rect SdlWindow::windowRect() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  // SDL hands the borders over as top, left, bottom, right, which is not the order of Rect's
  // fields.
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;  // no window manager, or it does not tell
  Rect client = clientRect();
  return Rect{client.left - left, client.top - top, client.right + right, client.bottom + bottom};
}

// The position given is that of the outer frame, while SDL places the client area, so the border
// is added. With a border of 8 at the left and 30 at the top, moveTo(100, 100) puts the client
// area at (108, 130).
void SdlWindow::moveTo(int x, int y) {
  Rect outer = windowRect();
  Rect client = clientRect();
  SDL_SetWindowPosition(window_, x + (client.left - outer.left), y + (client.top - outer.top));
}

void SdlWindow::setFullScreen(bool on) {
  // Besides saving work, this keeps a second request for full screen from overwriting windowed_
  // with the full-screen rectangle.
  if (isFullScreen() == on) return;
  if (on) {
    SDL_GetWindowPosition(window_, &windowed_.left, &windowed_.top);
    int width, height;
    SDL_GetWindowSize(window_, &width, &height);
    windowed_.right = windowed_.left + width;
    windowed_.bottom = windowed_.top + height;
  }
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!on && windowed_.width() > 0) {
    // Window managers put the window back as it was; without one nobody would.
    SDL_SetWindowSize(window_, windowed_.width(), windowed_.height());
    SDL_SetWindowPosition(window_, windowed_.left, windowed_.top);
  }
}

bool SdlWindow::isFullScreen() const {
  // The desktop flag consists of several bits, one shared with exclusive full screen, so the whole
  // mask is compared instead of testing for non-zero.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// A window merely covered by others still counts as shown.
bool SdlWindow::isShown() const {
  return !destroyed_ &&
         (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

int SdlWindow::refreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return kDefaultRefreshRate;
}

void SdlWindow::waitForRefresh() {
  if (!settings_.paceFrames) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  // The tick length is in performance-counter units; refreshRate returns a positive number on both
  // of its paths, so the division is defined.
  const uint64_t delay =
      pacer_.delayUntilNextTick(SDL_GetPerformanceCounter(), frequency / uint64_t(refreshRate()));
  // Rounds to the nearest millisecond. At 1,000,000,000 counts a second, a delay of 16,666,666
  // becomes 17 ms, and one of 400,000 becomes 0 and skips the sleep.
  const uint64_t milliseconds = (delay * 1000 + frequency / 2) / frequency;
  if (milliseconds > 0) SDL_Delay(uint32_t(milliseconds));
}

bool SdlWindow::takeCaptureRequest() {
  // Reading clears the flag, so one press of the key is reported once.
  return std::exchange(captureRequested_, false);
}

void SdlWindow::defaultProcedure(const Message& message) {
  defaultWindowProcedure(*this, message);
}

void SdlWindow::destroy() {
  if (destroyed_) return;
  // Set before anything else: a destroy() made from the Destroy handler returns at once, and
  // updateRelativeMode sees the flag and releases the pointer.
  destroyed_ = true;
  updateRelativeMode();
  SDL_HideWindow(window_);
  if (!cursorShown_) showSystemCursor(true);
  Message message;
  message.kind = MessageKind::Destroy;
  message.window = this;
  // Destroy goes out while the window is still registered; unregistering comes after it.
  queue_.send(message);
  queue_.unregisterWindow(*this);
}

void SdlWindow::postClose() {
  if (destroyed_) return;
  Message message;
  message.kind = MessageKind::Close;
  message.window = this;
  queue_.post(message);
}

void SdlWindow::handleEvent(const SDL_Event& event) {
  // The SDL window outlives destroy(), so forEvent can still find this object and events may still
  // arrive.
  if (destroyed_) return;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      onMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      onButton(event.button);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      onKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      onWindowEvent(event.window);
      break;
    default:
      break;
  }
}

// ---- pointer ----------------------------------------------------------------------------

void SdlWindow::setPointer(double x, double y) {
  // Keeps the pointer on the client area: for a width of 640, x runs from 0 to 639. The inner max
  // keeps the upper bound from falling below the lower one when a dimension is 0, which std::clamp
  // does not allow.
  pointerX_ = std::clamp(x, 0.0, double(std::max(0, logical_.width - 1)));
  pointerY_ = std::clamp(y, 0.0, double(std::max(0, logical_.height - 1)));
}

void SdlWindow::movePointerBy(double dx, double dy) {
  setPointer(pointerX_ + dx, pointerY_ + dy);
}

// Tells whether a motion event is the answer to one of our own warps, and drops the warps it
// settles.
bool SdlWindow::isWarpEcho(int x, int y, uint32_t timestamp) {
  // The signed difference survives the wrap of the millisecond counter, and is negative for an
  // event older than the warp, which therefore does not expire it. An expired warp counts as
  // landed: later motion is measured from its target.
  while (!pendingWarps_.empty() &&
         int32_t(timestamp - pendingWarps_.front().timestamp) > int32_t(kWarpEchoTimeoutMs)) {
    windowPointerX_ = pendingWarps_.front().x;
    windowPointerY_ = pendingWarps_.front().y;
    pendingWarps_.pop_front();
  }
  auto match = std::find_if(pendingWarps_.begin(), pendingWarps_.end(),
                            [&](const PendingWarp& w) { return w.x == x && w.y == y; });
  if (match == pendingWarps_.end()) return false;
  // Earlier warps go too, since the pointer has passed beyond them. With (100, 100) and (200, 100)
  // pending, an event at (200, 100) clears both.
  pendingWarps_.erase(pendingWarps_.begin(), match + 1);
  return true;
}

void SdlWindow::onMotion(const SDL_MouseMotionEvent& motion) {
  buttons_ = buttonFlags(motion.state);
  if (SDL_GetRelativeMouseMode()) {
    // Relative mode (emulated warping): one unit of motion is one client pixel.
    movePointerBy(motion.xrel, motion.yrel);
    postMoveIfMoved();
    return;
  }
  // Must run before the differences are taken, because expiring a warp changes windowPointerX_ and
  // windowPointerY_. Suppose the pointer is warped from 410 back to 400: the echo at 400 moves the
  // base without counting as -10, and a following event at 403 yields dx 3. The very first event
  // has no base and yields 0.
  bool echo = isWarpEcho(motion.x, motion.y, motion.timestamp);
  int dx = haveWindowPointer_ && !echo ? motion.x - windowPointerX_ : 0;
  int dy = haveWindowPointer_ && !echo ? motion.y - windowPointerY_ : 0;
  windowPointerX_ = motion.x;
  windowPointerY_ = motion.y;
  haveWindowPointer_ = true;
  if (echo) return;  // the warp's own message went out when it was made
  if (cursorShown_) {
    int x, y;
    clientFromWindow(geometry(), motion.x, motion.y, x, y);
    setPointer(x, y);
  } else {
    // The engine drives the view: motion counts in real pixels, whatever the window's
    // scale, so the look-around speed does not depend on the window's size.
    double across, down;
    pixelsPerPoint(geometry(), across, down);
    // With factors of 2, a motion of three points moves the pointer six client pixels.
    movePointerBy(dx * across, dy * down);
  }
  postMoveIfMoved();
}

void SdlWindow::onButton(const SDL_MouseButtonEvent& button) {
  unsigned bit = button.button == SDL_BUTTON_LEFT     ? MkLButton
                 : button.button == SDL_BUTTON_RIGHT  ? MkRButton
                 : button.button == SDL_BUTTON_MIDDLE ? MkMButton
                                                      : 0;
  // Other buttons, such as the side buttons, produce no message.
  if (bit == 0) return;
  // With the cursor hidden or captured, the event's position says nothing about the logical
  // pointer, so the click is reported where that pointer stands.
  if (cursorShown_ && !SDL_GetRelativeMouseMode()) {
    int x, y;
    clientFromWindow(geometry(), button.x, button.y, x, y);
    setPointer(x, y);
  }
  bool down = button.type == SDL_MOUSEBUTTONDOWN;
  // Updated before posting, as the message carries the flags: a left press includes MkLButton, its
  // release does not.
  buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
  MessageKind kind = bit == MkLButton ? (down ? MessageKind::LButtonDown : MessageKind::LButtonUp)
                     : bit == MkRButton
                         ? (down ? MessageKind::RButtonDown : MessageKind::RButtonUp)
                         : (down ? MessageKind::MButtonDown : MessageKind::MButtonUp);
  postPointer(kind);
}

void SdlWindow::postPointer(MessageKind kind) {
  Message message;
  message.kind = kind;
  message.window = this;
  message.x = int(pointerX_);
  message.y = int(pointerY_);
  message.flags = flagWord();
  // Remembered for button messages as well, so a click that already told the new position is not
  // followed by a redundant move.
  reportedX_ = message.x;
  reportedY_ = message.y;
  reportedFlags_ = message.flags;
  if (kind == MessageKind::MouseMove)
    queue_.postPointerMove(message);
  else
    queue_.post(message);
}

void SdlWindow::postMoveIfMoved() {
  // Compares whole pixels, so fractional motion adds up silently: from 10.0, steps of 0.4 post
  // nothing at 10.4 and 10.8, then a move at 11.2. The initial -1 lies outside the clamped range,
  // so the first check posts. A change of buttons or modifiers alone also counts as a move.
  if (int(pointerX_) != reportedX_ || int(pointerY_) != reportedY_ || flagWord() != reportedFlags_)
    postPointer(MessageKind::MouseMove);
}

// ---- keyboard and window ----------------------------------------------------------------

void SdlWindow::onKey(const SDL_KeyboardEvent& key) {
  // Taken before any early return, since pointer messages carry the modifiers even when the key
  // itself is swallowed.
  modifiers_ = modifierFlags(key.keysym.mod);
  bool down = key.type == SDL_KEYDOWN;
  bool isReturn =
      key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  // Alt+Enter belongs to the window (full screen on and off), as a system key would.
  if (isReturn && down && (key.keysym.mod & KMOD_ALT)) {
    // Repeats are ignored here; otherwise holding the keys would flip the mode over and over.
    if (!key.repeat) setFullScreen(!isFullScreen());
    swallowReturn_ = true;
    return;
  }
  // The repeats and the release of that press are the window's too, also when Alt is let go
  // first and Enter is still held.
  if (isReturn && swallowReturn_ && (!down || key.repeat)) {
    // Stays set through repeats and clears on the release, so the next plain Enter reaches the
    // procedure.
    swallowReturn_ = down;
    return;
  }
  if (isReturn) swallowReturn_ = false;  // a new press: the release was never seen
  if (key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
    // Neither press nor release of this key is posted; the request waits for takeCaptureRequest.
    if (down && !key.repeat) captureRequested_ = true;
    return;
  }
  int code = virtualKeyFor(key.keysym.scancode, key.keysym.sym);
  // Keys without a virtual key code are dropped.
  if (code == 0) return;
  Message message;
  message.kind = down ? MessageKind::KeyDown : MessageKind::KeyUp;
  message.window = this;
  message.key = code;
  message.repeat = down && key.repeat != 0;
  queue_.post(message);
}

void SdlWindow::onWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      postClose();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      bool active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      if (active) {
        // Keys and buttons may have changed while another program had the focus, so both are read
        // afresh instead of trusting the last events.
        modifiers_ = modifierFlags(uint16_t(SDL_GetModState()));
        buttons_ = buttonFlags(SDL_GetMouseState(nullptr, nullptr));
      }
      // Gaining the focus always stores false; losing it mutes only when the setting asks for it.
      if (muted_) muted_->store(!active && settings_.muteInBackground);
      Message message;
      message.kind = MessageKind::Activate;
      message.window = this;
      message.code = active ? 1 : 0;
      queue_.post(message);
      break;
    }
    default:
      break;
  }
}

}  // namespace platform
