// The warp manager's operations and the zone passes. Switching warps here finds the warp
// and runs its entry block; decoding the scene, the history, the zone shapes, the
// animation list and the zone passes come with the warp manager.

#include <cmath>

#include "data/stream.h"
#include "engine/engine.h"

namespace {

constexpr float TwoPi = 6.2831855f;

// The angle reduced to 0 .. 2 pi.
float wrapAngle(float angle) {
  float wrapped = std::fmod(angle, TwoPi);
  if (wrapped < 0) wrapped += TwoPi;
  return wrapped;
}

// Warp states: not loaded, cube panorama, flat picture.
constexpr int WarpNotLoaded = -1, WarpFlat = 1;

}  // namespace

void Engine::GotoWarp(const char* warpName) {
  const uint32_t start = GetTicks();
  if (!warpName) return;
  if (script_.warps().empty()) {
    Log("!!Unable to open the warp file '%s'", warpName);
    return;
  }
  const int index = script_.findWarp(warpName);
  if (index < 0) {
    Log("!!Unable to find the warp '%s' in script", warpName);
    return;
  }
  warpStream_.reset();
  currentWarp_ = index;
  script_.warps()[static_cast<size_t>(index)].state = WarpNotLoaded;
  yawClip_ = pitchClip_ = TwoPi;
  script_.runEntryBlock(*this, index);
  warpLoadTime_ = TicksToSeconds(GetTicks() - start);
}

bool Engine::currentWarpHasScene() const {
  if (currentWarp_ < 0 || currentWarp_ >= static_cast<int>(script_.warps().size())) return false;
  return script_.warps()[static_cast<size_t>(currentWarp_)].state != WarpNotLoaded;
}

bool Engine::currentWarpIsFlat() const {
  return currentWarpHasScene() &&
         script_.warps()[static_cast<size_t>(currentWarp_)].state == WarpFlat;
}

void Engine::SetView(float yaw, float pitch, float fov) {
  const float newYaw = wrapAngle(yaw);
  const float newPitch = wrapAngle(pitch);
  cursorYaw_ = newYaw - viewYaw_ + cursorYaw_;
  cursorPitch_ = newPitch - viewPitch_ + cursorPitch_;
  int x = 0, y = 0;
  float inverseDepth = 0;
  const bool onScreen =
      renderer_ && renderer_->ProjectAngles(cursorYaw_, cursorPitch_, x, y, inverseDepth);
  viewYaw_ = newYaw;
  viewPitch_ = newPitch;
  viewFov_ = fov;
  viewMotionYaw_ = viewMotionPitch_ = 0;
  cursorMotionYaw_ = cursorMotionPitch_ = 0;
  if (onScreen) {
    cursorX_ = static_cast<float>(x) / static_cast<float>(width_ / 2) - 1.0f;
    cursorY_ = static_cast<float>(y) / static_cast<float>(height_ / 2) - 1.0f;
  }
  mouseMoveX_ = mouseMoveY_ = 0;
  lastViewChange_ = TicksToSeconds(GetTicks());
}

void Engine::SetViewClip(float yawSpan, float pitchSpan) {
  yawClip_ = yawSpan;
  pitchClip_ = pitchSpan;
}

void Engine::InterpolateView(float yaw, float pitch, float fov, float /*duration*/) {
  // The eased move comes with the warp manager; until then the view goes there at once.
  SetView(yaw, pitch, fov);
}

int Engine::FireZoneEvent(int zoneIndex, int event) {
  if (currentWarp_ < 0) return 0;
  return script_.fireZoneEvent(*this, currentWarp_, zoneIndex, event);
}

void Engine::runZonePasses() {
  // The sprite-zone and zone passes need the zone shapes, which arrive with the warp manager.
}

void Engine::stepWarpAnimations() {
  // Animation blocks arrive with the movie player.
}

void Engine::freeWarpResources() {
  warpStream_.reset();
}
