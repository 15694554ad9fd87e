// The engine's heartbeat: the message pump, loading and running a script, one frame in its
// fixed order, the blocking step and fade, and unloading the script.

#include <memory>

#include "data/data_handler.h"
#include "data/stream.h"
#include "engine/angles.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/renderer.h"
#include "script/script.h"

using namespace angles;

namespace {

constexpr float DefaultFov = 1.4835299f;  // 85 degrees
// The view must have been still this long before filter mode 1 smooths the scene.
constexpr float FilterDelaySeconds = 0.025f;

}  // namespace

bool Engine::pumpMessages() {
  releaseSeenInput();
  platform::Message message;
  if (!platform_.peekMessage(message, false)) return true;
  bool quit = false;
  while (platform_.peekMessage(message, true)) {
    if (message.kind == platform::MessageKind::Quit) {
      quit = true;
      continue;
    }
    platform_.translateMessage(message);
    platform_.dispatchMessage(message);
  }
  return !quit;
}

bool Engine::LoadScript(const char* directory, const char* fileName) {
  // The path as seen from where the program was, before the level's folder becomes current.
  const std::string folder = directory;
  scriptPath_ = platform::resolvePath(
      folder.empty() || folder.back() == '/' ? folder + fileName : folder + "/" + fileName);
  platform::setCurrentDirectory(directory);
  scriptError_ = {};
  errorWatch_ = ErrorWatch::Loading;
  Log(" Starting '%s' script", fileName);
  std::unique_ptr<Stream> stream = openByName(fileName);
  // A name no package lists comes back as a loose file that is not open yet: one that
  // does not open is as missing as one that no package could deliver.
  if (stream && !stream->open(ModeRead)) stream.reset();
  if (!stream) Log("!!Unable to find '%s' script", fileName);
  const bool compiled = CompileScript(stream.get());
  if (!compiled) Log("!!Unable to load '%s' script", fileName);
  // The messages of a script that loaded (its declarations) do not end the run that follows.
  if (compiled) scriptError_ = {};
  errorWatch_ = ErrorWatch::Off;
  return compiled;
}

bool Engine::CompileScript(Stream* stream) {
  compileStart_ = GetTicks();
  centreSystemCursor();
  const bool compiled = script_.compile(*this, stream, &compileTimes_);
  if (!compiled) return false;
  clearJumpKeys();
  scriptLoaded_ = true;
  scriptLoadTime_ = TicksToSeconds(GetTicks() - compileStart_);
  return true;
}

bool Engine::RunScript(const char* startWarpName) {
  viewControl_ = false;
  viewYaw_ = cursorYaw_ = 0;
  viewPitch_ = cursorPitch_ = HalfPi;
  viewFov_ = DefaultFov;

  lastComposition_ = GetTicks();
  centreSystemCursor();
  // A quit message taken by this first pump still ends the run.
  bool quit = !pumpMessages();
  mouseMoveX_ = mouseMoveY_ = 0;

  viewControl_ = true;
  scriptError_ = {};
  errorWatch_ = ErrorWatch::Running;
  running_ = true;
  if (startWarpName && startWarpName[0] != '\0') GotoWarp(startWarpName);
  firstWarpTime_ = TicksToSeconds(GetTicks() - compileStart_);

  while (!quit) {
    if (!pumpMessages()) {
      quit = true;
      break;
    }
    if (!running_) break;
    UpdateFrame();
    if (currentWarp_ >= 0) runZonePasses();
    inputStep();
    detectViewChange();
  }

  errorWatch_ = ErrorWatch::Off;
  unloadScript();
  scriptLoaded_ = false;
  return !quit;
}

bool Engine::RunFromFirstWarp() {
  if (!script_.warps().empty()) {
    const std::string first = script_.warps().front().fileName;
    return RunScript(first.c_str());
  }
  return RunScript("");
}

bool Engine::LoadAndRunScript(const char* directory, const char* fileName) {
  // At developer level 0 a script that cannot be loaded ends at once with the loader's
  // message, instead of an empty window that only closing ends; developers get the empty
  // run, with the message on the overlay.
  if (!LoadScript(directory, fileName) && developerLevel_ == 0) return true;
  return RunFromFirstWarp();
}

void Engine::UpdateFrame() {
  const uint32_t start = GetTicks();
  if (frameCallback_ && frameCallback_(this) == 1) return;
  UpdateAnimBlocks();
  if (window_ && !window_->isShown()) {
    // Minimised or hidden: nothing drawn would be seen. The timers and the sound go on,
    // and the loop waits as a present would instead of running flat out.
    soundStep();
    window_->waitForRefresh();
    return;
  }
  // Also when the current warp's file did not load: the scene buffers keep what they held,
  // and the cursor, the sprites and a fade are still drawn over them.
  if (hasCurrentWarp()) {
    renderWarp();
    composeSprites();
  }
  if (zoneEditor_) drawZoneEditor();
  if (overlayMode_ != 0) drawOverlay(overlayMode_ == 2);
  if (overlayCallback_ && renderer_) {
    overlayCallback_(this, renderer_->GetFramePixels(), renderer_->GetFramePitch(),
                     renderer_->GetPixelBits());
  }
  if (renderer_) renderer_->Present();
  if (presentHook_) presentHook_(*this);
  soundStep();
  frameTimeMs_ = TicksToSeconds(GetTicks() - start) * 1000.0f;
  if (frameTimeMs_ > 0) frameRate_ = 1000.0f / frameTimeMs_;
  framePresented_ = true;
  ++presentedFrames_;
}

void Engine::renderWarp() {
  if (!renderer_) return;
  const uint32_t start = GetTicks();
  bool filter = false;
  if (filterMode_ == 2) {
    filter = true;
  } else if (filterMode_ == 1) {
    filter = TicksToSeconds(GetTicks()) - lastViewChange_ > FilterDelaySeconds;
  }
  if (currentWarpIsFlat()) filter = false;
  renderer_->SetCamera(viewYaw_, viewPitch_, 0, viewFov_);
  renderer_->RenderScene(filter ? 1 : 0);
  renderTimeMs_ = TicksToSeconds(GetTicks() - start) * 1000.0f;
}

bool Engine::Step() {
  if (!pumpMessages() || !running_) return false;
  UpdateFrame();
  inputStep();
  return true;
}

void Engine::inputStep() {
  cursorStep();
  keyboardStep();
}

void Engine::detectViewChange() {
  if (viewYaw_ == previousYaw_ && viewPitch_ == previousPitch_ && viewFov_ == previousFov_) return;
  lastViewChange_ = TicksToSeconds(GetTicks());
  previousYaw_ = viewYaw_;
  previousPitch_ = viewPitch_;
  previousFov_ = viewFov_;
}

void Engine::clearMotion() {
  mouseMoveX_ = mouseMoveY_ = 0;
  cursorMotionYaw_ = cursorMotionPitch_ = 0;
  viewMotionYaw_ = viewMotionPitch_ = 0;
}

void Engine::StartFade(int direction, float duration) {
  if (!renderer_) return;
  viewControl_ = false;
  // A fade without a positive duration is over at once: its frames could never finish it.
  if (duration > 0) {
    renderer_->SetFade(duration, direction != 0);
    clearMotion();
    inputStep();
    // Frames that compose layers move the fade on by the time since the composition
    // before. Counting from the fade's start (not from a composition long ago, before a
    // movie or a warp load) makes the fade take its whole duration, and the renderer ends
    // it with that duration on the clock. Frames that compose nothing (no current warp, the
    // zone editor, skipped frames, an effects order that applies no effects) never move it
    // on: the fade then ends with its duration all the same instead of blocking forever.
    const uint32_t start = GetTicks();
    lastComposition_ = start;
    while (renderer_->GetFadeRate() != 0 && TicksToSeconds(GetTicks() - start) < duration) {
      framePresented_ = false;
      UpdateFrame();
      // A skipped frame moves no clock that counts presented frames: wait instead.
      if (!framePresented_) platform_.wait(1);
    }
  }
  renderer_->SetFade(0, false);
  clearMotion();
  viewControl_ = true;
}

void Engine::unloadScript() {
  if (scriptUnloadHook_) scriptUnloadHook_(*this);
  clearJumpKeys();
  freeWarpResources();
  freeImages();
  script_.unload();
  currentWarp_ = -1;
  // The editor stays on, but its backup and drag belong to this script's warps.
  zoneEditorState_ = ZoneEditorState();
}
