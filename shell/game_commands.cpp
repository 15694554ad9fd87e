// The game commands other than the save slots, the countdown and the pitch limits, and the
// table of all 22.

#include "shell/game_commands.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "data/data_handler.h"
#include "data/stream.h"
#include "platform/platform.h"
#include "shell/game_shell.h"

namespace {

// These limits count characters without the ending NUL; cut() applies them.
constexpr size_t MaxLevelName = 259;
constexpr size_t MaxAmbientName = 63;
constexpr size_t MaxTimerTarget = 259;
constexpr int GotoRefLength = 7;

// The countdown's pictures: "Timer_00" (whole time left) to "Timer_10" (expired).
constexpr int TimerSteps = 10;
constexpr int TimerChannel = 20;
constexpr int TimerX = 490, TimerY = 57;
constexpr float TimerRate = 25.0f;
constexpr const char* ShowTimer = "_SHOW";

// Pi / 180.
constexpr float DegreesToRadians = 0.01745329f;
// Delayed sounds take their volume in percent, as PLAY_SOUND does.
constexpr float PercentToFraction = 0.01f;

// Milliseconds of a time in seconds, truncated; negative times (and NaN) are 0.
uint32_t millisecondsOf(double seconds) {
  const double milliseconds = seconds * 1000.0;
  // Written as a negated test because a comparison with NaN is false, so NaN takes this exit too.
  if (!(milliseconds > 0)) return 0;
  // Must precede the conversion, which is undefined for a double too large for uint32_t: 5000000
  // seconds would be 5000000000 ms and are held at 4294967295.
  if (milliseconds >= double(UINT32_MAX)) return UINT32_MAX;
  return uint32_t(milliseconds);
}

std::string cut(const char* text, size_t length) {
  std::string value(text);
  if (value.size() > length) value.resize(length);
  return value;
}

// Writes the step as two digits: 3 gives Timer_03, 10 gives Timer_10. Loading, showing and
// unloading all take their names from here, so they stay in agreement.
std::string timerSprite(int step) {
  char name[16];
  std::snprintf(name, sizeof name, "Timer_%d%d", (step / 10) % 10, step % 10);
  return name;
}

// Uses the one channel that stopCountdown clears; a picture shown on another channel would stay
// behind.
void showTimerPicture(EngineInterface& engine, int step) {
  engine.ShowScreenSprite(TimerChannel, timerSprite(step).c_str(), TimerX, TimerY, 0, 0, -1,
                          TimerRate);
}

// Covers the same steps, 0 to 10 inclusive, as the loading loop in commandStartTimer; the two
// ranges must change together.
void unloadTimerSprites(EngineInterface& engine) {
  for (int step = 0; step <= TimerSteps; ++step) engine.UnloadSprite(timerSprite(step).c_str());
}

// ---- Levels -----------------------------------------------------------------------------

int commandGotoLevel(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  // Without a name the script still ends, so the same level starts again.
  if (argc > 1) state->currentLevelName = cut(argv[1], MaxLevelName);
  engine->EndScript();
  return 1;
}

// The return level is copied, not moved, so returnLevelName still holds it for a later
// CONTINUE_GAME.
int commandContinueGame(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  state->currentLevelName = state->returnLevelName;
  engine->EndScript();
  return 1;
}

// Both the level name and the running flag are set before the script is ended, so the state
// already says that the game is over when EndScript is called.
int commandExitGame(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  state->currentLevelName.clear();
  state->running = false;
  engine->EndScript();
  return 1;
}

// A reference such as X123456 names the warp L0P12R34W56.vr; one that starts with S names
// the S form, L0P12R34S56.vr.
int commandGotoRef(EngineInterface* engine, int, int argc, char** argv) {
  if (!attachedShellState(engine) || argc < 2) return 0;
  const std::string reference = argv[1];
  if (reference.size() != GotoRefLength) return 0;
  // Skips the letter. At most six characters are left, so the number has at most six digits and
  // the leading one of the seven below is 0.
  const int n = leadingInt(reference.c_str() + 1);
  int digit[7];
  // Peels off digits from the highest place: X123456 gives 0 1 2 3 4 5 6, hence L0P12R34W56.vr.
  // The power drops to 0 only after the seventh digit, when it is no longer divided by.
  int power = 1000000;
  for (int& d : digit) {
    d = (n / power) % 10;
    power /= 10;
  }
  const char form = (reference[0] == 'S' || reference[0] == 's') ? 'S' : 'W';
  char name[64];
  std::snprintf(name, sizeof name, "L%dP%d%dR%d%d%c%d%d.vr", digit[0], digit[1], digit[2], digit[3],
                digit[4], form, digit[5], digit[6]);
  engine->GotoWarp(name);
  // Returns 0, so unlike GOTO_WARP the rest of the block still runs.
  return 0;
}

// ---- The countdown ----------------------------------------------------------------------

int commandStartTimer(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 3) return 0;
  // Saving is marked as off while the countdown runs; stopCountdown sets the variable back to 1.
  engine->SetVariable("can_save", 0.0f);
  state->timerActive = true;
  state->timerStart = systemMilliseconds(*state);
  // Whole seconds only, as leadingInt stops at the point: 90 gives 90000 ms, 1.5 gives 1000 ms. A
  // negative time becomes 0 and expires as soon as the tick count moves on.
  state->timerDuration = millisecondsOf(leadingInt(argv[1]));
  state->timerTarget = cut(argv[2], MaxTimerTarget);
  // All the pictures are loaded even for a hidden countdown, and stopCountdown unloads them in
  // either case.
  for (int step = 0; step <= TimerSteps; ++step) {
    const std::string sprite = timerSprite(step);
    engine->LoadSprite(sprite.c_str(), (sprite + ".cur").c_str(), -1, -1, -1);
  }
  // The count is tested first, since argv[3] exists only from four entries on. A third argument
  // other than exactly _SHOW hides the picture.
  state->timerShown = argc < 4 || std::string(argv[3]) == ShowTimer;
  if (state->timerShown) showTimerPicture(*engine, 0);
  return 0;
}

// Does not ask whether a countdown is running: "can_save" becomes 1 either way.
int commandStopTimer(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  stopCountdown(*engine, *state);
  return 0;
}

// ---- Sounds -----------------------------------------------------------------------------

void queueSound(ShellState& state, char** argv, bool is3D) {
  // The callers check argc beforehand: entries up to argv[4] are read for both kinds, argv[5] and
  // argv[6] only for a 3D sound.
  DelayedSound sound;
  sound.start = systemMilliseconds(state);
  // Unlike the countdown, a delay may have a fraction: 0.5 gives 500 ms.
  sound.delay = millisecondsOf(leadingFloat(argv[2]));
  sound.name = argv[1];
  sound.is3D = is3D;
  sound.volume = leadingFloat(argv[3]) * PercentToFraction;
  sound.repeat = leadingInt(argv[4]);
  if (is3D) {
    // Stored as given, without conversion, so the script supplies radians here, whereas LIMIT_VIEW
    // takes degrees.
    sound.yaw = leadingFloat(argv[5]);
    sound.pitch = leadingFloat(argv[6]);
  }
  state.pendingSounds.add(std::move(sound));
}

int commandDelaySound(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  // argc includes the command word, so four arguments make it 5.
  if (state && argc > 4) queueSound(*state, argv, false);
  return 0;
}

int commandDelay3DSound(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (state && argc > 6) queueSound(*state, argv, true);
  return 0;
}

int commandStopDelay(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  // Touches only sounds still waiting; one already handed to the engine plays on.
  if (state && argc > 1) state->pendingSounds.removeNamed(argv[1]);
  return 0;
}

int commandStopAllSounds(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  engine->StopAllSounds();
  // Without this, sounds still waiting would start in later frames, after everything was meant to
  // be silent.
  state->pendingSounds.clear();
  return 0;
}

int commandPlayAmbient(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 2) return 0;
  state->ambientSound = cut(argv[1], MaxAmbientName);
  engine->PlaySound(argv[1], AmbientVolume, 0, 0, 0, 0);
  return 0;
}

// ---- The light overlay, the quit page, the view -----------------------------------------

// With the OpenGL renderer the light is the renderer's overlay picture, made from the
// sprite "Light" and drawn over the whole 640 x 480 screen (half sizes 320 x 240, no
// border shows); the software renderer lights every finished frame with the light image.
constexpr const char* LightSprite = "Light";
constexpr int LightHalfWidth = 320, LightHalfHeight = 240;
constexpr uint16_t LightBorderColour = 0;

// A picture that cannot be loaded leaves no light, as a light file that cannot be opened
// does with the software renderer (instead of enabling whatever "Light" held before).
void startOverlayLight(EngineInterface& engine, const char* fileName) {
  if (!engine.LoadSprite(LightSprite, fileName, -1, -1, -1)) {
    engine.EnableOverlayImage(0);
    return;
  }
  engine.SetOverlayImage(LightHalfWidth, LightHalfHeight, LightSprite, LightBorderColour);
  engine.EnableOverlayImage(1);
}

// The software light's picture is found as the engine finds the OpenGL one: in the game's
// packages, else as a loose file.
std::unique_ptr<Stream> openLightPicture(EngineInterface& engine, const char* fileName) {
  DataHandler* packages = engine.GetDataHandler();
  std::unique_ptr<Stream> stream =
      packages ? packages->openStream(fileName) : createFileStream(fileName);
  if (!stream || !stream->open(ModeRead)) return nullptr;
  return stream;
}

int commandStartLight(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 2) return 0;
  if (state->rendererMode == OpenGlRenderer) {
    startOverlayLight(*engine, argv[1]);
  } else if (std::unique_ptr<Stream> picture = openLightPicture(*engine, argv[1])) {
    light::loadLightImage(*picture, state->lightImage);
  } else {
    state->lightImage.clear();
  }
  return 0;
}

// With OpenGL one frame is drawn at once, so that the light is gone from the screen
// before the command's block goes on.
int commandStopLight(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  if (state->rendererMode == OpenGlRenderer) {
    engine->EnableOverlayImage(0);
    engine->UpdateFrame();
  } else {
    state->lightImage.clear();
  }
  return 0;
}

// The address given is not opened: the page is the game's QuitPageAddress setting.
int commandQuitUrl(EngineInterface* engine, int, int argc, char**) {
  ShellState* state = attachedShellState(engine);
  if (state && argc > 1) state->quitPageRequested = true;
  return 0;
}

int commandLimitView(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 3) return 0;
  // Kept in degrees; applyPitchLimits converts and enforces them in each frame, so the view does
  // not move here.
  state->pitchLimitLow = leadingFloat(argv[1]);
  state->pitchLimitHigh = leadingFloat(argv[2]);
  return 0;
}

}  // namespace

// A new command goes before the null entry, which marks the end, and the array size must grow here
// and in the header.
const GameCommand GameCommandTable[23] = {{"GOTO_LEVEL", commandGotoLevel},
                                          {"CONTINUE_GAME", commandContinueGame},
                                          {"EXIT_GAME", commandExitGame},
                                          {"GOTO_REF", commandGotoRef},
                                          {"START_TIMER", commandStartTimer},
                                          {"STOP_TIMER", commandStopTimer},
                                          {"DELAY_SOUND", commandDelaySound},
                                          {"DELAY_3DSOUND", commandDelay3DSound},
                                          {"STOP_DELAY", commandStopDelay},
                                          {"STOP_ALL_SOUNDS", commandStopAllSounds},
                                          {"START_LIGHT", commandStartLight},
                                          {"STOP_LIGHT", commandStopLight},
                                          {"QUIT_URL", commandQuitUrl},
                                          {"LIMIT_VIEW", commandLimitView},
                                          {"SAVE_SLOT", commandSaveSlot},
                                          {"LOAD_SLOT", commandLoadSlot},
                                          {"TEST_SLOT", commandTestSlot},
                                          {"ENTER_LEVEL", commandEnterLevel},
                                          {"STORE_STATE", commandStoreState},
                                          {"RETRIEVE_STATE", commandRetrieveState},
                                          {"PLAY_AMB", commandPlayAmbient},
                                          {"LEAVE_SAVE", commandLeaveSave},
                                          {nullptr, nullptr}};

namespace {

struct Attachment {
  EngineInterface* engine = nullptr;
  ShellState* state = nullptr;
};
// One engine exists at a time, and with it one shell.
Attachment attachment;

}  // namespace

void attachShellState(EngineInterface* engine, ShellState* state) {
  // A null state clears the engine pointer as well, whichever engine was passed.
  attachment = state ? Attachment{engine, state} : Attachment{};
}

ShellState* attachedShellState(EngineInterface* engine) {
  // Callers must test for null before using the state, as any engine but the attached one gets
  // null.
  return engine && engine == attachment.engine ? attachment.state : nullptr;
}

int leadingInt(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  // Matters where long is wider than int: 3000000000 becomes 2147483647 instead of being narrowed
  // to some other value.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

// Accepts whatever strtof does, including inf, nan and hexadecimal forms, which readDecimalNumber
// refuses.
float leadingFloat(const char* text) {
  return std::strtof(text, nullptr);
}

// Without a platform the clock stands at 0, so times started under it never run out.
uint32_t systemMilliseconds(const ShellState& state) {
  return state.platform ? state.platform->tickCount() : 0;
}

void stopCountdown(EngineInterface& engine, ShellState& state) {
  engine.SetVariable("can_save", 1.0f);
  state.timerActive = false;
  // The picture is taken off the screen before its sprites are unloaded. A hidden countdown has
  // nothing to clear.
  if (state.timerShown) engine.ShowScreenSprite(TimerChannel, nullptr, 0, 0, 0, 0, 0, 0);
  unloadTimerSprites(engine);
}

void stepCountdown(EngineInterface& engine, ShellState& state) {
  if (!state.timerActive) return;
  // Unsigned, so the difference stays right when the tick count wraps past zero.
  const uint32_t elapsed = systemMilliseconds(state) - state.timerStart;
  // Strictly greater, so a frame landing exactly on the duration still shows the last picture,
  // Timer_10.
  if (elapsed > state.timerDuration) {
    // Stopping comes before the warp and clears timerActive, so the next frame does not jump
    // again.
    stopCountdown(engine, state);
    state.timerShown = false;
    engine.GotoWarp(state.timerTarget.c_str());
  } else if (state.timerShown) {
    // The picture moves on a tenth of the duration at a time.
    const uint64_t step =
        state.timerDuration ? uint64_t(elapsed) * TimerSteps / state.timerDuration : 0;
    // Elapsed never exceeds the duration here, so the step stays within 0 to 10: with 60000 ms,
    // 30000 gives 5. The product is taken in 64 bits because ten times a long elapsed time can
    // overflow 32.
    showTimerPicture(engine, int(step));
  }
}

void applyPitchLimits(EngineInterface& engine, const ShellState& state) {
  float yaw = 0, pitch = 0, fov = 0;
  engine.GetView(&yaw, &pitch, &fov);
  // The engine's view is in radians, the stored limits in degrees: 45 becomes about 0.785.
  const float low = state.pitchLimitLow * DegreesToRadians;
  const float high = state.pitchLimitHigh * DegreesToRadians;
  float limited = pitch;
  if (pitch < low) {
    limited = low;
  } else if (pitch > high) {
    limited = high;
  }
  // The engine is called only when the pitch was out of range; the yaw goes back unchanged.
  if (limited != pitch) engine.SetViewDirection(yaw, limited);
}

int ShellFrameCallback(EngineInterface* engine) {
  ShellState* state = attachedShellState(engine);
  if (!state) return 0;
  stepSaveKeys(*engine, *state);
  stepCountdown(*engine, *state);
  state->pendingSounds.playDue(*engine, systemMilliseconds(*state));
  // Last, so that it corrects the view as the earlier steps have left it.
  applyPitchLimits(*engine, *state);
  return 0;
}

int LightOverlayCallback(EngineInterface* engine, void* pixels, int pitch, int bits) {
  ShellState* state = attachedShellState(engine);
  // Only 16-bit software frames are lit; at another depth the frame passes through unchanged.
  if (!state || state->rendererMode != SoftwareRenderer || state->lightImage.empty() || !pixels ||
      bits != 16) {
    return 0;
  }
  light::applyLight(state->lightBlend, state->lightImage, static_cast<uint8_t*>(pixels), pitch);
  return 0;
}
