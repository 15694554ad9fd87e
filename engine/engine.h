#pragma once
// Engine: the one object that owns everything a running game needs (window, renderer,
// sound device, data handler, compiled script, view, cursor and input state, log, clock).
// The shell and every command handler reach it through EngineInterface; the extra API at
// the end of the class is for the program and the tools that host the engine (log sink,
// hooks, read-only views of the state for diagnostics and tests).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/stream.h"
#include "engine/anim_block.h"
#include "engine/clock.h"
#include "engine/engine_interface.h"
#include "engine/engine_log.h"
#include "engine/zone_editor.h"
#include "platform/platform.h"
#include "render/renderer.h"
#include "script/script.h"
#include "sound/sound_system.h"

class Stream;

// One entry of the warp history: a warp that was left and the view it was left with.
// 20 bytes; saved states store this layout.
struct WarpHistoryEntry {
  int32_t warpIndex = -1;  // -1: empty
  float viewYaw = 0, viewPitch = 0;
  float cursorYaw = 0, cursorPitch = 0;
};
static_assert(sizeof(WarpHistoryEntry) == 20);

// The hit state of one warp sprite channel against the cursor.
struct SpriteZoneState {
  int hitState = 0;  // 0 no change, 1 entered, 2 left (this iteration)
  int hit = 0;
  int previousHit = 0;
};

class Engine final : public EngineInterface, public platform::WindowProcedure {
 public:
  static constexpr int ScreenWidth = 640, ScreenHeight = 480;
  static constexpr int KeyCount = 256;
  static constexpr int KeyHistoryLength = 8;
  static constexpr int JumpKeyCount = 164;
  static constexpr int SoundChannelCount = sound::ChannelCount;  // channel 0 the music
  static constexpr int CursorSlotCount = 64;
  static constexpr int SpriteCount = 256;
  static constexpr int LensElementCount = 16;
  static constexpr int WarpHistoryLength = 10;
  static constexpr int SpriteZoneCount = 127;  // warp sprite channels tested as zones
  static constexpr int RightButtonKey = 7;     // key code held while the right button alone is
  // The two key sequences, typed in this order (F12 then the letters of a short word); the
  // keyboard step matches the last four key presses against them at every level. Their
  // letters are none of the developer keys, so typing them changes nothing else.
  // F12 B U G steps the developer level 0 -> 1 -> 2 -> 0; F12 T X T toggles the hidden text.
  static constexpr std::array<uint8_t, 4> DeveloperKeySequence = {platform::vk::F12, 'B', 'U', 'G'};
  static constexpr std::array<uint8_t, 4> HiddenTextKeySequence = {platform::vk::F12, 'T', 'X',
                                                                   'T'};

  explicit Engine(platform::Platform& platform);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool Initialise(InstanceHandle instance, bool windowed, int rendererMode) override;
  void Shutdown() override;
  void SetDataHandler(DataHandler* handler) override;
  DataHandler* GetDataHandler() override { return dataHandler_; }
  void SetGameCommandTable(const GameCommand* table) override {
    script_.setGameCommandTable(table);
  }
  void SetFrameCallback(FrameCallback callback) override { frameCallback_ = callback; }
  void SetOverlayCallback(OverlayCallback callback) override { overlayCallback_ = callback; }
  uint32_t GetTicks() override { return clock_.ticks(); }
  float TicksToSeconds(uint32_t ticks) override { return clock_.toSeconds(ticks); }
  WindowHandle GetWindowHandle() override { return window_.get(); }
  void SetJumpKey(int keyCode, const char* warpName) override;
  int GetKeyStates(uint8_t* buffer) override;
  bool IsKeyDown(int keyCode) override;
  int ClearKey(int keyCode) override;
  void SetCursorSpeed(uint8_t speed) override { cursorSpeed_ = speed; }
  void SetMouseButtonMask(uint16_t mask) override { buttonMask_ = mask; }
  void GetMouseState(int16_t* x, int16_t* y, int* buttons) override;
  void ClearMouseButtons() override { mouseButtons_ = 0; }
  void SetCursorMode(int mode) override;
  void SetFilterMode(int mode) override { filterMode_ = mode; }
  void SetFilterKey(int keyCode) override { filterKey_ = keyCode; }
  void SetEffectsMode(int mode) override;
  void SetUnderwaterEffect(float speed) override;
  void StartFade(int direction, float duration) override;
  void SetOverlayImage(int halfWidth, int halfHeight, const char* spriteName,
                       uint16_t borderColour) override;
  void EnableOverlayImage(int on) override;
  void SetViewClip(float yawSpan, float pitchSpan) override;
  void GetView(float* yaw, float* pitch, float* fov) override;
  void SetViewYaw(float yaw) override { SetView(yaw, viewPitch_, viewFov_); }
  void SetViewPitch(float pitch) override { SetView(viewYaw_, pitch, viewFov_); }
  void SetView(float yaw, float pitch, float fov) override;
  void SetViewDirection(float yaw, float pitch) override { SetView(yaw, pitch, viewFov_); }
  void SetViewFov(float fov) override { viewFov_ = fov; }
  void InterpolateView(float yaw, float pitch, float fov, float duration) override;
  int LoadCursorImage(int slot, const char* fileName) override;
  void CloseCursorImage(int slot) override;
  void SelectCursor(int which, int slot) override;
  void SetCursorHotSpot(int slot, int x, int y) override;
  bool LoadSprite(const char* spriteName, const char* fileName, int frame, int x, int y) override;
  bool LoadSpriteFromBuffer(const char* spriteName, const void* pixels, int width, int height,
                            int bits, int frame, int x, int y) override;
  void UnloadSprite(const char* spriteName) override;
  void ClearScreenSprites() override;
  bool ShowScreenSprite(int channel, const char* spriteName, float x, float y, int firstFrame,
                        int lastFrame, int loop, float rate) override;
  void ClearWarpSprites() override;
  bool ShowWarpSprite(int channel, const char* spriteName, float yaw, float pitch, int firstFrame,
                      int lastFrame, int loop, float rate) override;
  void ClearCursorSprite() override;
  bool ShowCursorSprite(const char* spriteName, float x, float y, int firstFrame, int lastFrame,
                        int loop, float rate) override;
  void SetScreenSpriteMode(int channel, int blendMode) override;
  void SetWarpSpriteMode(int channel, int blendMode) override;
  void SetCursorSpriteMode(int blendMode) override;
  void SetSpritesClickMode(int flag) override { spritesClickMode_ = flag != 0; }
  void DisableLensFlare() override { lensFlareOn_ = false; }
  void EnableLensFlare(float yaw, float pitch) override;
  bool SetLensElement(int index, const char* spriteName, float position) override;
  void SetMasterVolume(float volume) override;
  void Set3DSoundDepth(float depth) override;
  void PlaySound(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                 float pitch) override;
  void StopSound(const char* name) override;
  void StopAllSounds() override;
  void PlayMusic(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                 float pitch) override;
  void StopMusic() override;
  void SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch) override;
  bool PlayMovie(const char* fileName, int soundTrack, int loopCount) override;
  void PlayAnimBlock(const char* name, const char* secondName, float value, float rate) override;
  void StopAnimBlock(const char* name, int flag) override;
  void Log(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  bool RunScript(const char* startWarpName) override;
  bool RunFromFirstWarp() override;
  bool LoadAndRunScript(const char* directory, const char* fileName) override;
  void EndScript() override { running_ = false; }
  bool EvaluateToken(const char* text, float* value) override;
  bool GetVariable(const char* name, float* value) override;
  bool SetVariable(const char* name, float value) override;
  void GotoWarp(const char* warpName) override;
  void GoBack() override;
  void PushWarpHistory() override;
  void PopWarpHistory() override;
  void SetZonesClickMode(int flag) override { zonesClickMode_ = flag != 0; }
  int FireZoneEvent(int zoneIndex, int event) override;
  int SaveState(void* buffer) override;
  bool CheckState(const void* buffer, int size) override;
  void RestoreState(const void* buffer, int size) override;
  void UpdateFrame() override;
  bool Step() override;
  int GetScreenWidth() override { return width_; }
  int GetScreenHeight() override { return height_; }
  int ReadScreen(void* buffer, int pitch) override;
  void CaptureScreenRgb(void* buffer, int pitch) override;
  bool SaveImageFile(const char* fileName, const void* pixels, int width, int height, int pitch,
                     int bits) override;
  int GetVariableCount() override;
  bool GetVariableAt(int index, char* nameBuffer, float* value) override;
  int ExecuteLine(const char* text) override;
  bool CompileScript(Stream* stream) override;
  bool LoadScript(const char* directory, const char* fileName) override;

  // The window procedure of the engine's window.
  void handleMessage(platform::Window& window, const platform::Message& message) override;

  // ---- Extra API for the hosting program and tools (not part of EngineInterface) ----
  // Receives every log message, untruncated, as it is logged.
  using LogSink = std::function<void(const std::string& message)>;
  void setLogSink(LogSink sink) { logSink_ = std::move(sink); }
  // Runs just before a script is unloaded (the variables are still there).
  using EngineHook = std::function<void(Engine& engine)>;
  void setScriptUnloadHook(EngineHook hook) { scriptUnloadHook_ = std::move(hook); }
  // Runs after every presented frame.
  void setPresentHook(EngineHook hook) { presentHook_ = std::move(hook); }
  // Lets a release whose press no frame had seen yet take effect: presses are latched until
  // one frame's passes have seen them down. The message pump calls it before it takes new
  // messages; tests call it between the messages of two frames.
  void releaseSeenInput();

  // The error that ended the last script at developer level 0, or a script that could not
  // be loaded there (the level then does not run): the message as logged, the script's
  // path, and the line of its file the message is about (0 when none applies). An empty
  // message when no error ended it.
  struct ScriptError {
    std::string message;
    std::string scriptPath;
    int fileLine = 0;
  };
  const ScriptError& scriptError() const { return scriptError_; }
  // Frames presented since the engine was created.
  uint64_t presentedFrames() const { return presentedFrames_; }

  const EngineLog& log() const { return log_; }
  const ClockScale& clockScale() const { return clock_.scale(); }
  int developerLevel() const { return developerLevel_; }
  void setDeveloperLevel(int level) { developerLevel_ = level; }
  int overlayMode() const { return overlayMode_; }
  bool isRunning() const { return running_; }
  bool isFullScreen() const { return fullScreen_; }
  // The player's own choice of full screen or a window, given before Initialise: the window
  // then opens that way at once, instead of as the windowed flag would have it.
  void setDisplayChoice(std::optional<bool> fullScreen) { fullScreenChoice_ = fullScreen; }
  // The renderer in use: 1 OpenGL, 0 software (also when OpenGL was asked for and could not
  // start: openGlFallback() then says why).
  int rendererMode() const { return rendererMode_; }
  const std::string& openGlFallback() const { return openGlFallback_; }
  bool scriptLoaded() const { return scriptLoaded_; }
  int currentWarp() const { return currentWarp_; }
  // The compiled script (variables, warps, zones).
  const script::Script& compiledScript() const { return script_; }
  Renderer* renderer() { return renderer_.get(); }
  // Input state as the window procedure leaves it.
  uint32_t keyState(int code) const { return keyStates_[static_cast<size_t>(code & 0xff)]; }
  const std::array<uint8_t, KeyHistoryLength>& keyHistory() const { return keyHistory_; }
  int mouseButtons() const { return mouseButtons_; }
  int16_t mouseMoveX() const { return mouseMoveX_; }
  int16_t mouseMoveY() const { return mouseMoveY_; }
  bool viewControl() const { return viewControl_; }
  bool systemCursorShown() const { return systemCursorShown_; }
  int cursorMode() const { return cursorMode_; }
  int cursorDisplayMode() const { return cursorDisplayMode_; }
  uint8_t cursorSpeed() const { return cursorSpeed_; }
  uint16_t mouseButtonMask() const { return buttonMask_; }
  float soundDepth() const { return sound_.soundDepth(); }
  float masterVolume() const { return sound_.masterVolume(); }
  // The sound channels and the device; the movie player streams through its buffer operations.
  sound::SoundSystem& soundSystem() { return sound_; }
  float soundTimeMs() const { return soundTimeMs_; }  // the last frame's sound step
  float frameTimeMs() const { return frameTimeMs_; }
  // Sprites and cursors.
  const Image* spriteImage(const char* spriteName) const;  // null when no sprite has the name
  const std::string& spriteNameAt(int entry) const {
    return spriteNames_[static_cast<size_t>(entry)];
  }
  int spriteCount() const { return spriteCount_; }
  const Image* cursorImage(int slot) const { return cursors_[static_cast<size_t>(slot)].get(); }
  int shownCursor() const { return shownCursor_; }  // the slot chosen in the last frame
  float spriteTimeMs() const { return spriteTimeMs_; }
  // Warps, view and zones.
  const std::array<WarpHistoryEntry, WarpHistoryLength>& warpHistory() const {
    return warpHistory_;
  }
  void getViewClip(float* yawSpan, float* pitchSpan) const {
    *yawSpan = yawClip_;
    *pitchSpan = pitchClip_;
  }
  void getCursorDirection(float* yaw, float* pitch) const {
    *yaw = cursorYaw_;
    *pitch = cursorPitch_;
  }
  void getNormalisedCursor(float* x, float* y) const {
    *x = cursorX_;
    *y = cursorY_;
  }
  void getCursorMotion(float* yaw, float* pitch) const {
    *yaw = cursorMotionYaw_;
    *pitch = cursorMotionPitch_;
  }
  void getViewMotion(float* yaw, float* pitch) const {
    *yaw = viewMotionYaw_;
    *pitch = viewMotionPitch_;
  }
  bool overZone() const { return overZone_; }
  int filterMode() const { return filterMode_; }
  int hiddenText() const { return hiddenText_; }
  // The diagnostics overlay and the zone editor.
  int infoDisplay() const { return infoDisplay_; }
  bool zoneEditorOn() const { return zoneEditor_ != 0; }
  int variableListPosition() const { return variableListPosition_; }
  const ZoneEditorState& zoneEditorState() const { return zoneEditorState_; }
  const std::array<SpriteZoneState, SpriteZoneCount>& spriteZoneStates() const {
    return spriteZoneStates_;
  }
  // The current warp's animation blocks, in file order, and their names.
  const std::vector<AnimBlock>& animBlocks() const { return animBlocks_; }
  const std::vector<media::AnimBlockName>& animBlockNames() const { return animNames_; }
  // Whether the shape's angular rectangle holds the direction (bounds inclusive; a shape
  // wider than half a turn is the rest of the circle, across north).
  static bool hitTest(const script::ZoneShape& shape, float yaw, float pitch);

 private:
  // Window (creation, destruction, cursor visibility).
  bool createWindow();
  void destroyWindow();
  void showSystemCursor();
  void hideSystemCursor();
  void centreSystemCursor();
  void applyCursorDisplayMode(int mode);
  void pushKeyHistory(int code);
  void pressKey(int code);
  void releaseKey(int code);
  void recordButtonFlags(unsigned flags);
  void recordPointerMove(int x, int y);

  // Lifecycle.
  std::unique_ptr<Renderer> createRenderer(int mode);
  // Prepares the renderer, sizes it and opens its display on the window.
  bool openRenderer();
  // Replaces an OpenGL renderer whose display could not open by the software one.
  bool fallBackToSoftware();

  // Main loop pieces.
  bool pumpMessages();
  void noteScriptError(const std::string& message);
  void inputStep();
  void cursorStep();
  void keyboardStep();
  void detectViewChange();
  void clearMotion();
  void renderWarp();
  void soundStep();
  void unloadScript();
  void clearJumpKeys();

  // Data: opens a game file by name (packages first, then loose files); null when none.
  std::unique_ptr<Stream> openByName(const char* name);

  // Warps, zones, sprites and diagnostics.
  std::unique_ptr<Stream> loadWarpImage(int warpIndex);
  int enterWarp();
  void clampView();
  void loadZoneShapes(int warpIndex);
  void zonePass(float yaw, float pitch);
  void spriteZonePass(float yaw, float pitch);
  void projectCursor();
  void scrollBoundView();
  void followCursor(float dx, float dy);
  void developerKeys();
  void checkKeySequences();
  void runJumpKeys();
  bool hasCurrentWarp() const;
  bool currentWarpHasScene() const;
  bool currentWarpIsFlat() const;
  void runZonePasses();
  void composeSprites();
  void drawZoneEditor();
  void drawOverlay(bool opaqueText);
  void drawEditorPage(bool opaqueText);
  void drawEnginePage(bool opaqueText);
  void overlayKeys();
  void zoneEditorKeys();
  // The zone editor (the current warp's shapes; shapesOf is null for no warp).
  std::vector<script::ZoneShape>* shapesOf(int warpIndex);
  void enterZoneEditor();
  void takeZoneBackup();
  void leaveZoneEditor();
  void saveZoneFile();
  void clearZoneShapes();
  void removeShapeUnderCursor(bool last);
  void dragZoneShape(float yaw, float pitch);
  void freeWarpResources();
  void freeImages();
  int findSprite(const char* spriteName) const;  // -1 when no sprite has the name

  // Animation blocks (anim_blocks.cpp).
  void loadAnimationList();                   // the current warp file's blocks, none playing
  int findAnimBlock(const char* name) const;  // -1 when the warp has no block of that name
  // Decodes the block's next frame into the scene buffer; false when the block has ended.
  bool showNextAnimFrame(AnimBlock& block);
  void endAnimBlock(AnimBlock& block);  // stops it and sets its variable
  // Shows the next frame of every playing block whose interval has passed.
  void UpdateAnimBlocks();

  // Sprites, cursors and lens flare.
  using FrameLoader = std::function<bool(Image* image, int frame)>;
  using FailureLog = std::function<void(bool frameOnly)>;
  std::unique_ptr<Stream> openPicture(const char* fileName);  // null when it does not open
  // Logs what is wrong with a picture file that opened but did not load, when the file says.
  void logPictureFault(const char* fileName, Stream* stream);
  int chooseSpriteEntry(const char* spriteName);  // the entry to load into, or -1 (logged)
  bool storeSprite(int entry, const char* spriteName, int frame, int anchorX, int anchorY,
                   const FrameLoader& load, const FailureLog& logFailure);
  const Image* cursorPicture(int slot) const;  // null for an empty slot or one out of range
  const Image* chooseCursorPicture();
  void placeCursor(const Image* picture);
  void layOutLensFlare();
  void setScreenLayerImage(int index, const Image* image);
  void setWarpLayerImage(int index, const Image* image);
  void setCursorLayerImage(const Image* image);
  void forgetImage(const Image* image);  // clears every layer and reference that shows it
  void releaseImage(std::unique_ptr<Image>& image);

  platform::Platform& platform_;
  EngineClock clock_;
  EngineLog log_;

  // Platform.
  InstanceHandle instance_ = nullptr;
  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<Renderer> renderer_;
  int rendererMode_ = 0;
  std::string openGlFallback_;  // why the OpenGL renderer gave way to the software one
  bool fullScreen_ = false;
  std::optional<bool> fullScreenChoice_;
  bool windowCreated_ = false, rendererCreated_ = false, soundInitialised_ = false;
  bool scriptLoaded_ = false;
  DataHandler* dataHandler_ = nullptr;  // counted reference

  // Modes.
  int developerLevel_ = 0;
  int overlayMode_ = 0;
  int zoneEditor_ = 0;
  int infoDisplay_ = 0;  // the overlay's page: 0 the editor page, 1 the engine page
  int hiddenText_ = 0;
  int variableListPosition_ = 0;
  ZoneEditorState zoneEditorState_;
  bool running_ = false;

  // Screen and view.
  int width_ = ScreenWidth, height_ = ScreenHeight;
  float viewYaw_ = 0, viewPitch_ = 0, viewFov_ = 0;
  float yawClip_, pitchClip_;
  float previousYaw_ = 0, previousPitch_ = 0, previousFov_ = 0;
  float lastViewChange_ = 0;

  // Cursor and mouse.
  float cursorX_ = 0, cursorY_ = 0;        // normalised, -1..1
  float cursorYaw_ = 0, cursorPitch_ = 0;  // direction used by hit tests
  float viewMotionYaw_ = 0, viewMotionPitch_ = 0;
  float cursorMotionYaw_ = 0, cursorMotionPitch_ = 0;
  int16_t mouseMoveX_ = 0, mouseMoveY_ = 0;
  int mouseButtons_ = 0;
  uint16_t buttonMask_ = 3;
  uint8_t cursorSpeed_ = 128;
  int cursorMode_ = 0;
  int cursorDisplayMode_ = 0;
  bool viewControl_ = false;
  bool systemCursorShown_ = true;
  int lastPointerX_ = 0, lastPointerY_ = 0;
  unsigned lastButtonFlags_ = 0;
  int latchedButtons_ = 0;  // buttons pressed since the last pump

  // Keyboard.
  std::array<uint32_t, KeyCount> keyStates_{};
  // Per key: 0, KeyPressUnseen (pressed since the last pump) or KeyReleaseWaiting (also
  // released since: the state goes to 0 at the next pump).
  static constexpr uint8_t KeyPressUnseen = 1, KeyReleaseWaiting = 2;
  std::array<uint8_t, KeyCount> keyLatches_{};
  std::array<uint8_t, KeyHistoryLength> keyHistory_{};

  // Display options.
  int filterMode_ = 1;
  int filterKey_ = 120;

  // Sound: the device, the 128 channels, master volume and 3D depth.
  sound::SoundSystem sound_;

  // Timing.
  float frameTimeMs_ = 0, frameRate_ = 0, renderTimeMs_ = 0, soundTimeMs_ = 0;
  bool framePresented_ = false;  // set by every frame that reached Present
  uint64_t presentedFrames_ = 0;
  uint32_t compileStart_ = 0;
  float firstWarpTime_ = 0, scriptLoadTime_ = 0, warpLoadTime_ = 0;

  // Script.
  script::Script script_;
  script::CompileTimes compileTimes_;
  int currentWarp_ = -1;
  std::unique_ptr<Stream> warpStream_;           // the current warp's file
  std::vector<media::AnimBlockName> animNames_;  // its animation blocks
  std::vector<AnimBlock> animBlocks_;
  std::string scriptPath_;  // the script loaded last, as a path to its file
  // When an error message that ends the script is kept in scriptError_: while a script
  // loads (kept only when the load fails) and while it runs.
  enum class ErrorWatch { Off, Loading, Running };
  ErrorWatch errorWatch_ = ErrorWatch::Off;
  ScriptError scriptError_;
  std::array<std::optional<std::string>, JumpKeyCount> jumpKeys_;
  FrameCallback frameCallback_ = nullptr;
  OverlayCallback overlayCallback_ = nullptr;

  // Sprites, cursors, lens.
  std::array<std::unique_ptr<Image>, SpriteCount> sprites_;
  std::array<std::string, SpriteCount> spriteNames_;
  int spriteCount_ = 0;
  std::array<std::unique_ptr<Image>, CursorSlotCount> cursors_;
  std::array<int, 2> cursorChoice_{0, 1};
  bool lensFlareOn_ = false;
  float lensYaw_ = 0, lensPitch_;
  struct LensElement {
    const Image* image = nullptr;  // a sprite's picture, not owned
    float position = 0;            // 0 on the light, 1 on the screen centre
  };
  std::array<LensElement, LensElementCount> lensElements_{};
  int shownCursor_ = 0;
  uint32_t lastComposition_ = 0;  // ticks of the last layer composition
  float spriteTimeMs_ = 0;
  // What each layer shows, as the engine set it.
  static constexpr int LayerSlots = 128;
  std::array<const Image*, LayerSlots> screenLayerImages_{}, warpLayerImages_{};
  const Image* cursorLayerImage_ = nullptr;
  struct OverlayPicture {
    int halfWidth = 0, halfHeight = 0;
    const Image* image = nullptr;
    uint16_t borderColour = 0;
  };
  OverlayPicture overlay_;

  // Clicks.
  bool zonesClickMode_ = true, spritesClickMode_ = true;

  // Warps and zones.
  std::array<WarpHistoryEntry, WarpHistoryLength> warpHistory_{};
  std::array<SpriteZoneState, SpriteZoneCount> spriteZoneStates_{};
  bool overZone_ = false;          // the cursor was over a shape or a sprite zone
  bool enteringLinkWarp_ = false;  // a package's link warp is being switched to
  unsigned warpEntries_ = 0;       // counts warp entries: a zone pass stops when it moves

  // Hosting program.
  LogSink logSink_;
  EngineHook scriptUnloadHook_;
  EngineHook presentHook_;
};
