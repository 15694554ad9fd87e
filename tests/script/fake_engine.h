#pragma once
// FakeEngine: an EngineInterface for the script tests and the script fuzz target. It owns a
// script::Script and forwards the script operations to it as the engine does, records log
// lines, EndScript calls and warp switches, and does nothing in every other slot.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "data/stream.h"
#include "engine/engine_interface.h"
#include "script/engine_commands.h"
#include "script/script.h"

// A read-only Stream over a string.
class TextStream final : public Stream {
 public:
  explicit TextStream(std::string text, bool opens = true)
      : text_(std::move(text)), opens_(opens) {}
  bool open(unsigned mode) override { return opens_ && mode == ModeRead; }
  void close() override {}
  uint32_t size() override { return static_cast<uint32_t>(text_.size()); }
  uint32_t tell() override { return position_; }
  void setPosition(uint32_t offset) override { position_ = offset; }
  uint32_t read(void* buffer, uint32_t count) override {
    uint32_t left = size() > position_ ? size() - position_ : 0;
    if (count > left) count = left;
    text_.copy(static_cast<char*>(buffer), count, position_);
    position_ += count;
    return count;
  }
  uint32_t write(const void*, uint32_t) override { return 0; }
  uint32_t seek(int32_t offset, int origin) override {
    int64_t base = origin == SeekBegin ? 0 : origin == SeekEnd ? size() : position_;
    position_ = static_cast<uint32_t>(base + offset);
    return position_;
  }

 private:
  std::string text_;
  bool opens_;
  uint32_t position_ = 0;
};

class FakeEngine final : public EngineInterface {
 public:
  script::Script script;
  std::vector<std::string> log;  // every message, formatted
  bool keepLog = true;           // false: messages are formatted, then dropped
  int endScriptCalls = 0;
  bool refuseSetVariable = false;  // SetVariable fails, as for a variable that went away
  int currentWarp = -1;
  std::vector<std::string> gotoWarps;  // names given to GotoWarp, in order

  FakeEngine() { script.setEngineCommandTable(script::engineCommandTable()); }

  // Compiles text as the script; true when it loaded.
  bool compile(const std::string& text) {
    TextStream stream(text);
    return script.compile(*this, &stream);
  }
  // The log as one text, a message a line.
  std::string logText() const {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    return all;
  }

  bool Initialise(InstanceHandle, bool, int) override { return true; }
  void Shutdown() override {}
  void SetDataHandler(DataHandler*) override {}
  DataHandler* GetDataHandler() override { return nullptr; }
  void SetGameCommandTable(const GameCommand* table) override { script.setGameCommandTable(table); }
  void SetFrameCallback(FrameCallback) override {}
  void SetOverlayCallback(OverlayCallback) override {}
  uint32_t GetTicks() override { return 0; }
  float TicksToSeconds(uint32_t ticks) override { return static_cast<float>(ticks) / 8192.0f; }
  WindowHandle GetWindowHandle() override { return nullptr; }
  void SetJumpKey(int, const char*) override {}
  int GetKeyStates(uint8_t*) override { return 256; }
  bool IsKeyDown(int) override { return false; }
  int ClearKey(int keyCode) override { return keyCode; }
  void SetCursorSpeed(uint8_t) override {}
  void SetMouseButtonMask(uint16_t) override {}
  void GetMouseState(int16_t* x, int16_t* y, int* buttons) override { *x = *y = 0, *buttons = 0; }
  void ClearMouseButtons() override {}
  void SetCursorMode(int) override {}
  void SetFilterMode(int) override {}
  void SetFilterKey(int) override {}
  void SetEffectsMode(int) override {}
  void SetUnderwaterEffect(float) override {}
  void StartFade(int, float) override {}
  void SetOverlayImage(int, int, const char*, uint16_t) override {}
  void EnableOverlayImage(int) override {}
  void SetViewClip(float, float) override {}
  void GetView(float* yaw, float* pitch, float* fov) override { *yaw = *pitch = *fov = 0; }
  void SetViewYaw(float) override {}
  void SetViewPitch(float) override {}
  void SetView(float, float, float) override {}
  void SetViewDirection(float, float) override {}
  void SetViewFov(float) override {}
  void InterpolateView(float, float, float, float) override {}
  int LoadCursorImage(int, const char*) override { return 0; }
  void CloseCursorImage(int) override {}
  void SelectCursor(int, int) override {}
  void SetCursorHotSpot(int, int, int) override {}
  bool LoadSprite(const char*, const char*, int, int, int) override { return false; }
  bool LoadSpriteFromBuffer(const char*, const void*, int, int, int, int, int, int) override {
    return false;
  }
  void UnloadSprite(const char*) override {}
  void ClearScreenSprites() override {}
  bool ShowScreenSprite(int, const char*, int, int, int, int, int, float) override { return false; }
  void ClearWarpSprites() override {}
  bool ShowWarpSprite(int, const char*, float, float, int, int, int, float) override {
    return false;
  }
  void ClearCursorSprite() override {}
  bool ShowCursorSprite(const char*, int, int, int, int, int, float) override { return false; }
  void SetScreenSpriteMode(int, int) override {}
  void SetWarpSpriteMode(int, int) override {}
  void SetCursorSpriteMode(int) override {}
  void SetSpritesClickMode(int) override {}
  void DisableLensFlare() override {}
  void EnableLensFlare(float, float) override {}
  bool SetLensElement(int, const char*, float) override { return false; }
  void SetMasterVolume(float) override {}
  void Set3DSoundDepth(float) override {}
  void PlaySound(const char*, float, int, uint8_t, float, float) override {}
  void StopSound(const char*) override {}
  void StopAllSounds() override {}
  void PlayMusic(const char*, float, int, uint8_t, float, float) override {}
  void StopMusic() override {}
  void SetMusicVolume(float, uint8_t, float, float) override {}
  bool PlayMovie(const char*, int, int) override { return false; }
  void PlayAnimBlock(const char*, const char*, float, float) override {}
  void StopAnimBlock(const char*, int) override {}
  void Log(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
    if (format == nullptr) return;
    char buffer[16384];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (keepLog) log.emplace_back(buffer);
  }
  bool RunScript(const char*) override { return true; }
  bool RunFromFirstWarp() override { return true; }
  bool LoadAndRunScript(const char*, const char*) override { return true; }
  void EndScript() override { ++endScriptCalls; }
  bool EvaluateToken(const char* text, float* value) override {
    return script.evaluateToken(text, value);
  }
  bool GetVariable(const char* name, float* value) override {
    return script.getVariable(name, value);
  }
  bool SetVariable(const char* name, float value) override {
    return !refuseSetVariable && script.setVariable(name, value);
  }
  // Switches to the named warp and runs its entry block, as the warp manager does.
  void GotoWarp(const char* warpName) override {
    if (keepLog) gotoWarps.emplace_back(warpName);
    int index = script.findWarp(warpName);
    if (index < 0) return;
    currentWarp = index;
    script.runEntryBlock(*this, index);
  }
  void GoBack() override {}
  void PushWarpHistory() override {}
  void PopWarpHistory() override {}
  void SetZonesClickMode(int) override {}
  int FireZoneEvent(int zoneIndex, int event) override {
    return script.fireZoneEvent(*this, currentWarp, zoneIndex, event);
  }
  int SaveState(void*) override { return 0; }
  bool CheckState(const void*, int) override { return false; }
  void RestoreState(const void*, int) override {}
  void UpdateFrame() override {}
  bool Step() override { return false; }
  int GetScreenWidth() override { return 640; }
  int GetScreenHeight() override { return 480; }
  int ReadScreen(void*, int) override { return 0; }
  void CaptureScreenRgb(void*, int) override {}
  bool SaveImageFile(const char*, const void*, int, int, int, int) override { return false; }
  int GetVariableCount() override { return script.getVariableCount(); }
  bool GetVariableAt(int index, char* nameBuffer, float* value) override {
    return script.getVariableAt(index, nameBuffer, value);
  }
  int ExecuteLine(const char* text) override { return script.executeLine(*this, text); }
  bool CompileScript(Stream* stream) override { return script.compile(*this, stream); }
  bool LoadScript(const char*, const char*) override { return false; }
};
