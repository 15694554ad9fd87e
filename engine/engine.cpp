// The Engine's construction, Initialise and Shutdown, the log, and the operations that
// only store or report state.

#include "engine/engine.h"
#include "engine/angles.h"

#include <cstdarg>
#include <cstring>
#include <new>

#include "data/data_handler.h"
#include "media/picture_writer.h"
#include "render/opengl/gl_renderer.h"
#include "render/pixel_convert.h"
#include "render/renderer.h"
#include "render/software/software_renderer.h"
#include "script/engine_commands.h"
#include "script/locations.h"

using namespace angles;

namespace {

// These two values are what Initialise accepts as rendererMode and what rendererMode() reports
// afterwards.
constexpr int SoftwareRendererMode = 0;
constexpr int OpenGlRendererMode = 1;

}  // namespace

Engine::Engine(platform::Platform& platform)
    : platform_(platform),
      clock_(platform),
      yawClip_(TwoPi),
      pitchClip_(TwoPi),
      lensPitch_(HalfPi) {
  // The engine starts with the cursor following the view: the system pointer hidden and the
  // view controlled by the mouse. The window created later picks the hidden pointer up.
  script_.setEngineCommandTable(script::engineCommandTable());
  // The text goes through "%s" so that a percent sign in a sound message is printed and not read
  // as a format. The lambda holds this, so it relies on the Engine staying at one address; copying
  // is deleted.
  sound_.setLog([this](const std::string& message) { Log("%s", message.c_str()); });
  SetCursorMode(3);
  applyCursorDisplayMode(3);
}

// Shutdown can run again here after an explicit call, because it clears each flag and pointer once
// that stage is released.
Engine::~Engine() {
  Shutdown();
}

// The caller owns the returned object. It is null when the memory for it can't be allocated.
EngineInterface* CreateEngine(platform::Platform& platform) {
  return new (std::nothrow) Engine(platform);
}

std::unique_ptr<Renderer> Engine::createRenderer(int mode) {
  if (mode == SoftwareRendererMode) return createSoftwareRenderer(platform_);
  if (mode == OpenGlRendererMode) return std::make_unique<GlRenderer>(platform_);
  return nullptr;
}

// Shared by the first attempt in Initialise and by the software fallback, so both go through the
// same order: prepare, size, then open on the existing window. rendererCreated_ is already true
// when OpenDisplay fails.
bool Engine::openRenderer() {
  if (!renderer_->Prepare()) return false;
  renderer_->SetSize(width_, height_, 16);
  rendererCreated_ = true;
  return renderer_->OpenDisplay(instance_, window_.get(), fullScreen_);
}

// A machine without an OpenGL driver or display still plays the game.
bool Engine::fallBackToSoftware() {
  std::string reason = platform_.glContextError();
  if (reason.empty()) reason = "the OpenGL display could not open";
  openGlFallback_ = "no OpenGL context could be made (" + reason + "): using the software renderer";
  Log("%s", openGlFallback_.c_str());
  // The failed renderer lets go of the window before it is replaced, since the software renderer
  // opens its display on that same window.
  renderer_->CloseDisplay();
  renderer_ = createRenderer(SoftwareRendererMode);
  rendererMode_ = SoftwareRendererMode;
  return renderer_ && openRenderer();
}

// Every failure after the window attempt goes through Shutdown, which releases just the stages
// whose flags are set, so a false return leaves no window or device behind. An unknown mode is
// refused before anything is created.
bool Engine::Initialise(InstanceHandle instance, bool windowed, int rendererMode) {
  instance_ = instance;
  // At level 1 a message starting with '!' is only logged; at level 0 Log also ends the script.
  // The level follows the windowed flag even when the player's display choice overrides it on the
  // next lines.
  developerLevel_ = windowed ? 1 : 0;
  overlayMode_ = windowed ? 1 : 0;
  fullScreen_ = fullScreenChoice_.value_or(!windowed);

  if (rendererMode != SoftwareRendererMode && rendererMode != OpenGlRendererMode) return false;
  renderer_ = createRenderer(rendererMode);
  rendererMode_ = rendererMode;
  if (!renderer_) return false;

  if (!createWindow()) {
    Shutdown();
    return false;
  }
  windowCreated_ = true;

  openGlFallback_.clear();
  // The fallback is tried only after an OpenGL failure. With mode 1, a failed open followed by a
  // successful fallback makes the condition false and start-up continues; with mode 0 a failed
  // open goes straight to Shutdown.
  if (!openRenderer() && (rendererMode_ != OpenGlRendererMode || !fallBackToSoftware())) {
    Shutdown();
    return false;
  }

  hiddenText_ = 0;
  // Opening the device also resets the 128 channels, master volume 1 and 3D depth 0.25.
  if (!sound_.createSoundDevice(platform_, 44100, 16, 2)) {
    Shutdown();
    return false;
  }
  soundInitialised_ = true;

  if (dataHandler_) {
    dataHandler_->addRef();
  } else {
    // A new handler starts with no reference: the release in Shutdown destroys it.
    dataHandler_ = new (std::nothrow) PackageHandler();
  }
  return true;
}

// Stages are released in roughly the reverse order of Initialise. The script goes first, while the
// sound device, window and renderer still exist for the unloading and its hook.
void Engine::Shutdown() {
  if (scriptLoaded_) {
    unloadScript();
    scriptLoaded_ = false;
  }
  if (soundInitialised_) {
    sound_.releaseChannels();
    sound_.releaseSoundDevice();
    soundInitialised_ = false;
  }
  if (windowCreated_) {
    // The display lives in the window: let it go before the window does.
    if (renderer_) renderer_->CloseDisplay();
    destroyWindow();
    windowCreated_ = false;
  }
  // A renderer created before a failed window creation is destroyed too.
  renderer_.reset();
  rendererCreated_ = false;
  if (dataHandler_) {
    dataHandler_->release();
    dataHandler_ = nullptr;
  }
}

// The engine holds one counted reference for the stored handler; passing null just gives up the
// current one.
void Engine::SetDataHandler(DataHandler* handler) {
  if (dataHandler_) dataHandler_->release();
  dataHandler_ = handler;
  if (dataHandler_) dataHandler_->addRef();
}

// The message is formatted once, stored, then handed to the sink before the check for '!', so both
// have an error before the script ends. EndScript only clears running_, so Log still returns
// normally to the command that called it.
void Engine::Log(const char* format, ...) {
  if (!format) return;
  va_list arguments;
  va_start(arguments, format);
  const std::string message = formatMessage(format, arguments);
  va_end(arguments);
  log_.add(message);
  if (logSink_) logSink_(message);
  if (developerLevel_ == 0 && !message.empty() && message[0] == '!') {
    noteScriptError(message);
    EndScript();
  }
}

void Engine::noteScriptError(const std::string& message) {
  // The first error is the cause; what follows it is often only its consequence.
  if (errorWatch_ == ErrorWatch::Off || !scriptError_.message.empty()) return;
  scriptError_ = {message, scriptPath_, script::messageFileLine(script_, message)};
}

// ---- Keyboard and mouse state -------------------------------------------------------

void Engine::SetJumpKey(int keyCode, const char* warpName) {
  // Key 0 stands for all keys here. Otherwise codes 1 to 163 are accepted, others are ignored, and
  // a null warp name removes that key's target.
  if (keyCode == 0) {
    clearJumpKeys();
    return;
  }
  if (keyCode < 1 || keyCode >= JumpKeyCount) return;
  jumpKeys_[static_cast<size_t>(keyCode)].reset();
  if (warpName) jumpKeys_[static_cast<size_t>(keyCode)] = warpName;
}

void Engine::clearJumpKeys() {
  for (auto& target : jumpKeys_) target.reset();
}

// The buffer needs room for 256 bytes, one for each key code. Key states are 32 bits wide and only
// their low byte is copied.
int Engine::GetKeyStates(uint8_t* buffer) {
  for (int code = 0; code < KeyCount; ++code) {
    buffer[code] = static_cast<uint8_t>(keyStates_[static_cast<size_t>(code)] & 0xff);
  }
  return KeyCount;
}

// The mask keeps the index inside the 256 entries for whatever code a caller passes: 256 reads key
// 0, and -1 reads key 255.
bool Engine::IsKeyDown(int keyCode) {
  return keyStates_[static_cast<size_t>(keyCode & 0xff)] != 0;
}

int Engine::ClearKey(int keyCode) {
  keyStates_[static_cast<size_t>(keyCode & 0xff)] = 0;
  return keyCode;
}

void Engine::GetMouseState(int16_t* x, int16_t* y, int* buttons) {
  // Maps the normalised range -1..1 to pixels and drops the fraction: at width 640, a cursorX_ of
  // 0 gives 1.0 * 320 = 320, and 0.5 gives 480.
  if (x) *x = static_cast<int16_t>((cursorX_ + 1.0f) * static_cast<float>(width_ / 2));
  if (y) *y = static_cast<int16_t>((cursorY_ + 1.0f) * static_cast<float>(height_ / 2));
  if (buttons) *buttons = mouseButtons_;
}

void Engine::SetCursorMode(int mode) {
  if (mode == cursorMode_) return;
  cursorMode_ = mode;
  // Movement gathered under the old mode is dropped so that it can't act as a jump in the new one.
  // Setting the current mode again returns earlier and keeps it.
  mouseMoveX_ = mouseMoveY_ = 0;
}

// ---- View ----------------------------------------------------------------------------

void Engine::GetView(float* yaw, float* pitch, float* fov) {
  if (yaw) *yaw = viewYaw_;
  if (pitch) *pitch = viewPitch_;
  if (fov) *fov = viewFov_;
}

// ---- Renderer forwards ------------------------------------------------------------------

void Engine::SetEffectsMode(int mode) {
  // Without a renderer the call has no effect and the mode is not remembered, so it must be made
  // after Initialise. The next two methods behave likewise.
  if (renderer_) renderer_->SetEffectsOrder(mode);
}

void Engine::SetUnderwaterEffect(float speed) {
  if (renderer_) renderer_->SetUnderwater(speed);
}

void Engine::EnableOverlayImage(int on) {
  if (renderer_) renderer_->EnableOverlayImage(on != 0);
}

int Engine::ReadScreen(void* buffer, int pitch) {
  if (!renderer_ || !buffer) return 0;
  renderer_->ReadFrame(buffer, pitch);
  return 1;
}

void Engine::CaptureScreenRgb(void* buffer, int pitch) {
  if (!renderer_ || !buffer) return;
  // The renderer delivers 16-bit pixels, so the frame is first read into a tightly packed copy,
  // with rows of 640 * 2 = 1280 bytes at the default width. The caller's pitch applies only to the
  // 24-bit rows written by the conversion.
  std::vector<Pixel16> frame(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  renderer_->ReadFrame(frame.data(), width_ * 2);
  Pixel16ToRgb24(frame.data(), static_cast<uint8_t*>(buffer), width_, height_, pitch);
}

bool Engine::SaveImageFile(const char* fileName, const void* pixels, int width, int height,
                           int pitch, int bits) {
  return media::SavePictureFile(fileName, pixels, width, height, pitch, bits);
}

// ---- Script variables (the interpreter owns their meaning) -----------------------------

bool Engine::EvaluateToken(const char* text, float* value) {
  // A null text stops here with false and never reaches the interpreter; the named variable calls
  // below guard their name the same way.
  return text && script_.evaluateToken(text, value);
}

bool Engine::GetVariable(const char* name, float* value) {
  return name && script_.getVariable(name, value);
}

bool Engine::SetVariable(const char* name, float value) {
  return name && script_.setVariable(name, value);
}

int Engine::GetVariableCount() {
  return script_.getVariableCount();
}

bool Engine::GetVariableAt(int index, char* nameBuffer, float* value) {
  return script_.getVariableAt(index, nameBuffer, value);
}

int Engine::ExecuteLine(const char* text) {
  // The engine passes itself along so that the interpreter can act on it while executing the line.
  // Null text counts as nothing executed and gives 0.
  return text ? script_.executeLine(*this, text) : 0;
}
