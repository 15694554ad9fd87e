/*
 * Lets script code run without a window, sound or files, and turns what it asks of the engine into
 * strings a test can compare. Text goes through a TextStream into the script, whose command
 * handlers call back into the fake; record then formats the operation and its arguments with
 * callText and appends the result to calls. Variable, warp and zone operations really act on the
 * owned script, so nested events and warp switches behave as a chain of calls. What the fake
 * reports back is fixed or set by the test through public fields, such as view and mouseButtons.
 * For zone events currentWarp must first name a warp, either set directly or by a successful
 * GotoWarp.
 */
#pragma once
// FakeEngine: an EngineInterface for the script tests and the script fuzz target. It owns a
// script::Script and forwards the script operations to it as the engine does, records log
// lines, EndScript calls and warp switches, records the calls of the operations that the
// engine commands reach (as text, see callText), and does nothing in every other slot.

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "data/stream.h"
#include "engine/engine_interface.h"
#include "script/engine_commands.h"
#include "script/script.h"

// A read-only Stream over a string.
class TextStream final : public Stream {
 public:
  // With opens false the stream refuses to open, which lets a test follow the path of a script
  // that cannot be read.
  explicit TextStream(std::string text, bool opens = true)
      : text_(std::move(text)), opens_(opens) {}
  // The mode must equal ModeRead exactly; a mode with further bits set is refused. Opening does
  // not move the position, so a stream opened again goes on where it stood.
  bool open(unsigned mode) override { return opens_ && mode == ModeRead; }
  void close() override {}
  uint32_t size() override { return static_cast<uint32_t>(text_.size()); }
  uint32_t tell() override { return position_; }
  void setPosition(uint32_t offset) override { position_ = offset; }
  // Returns how many bytes were copied, which may be fewer than asked. With 10 bytes of text and
  // the position at 8, a request for 5 copies 2, returns 2 and leaves the position at 10; the next
  // read returns 0.
  uint32_t read(void* buffer, uint32_t count) override {
    uint32_t left = size() > position_ ? size() - position_ : 0;
    if (count > left) count = left;
    // Copies bytes without a closing zero, so the caller must rely on the returned count.
    text_.copy(static_cast<char*>(buffer), count, position_);
    position_ += count;
    return count;
  }
  uint32_t write(const void*, uint32_t) override { return 0; }
  // An origin other than SeekBegin or SeekEnd counts from the current position. With 10 bytes of
  // text, an offset of -4 from SeekEnd gives position 6.
  uint32_t seek(int32_t offset, int origin) override {
    // The sum is made in 64 bits because the base is unsigned and the offset may be negative.
    int64_t base = origin == SeekBegin ? 0 : origin == SeekEnd ? size() : position_;
    position_ = static_cast<uint32_t>(base + offset);
    return position_;
  }

 private:
  std::string text_;
  bool opens_;
  uint32_t position_ = 0;
};

// One operation call as text, "Name(a, b, ...)": texts as they are, a null text as "null",
// integers in decimal, floats with nine significant digits (enough to tell any two apart).
template <typename Value>
std::string callArgumentText(Value value) {
  // The branches use if constexpr because each has to compile just for its own kind of type: a
  // float would not convert to the const char* of the last branch.
  if constexpr (std::is_floating_point_v<Value>) {
    char buffer[32];
    // The %.9g form drops trailing zeros, so 1.0f reads "1" and 0.5f reads "0.5". A whole float
    // therefore looks like an integer in the recorded text.
    std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
    return buffer;
  } else if constexpr (std::is_integral_v<Value>) {
    // Widening first makes a uint8_t print as a number instead of a character, and a bool as 0 or
    // 1.
    return std::to_string(static_cast<long long>(value));
  } else {
    const char* text = value;
    // The null check is needed because a std::string must not be built from a null pointer. A text
    // that really says null gives the same result as a null pointer.
    return text != nullptr ? text : "null";
  }
}

// Builds the text from left to right: record("SetViewClip", yaw, pitch) yields the name, an
// opening bracket, the two values with a comma between them and a closing bracket.
template <typename... Values>
std::string callText(const char* operation, Values... values) {
  std::string text = std::string(operation) + "(";
  // Empty before the first value and a comma afterwards, so there is no comma at either end.
  const char* separator = "";
  // The list names its element type so that a call without arguments still compiles; it is then
  // empty and the result is "StopMusic()". Braces also fix the evaluation order as left to right.
  for (const std::string& value : std::initializer_list<std::string>{callArgumentText(values)...}) {
    text += separator + value;
    separator = ", ";
  }
  return text + ")";
}

class FakeEngine final : public EngineInterface {
 public:
  script::Script script;
  std::vector<std::string> log;  // every message, formatted
  // The same flag stops recording in calls and gotoWarps. When it is false none of the three lists
  // grows, however many commands run, while endScriptCalls still counts.
  bool keepLog = true;           // false: messages are formatted, then dropped
  int endScriptCalls = 0;
  bool refuseSetVariable = false;  // SetVariable fails, as for a variable that went away
  // Index of the warp whose zones FireZoneEvent addresses, -1 while there is none. GotoWarp
  // changes it when the name is found; compile leaves it alone.
  int currentWarp = -1;
  std::vector<std::string> gotoWarps;  // names given to GotoWarp, in order
  std::vector<std::string> calls;      // recorded operation calls (callText), in order
  float view[3] = {0, 0, 0};           // yaw, pitch, field of view GetView reports
  int mouseButtons = 0;                // buttons GetMouseState reports

  // Installs the engine commands at once, so a test can look up or execute commands without
  // compiling a script first.
  FakeEngine() { script.setEngineCommandTable(script::engineCommandTable()); }

  // Compiles text as the script; true when it loaded.
  bool compile(const std::string& text) {
    // The stream lives just for this call. The script gets the fake as its engine, so messages
    // raised while compiling end up in log; tests that compare the log clear it afterwards.
    TextStream stream(text);
    return script.compile(*this, &stream);
  }
  template <typename... Values>
  void record(const char* operation, Values... values) {
    // Arguments become text immediately, so the recorded call stays valid after the pointers
    // passed in are gone.
    if (keepLog) calls.push_back(callText(operation, values...));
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
  // Sets the game's own table next to the engine table from the constructor; it does not replace
  // that one.
  void SetGameCommandTable(const GameCommand* table) override { script.setGameCommandTable(table); }
  void SetFrameCallback(FrameCallback) override {}
  void SetOverlayCallback(OverlayCallback) override {}
  // Time stands still at 0, so code that waits for ticks to pass makes no progress here.
  uint32_t GetTicks() override { return 0; }
  // 8192 ticks make one second, so 4096 ticks give 0.5.
  float TicksToSeconds(uint32_t ticks) override { return static_cast<float>(ticks) / 8192.0f; }
  WindowHandle GetWindowHandle() override { return nullptr; }
  void SetJumpKey(int key, const char* name) override { record("SetJumpKey", key, name); }
  // Reports 256 keys but leaves the caller's buffer as it was, so the buffer holds key states only
  // if the caller filled it.
  int GetKeyStates(uint8_t*) override { return 256; }
  bool IsKeyDown(int) override { return false; }
  int ClearKey(int keyCode) override { return keyCode; }
  void SetCursorSpeed(uint8_t speed) override { record("SetCursorSpeed", speed); }
  // The parameter has 16 bits, which is why a script value of -1 is recorded as 65535.
  void SetMouseButtonMask(uint16_t mask) override { record("SetMouseButtonMask", mask); }
  void GetMouseState(int16_t* x, int16_t* y, int* buttons) override {
    *x = *y = 0, *buttons = mouseButtons;
  }
  void ClearMouseButtons() override {}
  void SetCursorMode(int mode) override { record("SetCursorMode", mode); }
  void SetFilterMode(int mode) override { record("SetFilterMode", mode); }
  void SetFilterKey(int key) override { record("SetFilterKey", key); }
  void SetEffectsMode(int mode) override { record("SetEffectsMode", mode); }
  void SetUnderwaterEffect(float speed) override { record("SetUnderwaterEffect", speed); }
  void StartFade(int direction, float seconds) override { record("StartFade", direction, seconds); }
  void SetOverlayImage(int, int, const char*, uint16_t) override {}
  void EnableOverlayImage(int) override {}
  void SetViewClip(float yaw, float pitch) override { record("SetViewClip", yaw, pitch); }
  // Returns the public view array, which the recorded setters leave unchanged. A test that needs
  // another view has to write the array itself.
  void GetView(float* yaw, float* pitch, float* fov) override {
    *yaw = view[0], *pitch = view[1], *fov = view[2];
  }
  void SetViewYaw(float yaw) override { record("SetViewYaw", yaw); }
  void SetViewPitch(float pitch) override { record("SetViewPitch", pitch); }
  void SetView(float, float, float) override {}
  void SetViewDirection(float, float) override {}
  void SetViewFov(float fov) override { record("SetViewFov", fov); }
  void InterpolateView(float yaw, float pitch, float fov, float seconds) override {
    record("InterpolateView", yaw, pitch, fov, seconds);
  }
  // Returns 0 whatever the slot or file, without touching the file.
  int LoadCursorImage(int slot, const char* file) override {
    record("LoadCursorImage", slot, file);
    return 0;
  }
  void CloseCursorImage(int slot) override { record("CloseCursorImage", slot); }
  void SelectCursor(int which, int slot) override { record("SelectCursor", which, slot); }
  void SetCursorHotSpot(int slot, int x, int y) override { record("SetCursorHotSpot", slot, x, y); }
  bool LoadSprite(const char* name, const char* file, int frame, int x, int y) override {
    record("LoadSprite", name, file, frame, x, y);
    return false;
  }
  bool LoadSpriteFromBuffer(const char*, const void*, int, int, int, int, int, int) override {
    return false;
  }
  void UnloadSprite(const char* name) override { record("UnloadSprite", name); }
  // Leaves no trace in calls, unlike ClearWarpSprites, so a test cannot tell from the list that it
  // ran.
  void ClearScreenSprites() override {}
  bool ShowScreenSprite(int channel, const char* name, float x, float y, int first, int last,
                        int loop, float rate) override {
    record("ShowScreenSprite", channel, name, x, y, first, last, loop, rate);
    return false;
  }
  void ClearWarpSprites() override { record("ClearWarpSprites"); }
  bool ShowWarpSprite(int channel, const char* name, float yaw, float pitch, int first, int last,
                      int loop, float rate) override {
    record("ShowWarpSprite", channel, name, yaw, pitch, first, last, loop, rate);
    return false;
  }
  void ClearCursorSprite() override {}
  bool ShowCursorSprite(const char* name, float x, float y, int first, int last, int loop,
                        float rate) override {
    record("ShowCursorSprite", name, x, y, first, last, loop, rate);
    return false;
  }
  void SetScreenSpriteMode(int channel, int mode) override {
    record("SetScreenSpriteMode", channel, mode);
  }
  void SetWarpSpriteMode(int channel, int mode) override {
    record("SetWarpSpriteMode", channel, mode);
  }
  void SetCursorSpriteMode(int mode) override { record("SetCursorSpriteMode", mode); }
  void SetSpritesClickMode(int flag) override { record("SetSpritesClickMode", flag); }
  void DisableLensFlare() override { record("DisableLensFlare"); }
  void EnableLensFlare(float yaw, float pitch) override { record("EnableLensFlare", yaw, pitch); }
  bool SetLensElement(int index, const char* name, float position) override {
    record("SetLensElement", index, name, position);
    return false;
  }
  void SetMasterVolume(float) override {}
  void Set3DSoundDepth(float) override {}
  void PlaySound(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                 float pitch) override {
    record("PlaySound", name, volume, repeat, is3D, yaw, pitch);
  }
  void StopSound(const char* name) override { record("StopSound", name); }
  void StopAllSounds() override { record("StopAllSounds"); }
  void PlayMusic(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                 float pitch) override {
    record("PlayMusic", name, volume, repeat, is3D, yaw, pitch);
  }
  void StopMusic() override { record("StopMusic"); }
  void SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch) override {
    record("SetMusicVolume", volume, is3D, yaw, pitch);
  }
  bool PlayMovie(const char* file, int soundTrack, int loops) override {
    record("PlayMovie", file, soundTrack, loops);
    return false;
  }
  // The variable arrives by name and is just recorded; nothing animates, so its value does not
  // change.
  void PlayAnimBlock(const char* name, const char* variable, float value, float rate) override {
    record("PlayAnimBlock", name, variable, value, rate);
  }
  void StopAnimBlock(const char* name, int flag) override { record("StopAnimBlock", name, flag); }
  // Formats the message as printf does and appends it to log as one entry, without adding a line
  // break.
  void Log(const char* format, ...) override __attribute__((format(printf, 2, 3))) {
    if (format == nullptr) return;
    char buffer[16384];
    va_list args;
    va_start(args, format);
    // Writes at most 16383 characters and a closing zero; a longer message is cut, not overrun.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // The test comes after formatting on purpose of order: with keepLog false the arguments are
    // still read through the format, and only the stored copy is left out.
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
  // When refuseSetVariable is set the script is not asked at all, so the variable keeps its old
  // value and the caller sees a failure.
  bool SetVariable(const char* name, float value) override {
    return !refuseSetVariable && script.setVariable(name, value);
  }
  // Switches to the named warp and runs its entry block, as the warp manager does.
  void GotoWarp(const char* warpName) override {
    // Noted before the lookup, so a name that matches no warp is listed as well.
    if (keepLog) gotoWarps.emplace_back(warpName);
    record("GotoWarp", warpName);
    int index = script.findWarp(warpName);
    // An unknown name leaves currentWarp as it was and runs nothing.
    if (index < 0) return;
    // Set before the entry block runs, so that zone events fired from that block address the new
    // warp rather than the one just left.
    currentWarp = index;
    script.runEntryBlock(*this, index);
  }
  // Recorded without any switch: the fake keeps no warp history, and currentWarp stays as it is.
  void GoBack() override { record("GoBack"); }
  void PushWarpHistory() override {}
  void PopWarpHistory() override {}
  void SetZonesClickMode(int flag) override { record("SetZonesClickMode", flag); }
  // Records first and runs second, so an event fired from inside a block is listed after the one
  // that caused it. The script's result is passed back unchanged, which is how a stop in the inner
  // block can reach the block that fired it.
  int FireZoneEvent(int zoneIndex, int event) override {
    record("FireZoneEvent", zoneIndex, event);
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
  // Runs a single command line at once, outside a compiled script, and returns the command's
  // result.
  int ExecuteLine(const char* text) override { return script.executeLine(*this, text); }
  bool CompileScript(Stream* stream) override { return script.compile(*this, stream); }
  bool LoadScript(const char*, const char*) override { return false; }
};
