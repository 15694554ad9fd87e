// The warp manager: loading a warp's image into the renderer's scene buffers, switching
// warps (GotoWarp, GoBack) with the history, entering a warp, and the view with its clip
// limits and its eased interpolation.

#include <cmath>
#include <memory>

#include "data/stream.h"
#include "engine/angles.h"
#include "engine/engine.h"
#include "media/warp_file.h"

using namespace angles;

namespace {

// The turn from one angle to another the short way round, in -pi .. pi.
float shortestTurn(float from, float to) {
  return std::remainder(to - from, TwoPi);
}

// Warp states: not loaded, cube panorama, flat picture.
constexpr int WarpNotLoaded = -1, WarpCube = 0, WarpFlat = 1;
// Scene modes of the renderer.
constexpr int FlatScene = 0, CubeScene = 1;

}  // namespace

// ---- The history ----------------------------------------------------------------------

void Engine::PushWarpHistory() {
  std::copy_backward(warpHistory_.begin(), warpHistory_.end() - 1, warpHistory_.end());
  if (currentWarp_ >= 0) {
    warpHistory_[0] = {currentWarp_, viewYaw_, viewPitch_, cursorYaw_, cursorPitch_};
  }
}

void Engine::PopWarpHistory() {
  std::copy(warpHistory_.begin() + 1, warpHistory_.end(), warpHistory_.begin());
  warpHistory_.back().warpIndex = -1;
}

// ---- Switching ----------------------------------------------------------------------

// Makes warp warpIndex current (not loaded yet) and decodes its file into the scene
// buffers. Null when no stream could be opened: the data handler may have switched to a
// link warp instead. The warp's state tells whether a decoder took the file.
std::unique_ptr<Stream> Engine::loadWarpImage(int warpIndex) {
  currentWarp_ = warpIndex;
  script_.warps()[static_cast<size_t>(warpIndex)].state = WarpNotLoaded;
  const std::string fileName = script_.warps()[static_cast<size_t>(warpIndex)].fileName;
  std::unique_ptr<Stream> stream = openByName(fileName.c_str());
  if (!stream || !renderer_) return stream;
  const media::MessageBoxCallback messageBox = [this](const std::string& text,
                                                      const std::string& caption) {
    platform_.messageBox(text, caption);
  };
  const int bits = renderer_->GetPixelBits();
  script::Warp& warp = script_.warps()[static_cast<size_t>(warpIndex)];
  media::WarpImageReport report;
  if (media::ReadCubeWarpImage(*stream, renderer_->GetCubeTileBuffer(), bits, messageBox,
                               &report)) {
    warp.state = WarpCube;
    renderer_->SetSceneMode(CubeScene);
  } else if (media::ReadPictureWarpImage(*stream, renderer_->GetFlatImageBuffer(), bits, messageBox,
                                         &report)) {
    warp.state = WarpFlat;
    renderer_->SetSceneMode(FlatScene);
  }
  // The blocks before the damage are shown and the game goes on: an information message.
  if (warp.state != WarpNotLoaded && report.status == media::DctStatus::Damaged)
    Log(" %s", media::DamagedPictureMessage(fileName, report).c_str());
  return stream;
}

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
  // Twice: the pop after a successful load leaves the warp that was left in entry 0.
  PushWarpHistory();
  PushWarpHistory();
  std::unique_ptr<Stream> stream = loadWarpImage(index);
  if (!stream) return;
  if (!currentWarpHasScene()) {
    stream.reset();
    Log("!!Unable to load the warp file '%s'", warpName);
    return;
  }
  warpStream_ = std::move(stream);
  renderer_->InvalidateScene();
  PopWarpHistory();
  enterWarp();
  warpLoadTime_ = TicksToSeconds(GetTicks() - start);
}

void Engine::GoBack() {
  const WarpHistoryEntry entry = warpHistory_[0];
  PopWarpHistory();
  if (entry.warpIndex < 0) return;
  if (entry.warpIndex >= static_cast<int>(script_.warps().size())) {
    Log("!!Unable to open the warp");
    return;
  }
  warpStream_.reset();
  PushWarpHistory();
  std::unique_ptr<Stream> stream = loadWarpImage(entry.warpIndex);
  if (!stream) return;
  if (!currentWarpHasScene()) {
    stream.reset();
    Log("!!Unable to load the warp file '%s'",
        script_.warps()[static_cast<size_t>(entry.warpIndex)].fileName.c_str());
    return;
  }
  warpStream_ = std::move(stream);
  renderer_->InvalidateScene();
  PopWarpHistory();
  viewYaw_ = entry.viewYaw;
  viewPitch_ = entry.viewPitch;
  cursorYaw_ = entry.cursorYaw;
  cursorPitch_ = entry.cursorPitch;
  enterWarp();
}

// Sets up the current warp's per-warp state, logs the switch and runs its entry block;
// the block's result.
int Engine::enterWarp() {
  const int index = currentWarp_;
  const size_t slot = static_cast<size_t>(index);
  if (script_.warps()[slot].state == WarpFlat) {
    // A flat picture is shown centred; the cursor keeps its offset from the view.
    cursorYaw_ -= viewYaw_;
    viewYaw_ = 0;
    cursorPitch_ -= viewPitch_ - HalfPi;
    viewPitch_ = HalfPi;
  }
  const unsigned entries = warpEntries_;
  if (script_.warps()[slot].shapeCount() <= 0) loadZoneShapes(index);
  // Opening the zone file may have switched to a package's link warp: that warp has been
  // entered instead.
  if (warpEntries_ != entries || currentWarp_ != index) return 1;
  loadAnimationList();
  for (script::ZoneShape& shape : script_.warps()[slot].shapes) {
    shape.hitState = shape.hit = shape.previousHit = 0;
  }
  yawClip_ = pitchClip_ = TwoPi;
  ClearWarpSprites();
  spriteZoneStates_.fill(SpriteZoneState{});
  ++warpEntries_;
  Log(" %s loaded", script_.warps()[slot].fileName.c_str());
  return script_.runEntryBlock(*this, index);
}

bool Engine::hasCurrentWarp() const {
  return currentWarp_ >= 0 && currentWarp_ < static_cast<int>(script_.warps().size());
}

bool Engine::currentWarpHasScene() const {
  if (!hasCurrentWarp()) return false;
  return script_.warps()[static_cast<size_t>(currentWarp_)].state != WarpNotLoaded;
}

bool Engine::currentWarpIsFlat() const {
  return currentWarpHasScene() &&
         script_.warps()[static_cast<size_t>(currentWarp_)].state == WarpFlat;
}

void Engine::freeWarpResources() {
  animNames_.clear();
  animBlocks_.clear();
  warpStream_.reset();
}

// ---- The view -------------------------------------------------------------------------

void Engine::SetView(float yaw, float pitch, float fov) {
  const float newYaw = wrapAngle(yaw);
  const float newPitch = wrapAngle(pitch);
  // The cursor turns with the view, so it keeps its place on the screen.
  cursorYaw_ = newYaw - viewYaw_ + cursorYaw_;
  cursorPitch_ = newPitch - viewPitch_ + cursorPitch_;
  viewYaw_ = newYaw;
  viewPitch_ = newPitch;
  viewFov_ = fov;
  projectCursor();
  viewMotionYaw_ = viewMotionPitch_ = 0;
  cursorMotionYaw_ = cursorMotionPitch_ = 0;
  mouseMoveX_ = mouseMoveY_ = 0;
  lastViewChange_ = TicksToSeconds(GetTicks());
}

// The normalised cursor from the cursor's direction seen with the current view; unchanged
// when the direction is behind the viewer.
void Engine::projectCursor() {
  if (!renderer_) return;
  // Projected with the view as it is now, not with the camera of the last frame.
  renderer_->SetCamera(viewYaw_, viewPitch_, 0, viewFov_);
  int x = 0, y = 0;
  float inverseDepth = 0;
  if (!renderer_->ProjectAngles(cursorYaw_, cursorPitch_, x, y, inverseDepth)) return;
  cursorX_ = static_cast<float>(x) / static_cast<float>(width_ / 2) - 1.0f;
  cursorY_ = static_cast<float>(y) / static_cast<float>(height_ / 2) - 1.0f;
}

void Engine::SetViewClip(float yawSpan, float pitchSpan) {
  yawClip_ = yawSpan;
  pitchClip_ = pitchSpan;
}

void Engine::clampView() {
  float yaw = viewYaw_;
  if (yaw > Pi) yaw -= TwoPi;
  if (yaw < -yawClip_) {
    yaw = TwoPi - yawClip_;
  } else if (yaw > yawClip_) {
    yaw = yawClip_;
  }
  float pitch = viewPitch_;
  if (pitch - HalfPi < -pitchClip_) pitch = HalfPi - pitchClip_;
  if (pitch - HalfPi > pitchClip_) pitch = HalfPi + pitchClip_;
  viewYaw_ = wrapAngle(yaw);
  viewPitch_ = wrapAngle(pitch);
}

void Engine::InterpolateView(float yaw, float pitch, float fov, float duration) {
  // Without a positive duration (or a renderer to show the frames) the view is there at once;
  // so it is for an endless one, which would never give control back.
  if (duration > 0 && std::isfinite(duration) && renderer_) {
    // Both angles turn the short way round (a pitch that wrapped below straight down
    // comes back up rather than over the top).
    const float turnYaw = shortestTurn(viewYaw_, yaw);
    const float turnPitch = shortestTurn(viewPitch_, pitch);
    const float turnFov = fov - viewFov_;
    const float startYaw = viewYaw_, startPitch = viewPitch_, startFov = viewFov_;
    const float rate = HalfPi / duration;
    const uint32_t start = GetTicks();
    float phase = 0;
    do {
      framePresented_ = false;
      UpdateFrame();
      // A skipped frame moves no clock that counts presented frames: wait instead.
      if (!framePresented_) platform_.wait(1);
      const float ease = std::sin(phase);
      SetView(startYaw + ease * turnYaw, startPitch + ease * turnPitch, startFov + ease * turnFov);
      phase = TicksToSeconds(GetTicks() - start) * rate;
    } while (phase <= HalfPi);
  }
  SetView(yaw, pitch, fov);
}
