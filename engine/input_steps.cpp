// The input step of the main loop: the cursor step (the four cursor modes moving the
// cursor and the view from the mouse), then the keyboard step (developer keys, the filter
// key, the script's jump keys and the two key sequences).

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/angles.h"
#include "engine/engine.h"
#include "script/tokenizer.h"

using namespace angles;

namespace {

constexpr float OneDegree = 0.017453292f;
// The unit of the view and cursor motions: 1/16 degree per iteration.
constexpr float MotionUnit = 0.0010908308f;
// Motions decay by this factor every iteration and stop below MotionStop radians.
constexpr float MotionDecay = 0.9f;
constexpr float MotionStop = 0.003f;
// How far one pixel of mouse movement moves the normalised cursor.
constexpr float CursorPerPixel = 0.005f;
// The bound mode scrolls when the cursor is this close to an edge, by ScrollStep units
// more each iteration, and moves the cursor back by one pixel's worth.
constexpr float ScrollEdge = 0.98f;
constexpr float ScrollStep = 4.0f;

constexpr float FovStep = 0.08726647f;      // 5 degrees
constexpr float WidestFov = 1.7453293f;     // 100 degrees
constexpr float NarrowestFov = 0.7853982f;  // 45 degrees

// Cursor modes (the script's _CURSOR_ constants).
constexpr int FreeCursor = 0, StaticCursor = 1, BoundCursor = 2, FollowCursor = 3;

constexpr int FilterModes = 3;
constexpr int DeveloperLevels = 3;
constexpr int OverlayModes = 3;

// One iteration of decay; a motion too slow to see stops.
float decayMotion(float motion) {
  const float decayed = motion * MotionDecay;
  return std::fabs(decayed * MotionUnit) < MotionStop ? 0.0f : decayed;
}

uint32_t sequenceValue(const uint8_t* keys) {
  return static_cast<uint32_t>(keys[0]) | static_cast<uint32_t>(keys[1]) << 8 |
         static_cast<uint32_t>(keys[2]) << 16 | static_cast<uint32_t>(keys[3]) << 24;
}

}  // namespace

void Engine::cursorStep() {
  const float dx = mouseMoveX_, dy = mouseMoveY_;
  mouseMoveX_ = mouseMoveY_ = 0;
  if (currentWarp_ < 0) return;
  // A flat picture cannot be turned: there the bound and follow modes act as the static one.
  int mode = cursorMode_;
  if (currentWarpIsFlat() && mode != FreeCursor && mode != StaticCursor) mode = StaticCursor;
  if (mode != cursorDisplayMode_) applyCursorDisplayMode(mode);

  if (cursorDisplayMode_ == StaticCursor || cursorDisplayMode_ == BoundCursor) {
    cursorX_ = std::clamp(cursorX_ - dx * CursorPerPixel, -1.0f, 1.0f);
    cursorY_ = std::clamp(cursorY_ - dy * CursorPerPixel, -1.0f, 1.0f);
    if (renderer_) renderer_->ScreenToAngles(cursorX_, cursorY_, cursorYaw_, cursorPitch_);
    cursorYaw_ = wrapAngle(cursorYaw_);
    cursorPitch_ = wrapAngle(cursorPitch_);
  }
  if (cursorDisplayMode_ == BoundCursor) scrollBoundView();
  if (cursorDisplayMode_ == FollowCursor) followCursor(dx, dy);
}

// The bound mode: the cursor at a screen edge scrolls the view, which keeps turning with
// inertia; the cursor stays on the same spot of the panorama.
void Engine::scrollBoundView() {
  if (cursorX_ < -ScrollEdge) {
    viewMotionYaw_ -= ScrollStep;
    cursorX_ += CursorPerPixel;
  }
  if (cursorX_ > ScrollEdge) {
    viewMotionYaw_ += ScrollStep;
    cursorX_ -= CursorPerPixel;
  }
  if (cursorY_ < -ScrollEdge) {
    viewMotionPitch_ += ScrollStep;
    cursorY_ += CursorPerPixel;
  }
  if (cursorY_ > ScrollEdge) {
    viewMotionPitch_ -= ScrollStep;
    cursorY_ -= CursorPerPixel;
  }
  viewYaw_ = wrapAngle(viewYaw_ + viewMotionYaw_ * MotionUnit);
  viewPitch_ = wrapAngle(viewPitch_ + viewMotionPitch_ * MotionUnit);
  clampView();
  projectCursor();
  viewMotionYaw_ = decayMotion(viewMotionYaw_);
  viewMotionPitch_ = decayMotion(viewMotionPitch_);
}

// The follow mode: the cursor stays at the centre and the view follows the mouse with
// inertia, at the cursor speed (128: one motion unit per pixel).
void Engine::followCursor(float dx, float dy) {
  const float speed = static_cast<float>(cursorSpeed_) / 128.0f;
  cursorMotionYaw_ -= dx * speed;
  cursorMotionPitch_ += dy * speed;
  cursorYaw_ = wrapAngle(cursorYaw_ + cursorMotionYaw_ * MotionUnit);
  cursorPitch_ = wrapAngle(cursorPitch_ + cursorMotionPitch_ * MotionUnit);
  cursorMotionYaw_ = decayMotion(cursorMotionYaw_);
  cursorMotionPitch_ = decayMotion(cursorMotionPitch_);
  viewYaw_ = cursorYaw_;
  viewPitch_ = cursorPitch_;
  clampView();
  cursorYaw_ = viewYaw_;
  cursorPitch_ = viewPitch_;
}

void Engine::keyboardStep() {
  if (developerLevel_ != 0) developerKeys();
  if (filterKey_ != 0 && IsKeyDown(filterKey_)) {
    filterMode_ = (filterMode_ + 1) % FilterModes;
    Log(" Filter mode changed [%d]", filterMode_);
    ClearKey(filterKey_);
  }
  runJumpKeys();
  checkKeySequences();
}

// The keys of developer levels 1 and 2.
void Engine::developerKeys() {
  namespace vk = platform::vk;
  if (developerLevel_ == 2) {
    if (IsKeyDown('I')) {
      ClearKey('I');
      infoDisplay_ = infoDisplay_ != 0 ? 0 : 1;
    }
    // The arrows turn the view a degree every iteration while they are held.
    const float turnYaw =
        (IsKeyDown(vk::Right) ? OneDegree : 0) - (IsKeyDown(vk::Left) ? OneDegree : 0);
    const float turnPitch =
        (IsKeyDown(vk::Up) ? OneDegree : 0) - (IsKeyDown(vk::Down) ? OneDegree : 0);
    if (turnYaw != 0 || turnPitch != 0)
      SetView(viewYaw_ + turnYaw, viewPitch_ + turnPitch, viewFov_);
  }
  if (zoneEditor_) {
    zoneEditorKeys();
  } else if (IsKeyDown(vk::Escape)) {
    ClearKey(vk::Escape);
    EndScript();
  } else if (IsKeyDown('E')) {
    ClearKey('E');
    enterZoneEditor();
  }
  overlayKeys();
  if (IsKeyDown('M')) {
    ClearKey('M');
    SetCursorMode((cursorMode_ + 1) % 4);
    Log(" Cursor mode changed [%d]", cursorMode_);
  }
  // One press changes the field of view by one step (auto-repeat gives more).
  if (IsKeyDown(vk::Subtract)) {
    ClearKey(vk::Subtract);
    viewFov_ = std::min(viewFov_ + FovStep, WidestFov);
  }
  if (IsKeyDown(vk::Add)) {
    ClearKey(vk::Add);
    viewFov_ = std::max(viewFov_ - FovStep, NarrowestFov);
  }
}

// Escape leaves the editor (putting the shapes back), S saves, A, D and F remove shapes.
void Engine::zoneEditorKeys() {
  namespace vk = platform::vk;
  if (IsKeyDown(vk::Escape)) {
    ClearKey(vk::Escape);
    leaveZoneEditor();
    return;
  }
  if (IsKeyDown('S')) {
    ClearKey('S');
    saveZoneFile();
  }
  if (IsKeyDown('A')) {
    ClearKey('A');
    clearZoneShapes();
  }
  if (IsKeyDown('D')) {
    ClearKey('D');
    removeShapeUnderCursor(true);
  }
  if (IsKeyDown('F')) {
    ClearKey('F');
    removeShapeUnderCursor(false);
  }
}

// V switches the overlay, Page Up and Page Down scroll its log lines, Home and End move
// through the variables.
void Engine::overlayKeys() {
  namespace vk = platform::vk;
  if (IsKeyDown('V')) {
    ClearKey('V');
    overlayMode_ = (overlayMode_ + 1) % OverlayModes;
  }
  if (IsKeyDown(vk::PageUp)) {
    ClearKey(vk::PageUp);
    log_.setScrollPosition(std::max(log_.scrollPosition() - 1, 0));
  }
  if (IsKeyDown(vk::PageDown)) {
    ClearKey(vk::PageDown);
    log_.setScrollPosition(log_.scrollPosition() + 1);
  }
  const int variables = GetVariableCount();
  if (variables == 0) return;
  if (IsKeyDown(vk::Home)) {
    ClearKey(vk::Home);
    variableListPosition_ = std::max(variableListPosition_ - 1, 0);
  }
  if (IsKeyDown(vk::End)) {
    ClearKey(vk::End);
    variableListPosition_ = std::min(variableListPosition_ + 1, variables - 1);
  }
}

// At most one jump a step: the first held key with a target other than the warp shown.
void Engine::runJumpKeys() {
  for (int code = 0; code < JumpKeyCount; ++code) {
    const size_t slot = static_cast<size_t>(code);
    if (keyStates_[slot] == 0 || !jumpKeys_[slot]) continue;
    ClearKey(code);
    const std::string target = *jumpKeys_[slot];  // the switch may set other targets
    if (script::equalsIgnoreCase(target.c_str(), "_BACK")) {
      GoBack();
      return;
    }
    const bool shown =
        currentWarp_ >= 0 && currentWarp_ < static_cast<int>(script_.warps().size()) &&
        script::equalsIgnoreCase(
            target.c_str(), script_.warps()[static_cast<size_t>(currentWarp_)].fileName.c_str());
    if (!shown) {
      GotoWarp(target.c_str());
      return;
    }
  }
}

void Engine::checkKeySequences() {
  const uint32_t typed = sequenceValue(keyHistory_.data() + KeyHistoryLength - 4);
  if (typed == sequenceValue(DeveloperKeySequence.data())) {
    developerLevel_ = (developerLevel_ + 1) % DeveloperLevels;
  } else if (typed == sequenceValue(HiddenTextKeySequence.data())) {
    hiddenText_ = hiddenText_ != 0 ? 0 : 1;
  } else {
    return;
  }
  // The sequence must be typed again to act again.
  keyHistory_.back() = 0;
}
