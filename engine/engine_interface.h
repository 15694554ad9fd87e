#pragma once
// EngineInterface: the 95 operations through which the game shell and every script
// command handler work with the one Engine. The slot order is fixed; never reorder.
// Angles are radians, times seconds, names zero-terminated texts.

#include <cstdint>

namespace platform {
class Platform;
class Window;
}  // namespace platform
class DataHandler;
class Stream;
class EngineInterface;

// Opaque program instance handed through to the renderer's OpenDisplay.
using InstanceHandle = void*;
using WindowHandle = platform::Window*;

// A command handler: (engine, line number or -1 for a line run directly, argument count
// with the command word counted first, the argument texts with the command word first).
// Returns 1 to end the running event block, 0 to go on.
using CommandHandler = int (*)(EngineInterface* engine, int line, int argc, char** argv);

// One entry of a command table; a table ends with an entry whose name is null.
struct GameCommand {
  const char* name;  // upper case
  CommandHandler handler;
};

// Run first in every frame; a result of 1 skips the rest of the frame.
using FrameCallback = int (*)(EngineInterface* engine);
// Run after all drawing, before presentation, with the frame's pixels: null (pitch 0) with
// the OpenGL renderer, which has no frame in memory.
using OverlayCallback = int (*)(EngineInterface* engine, void* pixels, int pitch, int bits);

class EngineInterface {
 public:
  /* 0 */ virtual ~EngineInterface() = default;  // Engine: Shutdown, then frees the object
  // Creates window, renderer (0 software, 1 OpenGL), sound device and data handler;
  // false (with everything undone) on failure or an unknown mode.
  /* 1 */ virtual bool Initialise(InstanceHandle instance, bool windowed, int rendererMode) = 0;
  // Releases all that Initialise and the script created; may run twice.
  /* 2 */ virtual void Shutdown() = 0;
  // Releases the handler held before, then holds (addRef) the new one.
  /* 3 */ virtual void SetDataHandler(DataHandler* handler) = 0;
  /* 4 */ virtual DataHandler* GetDataHandler() = 0;
  // Extra commands, looked up after the engine's own; the table is borrowed.
  /* 5 */ virtual void SetGameCommandTable(const GameCommand* table) = 0;
  /* 6 */ virtual void SetFrameCallback(FrameCallback callback) = 0;
  /* 7 */ virtual void SetOverlayCallback(OverlayCallback callback) = 0;
  // 32-bit ticks since the clock started (8192 to 16383 a second).
  /* 8 */ virtual uint32_t GetTicks() = 0;
  /* 9 */ virtual float TicksToSeconds(uint32_t ticks) = 0;
  /* 10 */ virtual WindowHandle GetWindowHandle() = 0;
  // Key code 0 frees all targets; codes 1..163 get a copy of the warp name (or "_BACK").
  /* 11 */ virtual void SetJumpKey(int keyCode, const char* warpName) = 0;
  // Copies the low byte of each of the 256 key states; returns 256.
  /* 12 */ virtual int GetKeyStates(uint8_t* buffer) = 0;
  /* 13 */ virtual bool IsKeyDown(int keyCode) = 0;
  /* 14 */ virtual int ClearKey(int keyCode) = 0;
  /* 15 */ virtual void SetCursorSpeed(uint8_t speed) = 0;
  // Buttons that count as clicks for the zone passes.
  /* 16 */ virtual void SetMouseButtonMask(uint16_t mask) = 0;
  /* 17 */ virtual void GetMouseState(int16_t* x, int16_t* y, int* buttons) = 0;
  /* 18 */ virtual void ClearMouseButtons() = 0;
  /* 19 */ virtual void SetCursorMode(int mode) = 0;
  // 0 never filter, 1 when the view is still, 2 always.
  /* 20 */ virtual void SetFilterMode(int mode) = 0;
  /* 21 */ virtual void SetFilterKey(int keyCode) = 0;
  /* 22 */ virtual void SetEffectsMode(int mode) = 0;
  /* 23 */ virtual void SetUnderwaterEffect(float speed) = 0;
  // Runs the fade (0 out, 1 in) to its end before returning.
  /* 24 */ virtual void StartFade(int direction, float duration) = 0;
  /* 25 */ virtual void SetOverlayImage(int halfWidth, int halfHeight, const char* spriteName,
                                        uint16_t borderColour) = 0;
  /* 26 */ virtual void EnableOverlayImage(int on) = 0;
  /* 27 */ virtual void SetViewClip(float yawSpan, float pitchSpan) = 0;
  /* 28 */ virtual void GetView(float* yaw, float* pitch, float* fov) = 0;
  /* 29 */ virtual void SetViewYaw(float yaw) = 0;
  /* 30 */ virtual void SetViewPitch(float pitch) = 0;
  /* 31 */ virtual void SetView(float yaw, float pitch, float fov) = 0;
  /* 32 */ virtual void SetViewDirection(float yaw, float pitch) = 0;
  /* 33 */ virtual void SetViewFov(float fov) = 0;
  // Runs the move to its end before returning.
  /* 34 */ virtual void InterpolateView(float yaw, float pitch, float fov, float duration) = 0;
  /* 35 */ virtual int LoadCursorImage(int slot, const char* fileName) = 0;
  /* 36 */ virtual void CloseCursorImage(int slot) = 0;
  /* 37 */ virtual void SelectCursor(int which, int slot) = 0;
  /* 38 */ virtual void SetCursorHotSpot(int slot, int x, int y) = 0;
  /* 39 */ virtual bool LoadSprite(const char* spriteName, const char* fileName, int frame, int x,
                                   int y) = 0;
  /* 40 */ virtual bool LoadSpriteFromBuffer(const char* spriteName, const void* pixels, int width,
                                             int height, int bits, int frame, int x, int y) = 0;
  /* 41 */ virtual void UnloadSprite(const char* spriteName) = 0;
  /* 42 */ virtual void ClearScreenSprites() = 0;
  // Screen channels 0..110 at the pixel position (x, y), which may lie between pixels.
  /* 43 */ virtual bool ShowScreenSprite(int channel, const char* spriteName, float x, float y,
                                         int firstFrame, int lastFrame, int loop, float rate) = 0;
  /* 44 */ virtual void ClearWarpSprites() = 0;
  /* 45 */ virtual bool ShowWarpSprite(int channel, const char* spriteName, float yaw, float pitch,
                                       int firstFrame, int lastFrame, int loop, float rate) = 0;
  /* 46 */ virtual void ClearCursorSprite() = 0;
  // The sprite (x, y) pixels from the cursor point, fractions included.
  /* 47 */ virtual bool ShowCursorSprite(const char* spriteName, float x, float y, int firstFrame,
                                         int lastFrame, int loop, float rate) = 0;
  /* 48 */ virtual void SetScreenSpriteMode(int channel, int blendMode) = 0;
  /* 49 */ virtual void SetWarpSpriteMode(int channel, int blendMode) = 0;
  /* 50 */ virtual void SetCursorSpriteMode(int blendMode) = 0;
  /* 51 */ virtual void SetSpritesClickMode(int flag) = 0;
  /* 52 */ virtual void DisableLensFlare() = 0;
  /* 53 */ virtual void EnableLensFlare(float yaw, float pitch) = 0;
  /* 54 */ virtual bool SetLensElement(int index, const char* spriteName, float position) = 0;
  /* 55 */ virtual void SetMasterVolume(float volume) = 0;
  /* 56 */ virtual void Set3DSoundDepth(float depth) = 0;
  /* 57 */ virtual void PlaySound(const char* name, float volume, int repeat, uint8_t is3D,
                                  float yaw, float pitch) = 0;
  /* 58 */ virtual void StopSound(const char* name) = 0;
  /* 59 */ virtual void StopAllSounds() = 0;
  /* 60 */ virtual void PlayMusic(const char* name, float volume, int repeat, uint8_t is3D,
                                  float yaw, float pitch) = 0;
  /* 61 */ virtual void StopMusic() = 0;
  /* 62 */ virtual void SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch) = 0;
  // Plays a movie to its end before returning.
  /* 63 */ virtual bool PlayMovie(const char* fileName, int soundTrack, int loopCount) = 0;
  /* 64 */ virtual void PlayAnimBlock(const char* name, const char* secondName, float value,
                                      float rate) = 0;
  /* 65 */ virtual void StopAnimBlock(const char* name, int flag) = 0;
  // printf-style log line; a text starting with "!" ends the script at developer level 0.
  /* 66 */ virtual void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // The main loop; false when the window was closed (quit message), true when the script ended.
  /* 67 */ virtual bool RunScript(const char* startWarpName) = 0;
  /* 68 */ virtual bool RunFromFirstWarp() = 0;
  /* 69 */ virtual bool LoadAndRunScript(const char* directory, const char* fileName) = 0;
  /* 70 */ virtual void EndScript() = 0;
  /* 71 */ virtual bool EvaluateToken(const char* text, float* value) = 0;
  /* 72 */ virtual bool GetVariable(const char* name, float* value) = 0;
  /* 73 */ virtual bool SetVariable(const char* name, float value) = 0;
  /* 74 */ virtual void GotoWarp(const char* warpName) = 0;
  /* 75 */ virtual void GoBack() = 0;
  /* 76 */ virtual void PushWarpHistory() = 0;
  /* 77 */ virtual void PopWarpHistory() = 0;
  /* 78 */ virtual void SetZonesClickMode(int flag) = 0;
  // event: 0 in, 1 out, 2 click; returns the block's result.
  /* 79 */ virtual int FireZoneEvent(int zoneIndex, int event) = 0;
  // Writes the state to buffer (or only measures it when null); returns its size.
  /* 80 */ virtual int SaveState(void* buffer) = 0;
  /* 81 */ virtual bool CheckState(const void* buffer, int size) = 0;
  /* 82 */ virtual void RestoreState(const void* buffer, int size) = 0;
  /* 83 */ virtual void UpdateFrame() = 0;
  // One main-loop iteration for blocking operations; false when the run must stop.
  /* 84 */ virtual bool Step() = 0;
  /* 85 */ virtual int GetScreenWidth() = 0;
  /* 86 */ virtual int GetScreenHeight() = 0;
  /* 87 */ virtual int ReadScreen(void* buffer, int pitch) = 0;
  /* 88 */ virtual void CaptureScreenRgb(void* buffer, int pitch) = 0;
  // Writes a ".bmp" or ".tga" file, chosen by the name's last four characters.
  /* 89 */ virtual bool SaveImageFile(const char* fileName, const void* pixels, int width,
                                      int height, int pitch, int bits) = 0;
  /* 90 */ virtual int GetVariableCount() = 0;
  /* 91 */ virtual bool GetVariableAt(int index, char* nameBuffer, float* value) = 0;
  // Runs one script line directly; returns the command's result.
  /* 92 */ virtual int ExecuteLine(const char* text) = 0;
  /* 93 */ virtual bool CompileScript(Stream* stream) = 0;
  /* 94 */ virtual bool LoadScript(const char* directory, const char* fileName) = 0;
};

// Creates the one Engine on the given platform (which must outlive it); null when
// memory runs out.
EngineInterface* CreateEngine(platform::Platform& platform);
