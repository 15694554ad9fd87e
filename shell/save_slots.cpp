// Saved games: the snapshot taken at Escape, the F5 / F6 quick save, the save-slot
// commands that write, test and load save files, and the stored values of STORE_STATE.

#include <cstring>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/save_files.h"
#include "shell/game_commands.h"
#include "shell/game_shell.h"

namespace {

constexpr int EscapeKey = platform::vk::Escape;
constexpr int QuickSaveKey = 116;  // F5
constexpr int QuickLoadKey = 117;  // F6
constexpr int ScreenWidth = 640, ScreenHeight = 480;
constexpr int ScreenPitch = ScreenWidth * 2;
constexpr int ThumbnailStep = 5;  // every fifth pixel of every fifth row

// The engine's state (with the current warp pushed on the history first) as a blob.
std::vector<uint8_t> takeState(EngineInterface& engine) {
  // Pushed before the size is asked for, so both SaveState calls see the same history. The entry
  // is still there on return: takeSnapshot pops it, the quick save leaves it.
  engine.PushWarpHistory();
  // With a null buffer SaveState gives the size in bytes; the second call fills the blob. The
  // engine's state must not change between the two, or the size would no longer fit.
  std::vector<uint8_t> blob(size_t(engine.SaveState(nullptr)));
  engine.SaveState(blob.data());
  return blob;
}

void takeThumbnail(EngineInterface& engine, savefile::Thumbnail& thumbnail) {
  std::vector<uint16_t> screen(size_t(ScreenWidth) * ScreenHeight, 0);
  engine.ReadScreen(screen.data(), ScreenPitch);
  for (int y = 0; y < savefile::ThumbnailHeight; ++y) {
    for (int x = 0; x < savefile::ThumbnailWidth; ++x) {
      // Single pixels are picked, not averaged: thumbnail (3, 2) is screen (15, 10), element 10 x
      // 640 + 15 = 6415. The reads stay inside the screen while a thumbnail is at most 128 wide
      // and 96 high.
      thumbnail[size_t(y) * savefile::ThumbnailWidth + size_t(x)] =
          screen[size_t(y * ThumbnailStep) * ScreenWidth + size_t(x * ThumbnailStep)];
    }
  }
}

void takeSnapshot(EngineInterface& engine, ShellState& state) {
  takeThumbnail(engine, state.thumbnail);
  state.snapshot = takeState(engine);
  // Undoes the push made in takeState for the running game. The blob keeps the extra entry, which
  // the GoBack after a restore relies on.
  engine.PopWarpHistory();
}

// A quick save must be held: it is dereferenced here and the caller does the check. It is only
// read, so the same save can be loaded repeatedly.
void quickLoad(EngineInterface& engine, ShellState& state) {
  state.pendingSounds.clear();
  // The countdown's picture and sprites go with it, as STOP_TIMER takes them.
  if (state.timerActive) stopCountdown(engine, state);
  engine.StopAllSounds();
  const std::vector<uint8_t>& blob = *state.quickSave;
  engine.RestoreState(blob.data(), int(blob.size()));
  // The blob's newest history entry is the warp that was current at F5, so going back after the
  // restore leads there.
  engine.GoBack();
}

std::string slotPath(const ShellState& state, int slot) {
  const std::string& folder =
      state.savesDirectory.empty() ? state.startDirectory : state.savesDirectory;
  return folder + "/" + savefile::slotFileName(slot);
}

// The whole file, or none when it does not open.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path) {
  const platform::FileHandle file = platform::openFile(path, platform::FileRead);
  if (file == platform::InvalidFile) return std::nullopt;
  std::vector<uint8_t> bytes(platform::fileLength(file));
  // A short read trims the vector to the bytes obtained. An empty file gives an empty vector,
  // which callers treat as a file that opened.
  bytes.resize(platform::readFile(file, bytes.data(), uint32_t(bytes.size())));
  platform::closeFile(file);
  return bytes;
}

bool writeSaveFile(EngineInterface& engine, const std::string& path,
                   const std::vector<uint8_t>& bytes) {
  std::string error;
  const bool written = platform::replaceFile(
      path,
      [&](platform::FileHandle file, std::string& why) {
        if (platform::writeFile(file, bytes.data(), uint32_t(bytes.size())) == bytes.size()) {
          return true;
        }
        why = path + ": the disk is full or the file cannot be written";
        return false;
      },
      error);
  if (!written) engine.Log("Game not saved: %s", error.c_str());
  return written;
}

void showThumbnail(EngineInterface& engine, const char* sprite,
                   const savefile::Thumbnail& thumbnail) {
  engine.LoadSpriteFromBuffer(sprite, thumbnail.data(), savefile::ThumbnailWidth,
                              savefile::ThumbnailHeight, 16, 0, 0, 0);
}

}  // namespace

// The quick save comes before the quick load, so with both keys down in one step the load returns
// to the state just saved. Both keys are cleared even when nothing was done.
void stepSaveKeys(EngineInterface& engine, ShellState& state) {
  if (engine.IsKeyDown(EscapeKey)) {
    if (state.timerActive) {
      // No saving during a countdown: the script does not see the key either.
      engine.ClearKey(EscapeKey);
    } else if (!state.snapshot) {
      // The key stays down: the script opens its menu with it.
      takeSnapshot(engine, state);
    }
  }
  if (engine.IsKeyDown(QuickSaveKey)) {
    if (!state.timerActive) {
      // No pop follows: the live history keeps the entry of the current warp.
      state.quickSave = takeState(engine);
    }
    engine.ClearKey(QuickSaveKey);
  }
  if (engine.IsKeyDown(QuickLoadKey)) {
    // Allowed during a countdown, unlike the quick save, because quickLoad stops the timer itself.
    if (state.quickSave) quickLoad(engine, state);
    engine.ClearKey(QuickLoadKey);
  }
}

// Writes what was captured at Escape, not the present state, in which the script's menu may be
// open. argv[1] is the slot, argv[2] the sprite that then shows the picture.
int commandSaveSlot(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 3 || !state->snapshot) return 0;
  savefile::SaveFile save;
  // In command-line mode no level is current: the start directory stands for it.
  save.levelName =
      state->currentLevelName.empty() ? state->startDirectory : state->currentLevelName;
  save.ambientSound = state->ambientSound;
  save.blob = *state->snapshot;
  save.thumbnail = state->thumbnail;
  writeSaveFile(*engine, slotPath(*state, leadingInt(argv[1])), savefile::encodeSaveFile(save));
  showThumbnail(*engine, argv[2], state->thumbnail);
  state->snapshot.reset();
  return 0;
}

int commandLoadSlot(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 2) return 0;
  float value = 0;
  // The engine evaluates this token, where the other slot commands use leadingInt: a result of 2.9
  // gives slot 2, a token that fails gives slot 0.
  if (!engine->EvaluateToken(argv[1], &value)) value = 0;
  const int slot = int(value);
  engine->EndScript();
  // From here on the script has been ended and the held snapshot is gone, even when the file then
  // cannot be read.
  state->snapshot.reset();
  const std::string path = slotPath(*state, slot);
  const std::optional<std::vector<uint8_t>> bytes = readWholeFile(path);
  if (!bytes) return 0;
  savefile::SaveFile save;
  std::string reason;
  if (savefile::readSaveFile(*bytes, save, reason) == savefile::ReadResult::NotASave) {
    // Without its level name a save cannot say where to go: the level starts again.
    engine->Log("Save file %s not loaded: %s", path.c_str(), reason.c_str());
    return 0;
  }
  state->currentLevelName = save.levelName;
  state->ambientSound = save.ambientSound;
  state->snapshot = std::move(save.blob);
  // The engine's state is not touched yet: the blob waits in the snapshot until commandEnterLevel
  // finds this flag and restores it.
  state->restorePending = true;
  return 1;
}

int commandTestSlot(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 4) return 0;
  const std::optional<std::vector<uint8_t>> bytes =
      readWholeFile(slotPath(*state, leadingInt(argv[1])));
  if (!bytes) {
    engine->SetVariable(argv[3], 0.0f);
    return 0;
  }
  savefile::SaveFile save;
  std::string reason;
  // The result is not looked at: the variable tells whether the file opened, and the picture is
  // whatever readSaveFile put in save.
  savefile::readSaveFile(*bytes, save, reason);
  showThumbnail(*engine, argv[2], save.thumbnail);
  engine->SetVariable(argv[3], 1.0f);
  return 0;
}

int commandEnterLevel(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  // An Escape snapshot does not by itself start a restore: takeSnapshot leaves the flag alone, and
  // commandLoadSlot raises it.
  if (!state || !state->snapshot || !state->restorePending) return 0;
  state->restorePending = false;
  engine->RestoreState(state->snapshot->data(), int(state->snapshot->size()));
  state->snapshot.reset();
  engine->PlaySound(state->ambientSound.c_str(), AmbientVolume, 0, 0, 0, 0);
  engine->GoBack();
  return 1;
}

// Without this, a snapshot left from a closed menu would stay, and a later Escape would keep it
// instead of capturing the game anew.
int commandLeaveSave(EngineInterface* engine, int, int, char**) {
  ShellState* state = attachedShellState(engine);
  if (state) state->snapshot.reset();
  return 0;
}

int commandStoreState(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 3) return 0;
  const int index = leadingInt(argv[1]);
  if (index < 0 || index >= int(state->stateArray.size())) return 0;
  float value = 0;
  if (engine->EvaluateToken(argv[2], &value)) {
    // The float's bytes are copied, not its value converted, so 1.5 keeps its fraction and
    // commandRetrieveState reads the same 1.5 back. A token that does not evaluate leaves the
    // element as it was.
    std::memcpy(&state->stateArray[size_t(index)], &value, sizeof value);
  }
  return 0;
}

int commandRetrieveState(EngineInterface* engine, int, int argc, char** argv) {
  ShellState* state = attachedShellState(engine);
  if (!state || argc < 3) return 0;
  const int index = leadingInt(argv[1]);
  if (index < 0 || index >= int(state->stateArray.size())) return 0;
  float value = 0;
  std::memcpy(&value, &state->stateArray[size_t(index)], sizeof value);
  engine->SetVariable(argv[2], value);
  return 0;
}

std::string chooseSavesDirectory(const std::string& startDirectory) {
  if (platform::canCreateFilesIn(startDirectory)) return startDirectory;
  const std::string dataHome = platform::userDataDirectory();
  if (dataHome.empty()) return startDirectory;
  // "/opt/games/demo/" loses its last slash, then everything before "demo", which becomes the
  // folder name under the user's data. A start directory of "/" leaves nothing and becomes "game".
  std::string game = startDirectory;
  while (game.size() > 1 && game.back() == '/') game.pop_back();
  const size_t slash = game.find_last_of('/');
  if (slash != std::string::npos) game = game.substr(slash + 1);
  if (game.empty()) game = "game";
  const std::string folder = dataHome + "/panoplay/" + game;
  platform::createDirectories(folder);
  return folder;
}
