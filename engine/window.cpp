// The engine's window: creation, destruction, the system pointer's visibility and the
// window procedure that turns messages into key states, button flags and mouse movement.

#include "engine/engine.h"

namespace {

// The caption until the game shell sets its own.
constexpr const char* InitialCaption = "panoplay";
// The flags of the buttons themselves, without the shift and control keys.
constexpr int ButtonBits = platform::MkLButton | platform::MkRButton | platform::MkMButton;

}  // namespace

bool Engine::createWindow() {
  platform::WindowDesc desc;
  desc.clientWidth = width_;
  desc.clientHeight = height_;
  desc.fullScreen = fullScreen_;
  desc.caption = InitialCaption;
  window_ = platform_.createWindow(desc, this);
  if (!window_) return false;
  // The pointer was hidden before the window existed (the engine starts in follow mode).
  if (!systemCursorShown_) window_->showSystemCursor(false);
  return true;
}

void Engine::destroyWindow() {
  showSystemCursor();
  if (window_) window_->destroy();
  window_.reset();
}

void Engine::showSystemCursor() {
  if (systemCursorShown_) return;
  if (window_) window_->showSystemCursor(true);
  systemCursorShown_ = true;
}

void Engine::hideSystemCursor() {
  if (!systemCursorShown_) return;
  if (window_) window_->showSystemCursor(false);
  systemCursorShown_ = false;
}

void Engine::centreSystemCursor() {
  if (window_) window_->warpPointer(width_ / 2, height_ / 2);
}

void Engine::applyCursorDisplayMode(int mode) {
  switch (mode) {
    case 0:
      showSystemCursor();
      viewControl_ = false;
      break;
    case 1:
    case 2:
      hideSystemCursor();
      viewControl_ = true;
      break;
    case 3:
      hideSystemCursor();
      viewControl_ = true;
      cursorYaw_ = viewYaw_;
      cursorPitch_ = viewPitch_;
      cursorX_ = cursorY_ = 0;
      break;
    default:
      break;
  }
  cursorDisplayMode_ = mode;
}

void Engine::pushKeyHistory(int code) {
  std::copy(keyHistory_.begin() + 1, keyHistory_.end(), keyHistory_.begin());
  keyHistory_.back() = static_cast<uint8_t>(code);
}

void Engine::pressKey(int code) {
  const size_t slot = static_cast<size_t>(code & 0xff);
  keyStates_[slot] = 1;
  keyLatches_[slot] = KeyPressUnseen;
  pushKeyHistory(code);
}

// A press that no frame has seen yet stays down until one has, so that a tap shorter than a
// frame still reaches the frame callback and the keyboard step.
void Engine::releaseKey(int code) {
  const size_t slot = static_cast<size_t>(code & 0xff);
  if (keyLatches_[slot] != 0) {
    keyLatches_[slot] = KeyReleaseWaiting;
    return;
  }
  keyStates_[slot] = 0;
}

void Engine::recordButtonFlags(unsigned flags) {
  if (flags == lastButtonFlags_) return;
  const int pressed = static_cast<int>(flags & ~lastButtonFlags_) & ButtonBits;
  lastButtonFlags_ = flags;
  // A button pressed since the last pump stays in the buttons until the zone passes of one
  // frame have seen it (a click shorter than a frame still clicks).
  latchedButtons_ |= pressed;
  mouseButtons_ = static_cast<int16_t>(flags & 0xffff) | latchedButtons_;
  if (flags == platform::MkRButton)
    pressKey(RightButtonKey);
  else
    releaseKey(RightButtonKey);
}

void Engine::releaseSeenInput() {
  for (size_t slot = 0; slot < keyLatches_.size(); ++slot) {
    if (keyLatches_[slot] == KeyReleaseWaiting) keyStates_[slot] = 0;
    keyLatches_[slot] = 0;
  }
  const int released = latchedButtons_ & ~static_cast<int>(lastButtonFlags_);
  mouseButtons_ &= ~released;
  latchedButtons_ = 0;
}

void Engine::recordPointerMove(int x, int y) {
  if (x == lastPointerX_ && y == lastPointerY_) return;
  // While the view is controlled the pointer goes back to the centre after every move, so
  // the next move message reports the way back: the negative of the user's motion.
  if (viewControl_) centreSystemCursor();
  const int dx = x - lastPointerX_;
  const int dy = y - lastPointerY_;
  lastPointerX_ = x;
  lastPointerY_ = y;
  if (viewControl_) {
    mouseMoveX_ = static_cast<int16_t>(dx);
    mouseMoveY_ = static_cast<int16_t>(dy);
  }
}

void Engine::handleMessage(platform::Window& window, const platform::Message& message) {
  using platform::MessageKind;
  switch (message.kind) {
    case MessageKind::Create:
      lastButtonFlags_ = 0;
      break;
    case MessageKind::Destroy:
      platform_.postQuitMessage(0);
      break;
    case MessageKind::Close:
      window.destroy();
      break;
    case MessageKind::KeyDown:
      pressKey(message.key);
      break;
    case MessageKind::KeyUp:
      releaseKey(message.key);
      break;
    case MessageKind::MouseMove:
      recordPointerMove(message.x, message.y);
      recordButtonFlags(message.flags);
      break;
    case MessageKind::LButtonDown:
    case MessageKind::LButtonUp:
    case MessageKind::RButtonDown:
    case MessageKind::RButtonUp:
    case MessageKind::MButtonDown:
    case MessageKind::MButtonUp:
      recordButtonFlags(message.flags);
      break;
    default:
      window.defaultProcedure(message);
      break;
  }
}
