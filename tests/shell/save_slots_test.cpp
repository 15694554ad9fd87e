// Saved games: the state blob of the engine, save files and the save-slot commands, the
// Escape snapshot and the quick save, on the real engine (headless platform).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/little_endian.h"
#include "data/scrambler.h"
#include "engine/state_blob.h"
#include "shell/game_commands.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "tests/engine/sprite_fixture.h"

namespace {

// Joins the shell to the engine of the sprite fixture: a ShellState with its own saves directory,
// the game command table and the frame callback. Tests run script lines or send key messages, then
// look at the state, the engine and the files written.
class SaveTest : public spritetest::SpriteLevelTest {
 protected:
  void SetUp() override {
    // The base goes first, because platform_ and engine_ are used right after it.
    SpriteLevelTest::SetUp();
    state_.platform = platform_.get();
    state_.rendererMode = SoftwareRenderer;
    state_.currentLevelName = "house";
    state_.savesDirectory = tree_.path("saves");
    std::filesystem::create_directories(state_.savesDirectory);
    attachShellState(engine_.get(), &state_);
    engine_->SetGameCommandTable(GameCommandTable);
    engine_->SetFrameCallback(ShellFrameCallback);
  }
  // Detaches state_, which is a member of the fixture and dies with it.
  void TearDown() override { attachShellState(nullptr, nullptr); }

  // A script of three variables and two warps, loaded and entered at first.vr.
  void startLevel() {
    // Written before the script that names it is loaded. Warps are numbered in script order, so
    // first.vr is 0 and second.vr is 1. Calling this again in a test loads the script afresh, with
    // apples back at 3.
    tree_.write("level/second.vr", testfiles::flatWarpFile());
    ASSERT_TRUE(
        loadScript("[VAR] : apples = 3\n[VAR] : pears = 0\n[VAR] : can_save = 1\n"
                   "[WARP] : first.vr , first.zon\n[WARP] : second.vr , first.zon\n"));
    engine_->GotoWarp("first.vr");
  }
  float variable(const char* name) {
    // No test expects -1, so a lookup that writes nothing cannot pass for a match.
    float value = -1;
    engine_->GetVariable(name, &value);
    return value;
  }
  std::vector<uint8_t> plainBlob() {
    // SaveState with a null pointer only returns the size; the second call fills the buffer. The
    // engine's blob is scrambled, so it is unscrambled here to let tests read and change single
    // fields.
    std::vector<uint8_t> blob(size_t(engine_->SaveState(nullptr)));
    engine_->SaveState(blob.data());
    unscrambleWords(blob.data(), uint32_t(blob.size()));
    return blob;
  }
  // Undoes the last step of plainBlob(), since CheckState and RestoreState expect the scrambled
  // form. It works on its own copy and leaves the caller's plain bytes alone.
  std::vector<uint8_t> scrambled(std::vector<uint8_t> plain) {
    scrambleWords(plain.data(), uint32_t(plain.size()));
    return plain;
  }
  std::string savePath(const char* name) const { return state_.savesDirectory + "/" + name; }

  ShellState state_;
};

// ---- The state blob -------------------------------------------------------------------

TEST_F(SaveTest, ABlobOfThreeVariablesHasItsLayout) {
  startLevel();
  engine_->GotoWarp("second.vr");  // the history now holds first.vr
  // The size is 16 header bytes, 3 variables of 36 (a 32-byte name and a float) and 10 history
  // entries of 20: 16 + 108 + 200 = 324.
  ASSERT_EQ(engine_->SaveState(nullptr), 324);
  const std::vector<uint8_t> blob = plainBlob();
  ASSERT_EQ(blob.size(), 324u);
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "XCRV");
  EXPECT_EQ(loadLe32(&blob[4]), 324u);
  EXPECT_EQ(loadLe32(&blob[8]), 3u);
  EXPECT_EQ(loadLe32(&blob[12]), 10u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&blob[16]), "apples");
  EXPECT_EQ(loadLeFloat(&blob[16 + 32]), 3.0f);
  // Variable i starts at 16 + 36 * i, so the third one, can_save, is at 88.
  EXPECT_STREQ(reinterpret_cast<const char*>(&blob[16 + 36 * 2]), "can_save");
  EXPECT_EQ(int32_t(loadLe32(&blob[124])), 0);   // history entry 0: first.vr
  // The history starts after the variables at 16 + 108 = 124, and entry i is 20 * i further: entry
  // 1 at 144, entry 9 at 304. A warp index of -1 marks an unused entry.
  EXPECT_EQ(int32_t(loadLe32(&blob[144])), -1);  // entry 1: empty
  EXPECT_EQ(int32_t(loadLe32(&blob[304])), -1);  // entry 9
}

TEST_F(SaveTest, ARestoredBlobBringsBackTheVariablesAndTheHistory) {
  startLevel();
  engine_->ExecuteLine("apples = 7");
  engine_->GotoWarp("second.vr");
  std::vector<uint8_t> blob(size_t(engine_->SaveState(nullptr)));
  engine_->SaveState(blob.data());
  EXPECT_TRUE(engine_->CheckState(blob.data(), int(blob.size())));
  // Both the variable and the history are moved away from the saved state, so the checks below can
  // only succeed through RestoreState.
  engine_->ExecuteLine("apples = 1");
  engine_->GoBack();  // empties the history
  engine_->RestoreState(blob.data(), int(blob.size()));
  EXPECT_EQ(variable("apples"), 7.0f);
  EXPECT_EQ(engine_->warpHistory()[0].warpIndex, 0);  // first.vr, left for second.vr
}

struct DamageCase {
  const char* name;
  size_t offset;  // where the plain blob is changed
  uint32_t value;
  bool checked;  // CheckState still accepts it
};
// A failing case is printed by its name.
void PrintTo(const DamageCase& c, std::ostream* out) {
  *out << c.name;
}

// Combines the shell fixture with a parameter; SaveTest already supplies the testing::Test base.
class DamagedBlobTest : public SaveTest, public testing::WithParamInterface<DamageCase> {};

// A blob whose magic, length, count or history count is wrong changes nothing.
TEST_P(DamagedBlobTest, ChangesNothing) {
  startLevel();
  std::vector<uint8_t> plain = plainBlob();
  // Each case carries apples = 10 while the running script has 3, so the value afterwards tells
  // whether the blob was applied or refused.
  storeLe32(&plain[16 + 32], 0x41200000);  // apples = 10
  // For Intact this stores the same 10 again, which sends the good blob through the same steps as
  // the damaged ones.
  storeLe32(&plain[GetParam().offset], GetParam().value);
  const std::vector<uint8_t> blob = scrambled(plain);
  EXPECT_EQ(engine_->CheckState(blob.data(), int(blob.size())), GetParam().checked);
  engine_->RestoreState(blob.data(), int(blob.size()));
  EXPECT_EQ(variable("apples"), GetParam().checked ? 10.0f : 3.0f);
}

// Magic changes only the first letter, X to Y. Length claims 360 bytes in a blob of 324. Four
// variables would need 16 + 144 + 200 = 360 bytes, also more than there are. HugeCount times 36
// does not fit in 32 bits, so a size check done in that width could be fooled. HistoryCount shows
// that 9 entries are refused, not just more than 10.
INSTANTIATE_TEST_SUITE_P(Fields, DamagedBlobTest,
                         testing::Values(DamageCase{"Intact", 16 + 32, 0x41200000, true},
                                         DamageCase{"Magic", 0, 0x56524359, false},
                                         DamageCase{"Length", 4, 360, false},
                                         DamageCase{"CountPastTheBlob", 8, 4, false},
                                         DamageCase{"HugeCount", 8, 0x7FFFFFFF, false},
                                         DamageCase{"HistoryCount", 12, 9, false}),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           return info.param.name;
                         });

TEST_F(SaveTest, CheckStateWantsTheScriptsVariablesRestoreSkipsOthers) {
  startLevel();
  std::vector<uint8_t> plain = plainBlob();
  // The new name is as long as the old one, so the six bytes replace it together with its NUL and
  // no other field moves.
  std::memcpy(&plain[16 + 36], "plums\0", 6);  // pears becomes a name the script lacks
  storeLe32(&plain[16 + 36 + 32], 0x40000000);
  storeLe32(&plain[16 + 32], 0x40A00000);  // apples = 5
  const std::vector<uint8_t> blob = scrambled(plain);
  // CheckState is the stricter of the two: one unknown name makes it refuse the blob, while
  // RestoreState below still applies the variables it can match and leaves pears at the script's
  // 0.
  EXPECT_FALSE(engine_->CheckState(blob.data(), int(blob.size())));
  engine_->RestoreState(blob.data(), int(blob.size()));
  EXPECT_EQ(variable("apples"), 5.0f);
  EXPECT_EQ(variable("pears"), 0.0f);
}

TEST_F(SaveTest, ANameFillingItsFieldIsCutAt31Characters) {
  std::vector<script::ScriptVariable> variables(1);
  std::memset(variables[0].name, 'n', sizeof variables[0].name);  // no NUL at all
  variables[0].value = 1;
  std::vector<uint8_t> blob(size_t(stateblob::blobSize(1)));
  stateblob::History history{};
  stateblob::writeBlob(variables, history, blob.data());
  stateblob::DecodedState state;
  ASSERT_TRUE(stateblob::readBlob(blob.data(), blob.size(), state));
  // writeBlob keeps the last of the 32 bytes for the NUL, which leaves 31 characters.
  EXPECT_EQ(std::string(state.variables[0].name), std::string(31, 'n'));
  // Stored unterminated by another writer, it is cut on reading too.
  unscrambleWords(blob.data(), uint32_t(blob.size()));
  // The name field of the first variable begins right after the 16-byte header. The blob has to be
  // plain for this change and scrambled again before readBlob, which expects it so.
  std::memset(&blob[16], 'm', 32);
  scrambleWords(blob.data(), uint32_t(blob.size()));
  ASSERT_TRUE(stateblob::readBlob(blob.data(), blob.size(), state));
  EXPECT_EQ(std::string(state.variables[0].name), std::string(31, 'm'));
}

TEST_F(SaveTest, ShortBlobsAreRefusedWithoutReadingPastThem) {
  // Four bytes cannot even hold the 16-byte header, so the length must be checked before any field
  // is read.
  const std::vector<uint8_t> blob = {'X', 'C', 'R', 'V'};
  stateblob::DecodedState state;
  std::string reason;
  EXPECT_FALSE(stateblob::readBlob(blob.data(), blob.size(), state, &reason));
  EXPECT_FALSE(reason.empty());
  startLevel();
  EXPECT_FALSE(engine_->CheckState(blob.data(), 4));
  engine_->RestoreState(blob.data(), 4);
  // A null pointer with length 0 must also leave the variables as they were.
  engine_->RestoreState(nullptr, 0);
  EXPECT_EQ(variable("apples"), 3.0f);
}

// ---- Save files and the slot commands -------------------------------------------------

TEST(SaveFileNames, SlotsGiveTwoDigits) {
  // One-digit slots are padded with a zero, so 7 gives 07.
  EXPECT_EQ(savefile::slotFileName(7), "save_07.dat");
  EXPECT_EQ(savefile::slotFileName(42), "save_42.dat");
  EXPECT_EQ(savefile::slotFileName(0), "save_00.dat");
}

TEST_F(SaveTest, SaveSlotWithoutASnapshotDoesNothing) {
  startLevel();
  // SAVE_SLOT writes a snapshot taken earlier, not the current state. With none taken it creates
  // neither the file nor the thumbnail sprite.
  engine_->ExecuteLine("SAVE_SLOT(7, thumb)");
  EXPECT_FALSE(std::filesystem::exists(savePath("save_07.dat")));
  EXPECT_EQ(engine_->spriteImage("thumb"), nullptr);
}

TEST_F(SaveTest, EscapeTakesASnapshotThatSaveSlotWritesByteForByte) {
  startLevel();
  // The name of the ambient sound travels in the save file's header, not in the blob; it is looked
  // for at offset 260 below.
  engine_->ExecuteLine("PLAY_AMB(rain.wav)");
  engine_->UpdateFrame();
  platform::Message escape;
  escape.kind = platform::MessageKind::KeyDown;
  escape.key = platform::vk::Escape;
  engine_->handleMessage(*engine_->GetWindowHandle(), escape);
  // The snapshot is looked for only after another frame, which gives the frame callback set in
  // SetUp its turn to act on the key.
  engine_->UpdateFrame();
  ASSERT_TRUE(state_.snapshot.has_value());
  EXPECT_TRUE(engine_->IsKeyDown(platform::vk::Escape));  // left for the script's menu
  EXPECT_EQ(state_.snapshot->size(), 324u);
  EXPECT_TRUE(engine_->CheckState(state_.snapshot->data(), 324));
  // The history is as it was: the push for the snapshot was popped again.
  EXPECT_EQ(engine_->warpHistory()[0].warpIndex, -1);
  // Copied now because SAVE_SLOT uses up the snapshot, and the file is compared with it
  // afterwards.
  const std::vector<uint8_t> snapshot = *state_.snapshot;
  // The thumbnail is every fifth pixel of the grey picture.
  const uint16_t grey = pixel(0, 0);
  EXPECT_EQ(state_.thumbnail[0], grey);
  // The thumbnail is 128 by 96, stored row by row. Its last pixel (127, 95) comes from 127 * 5 =
  // 635 and 95 * 5 = 475 in the 640 by 480 picture.
  EXPECT_EQ(state_.thumbnail[127 + 95 * 128], pixel(635, 475));

  engine_->ExecuteLine("SAVE_SLOT(42, thumb)");
  EXPECT_FALSE(state_.snapshot.has_value());
  EXPECT_NE(engine_->spriteImage("thumb"), nullptr);
  const std::string file = testfiles::readFile(savePath("save_42.dat"));
  // Header, blob and thumbnail follow each other without gaps; the thumbnail takes 128 * 96 pixels
  // of 2 bytes, 24576 in all.
  ASSERT_EQ(file.size(), 328u + 324u + 24576u);
  EXPECT_EQ(std::string(file.c_str()), "house");
  // The name 'house' ends at byte 5, and the next byte that is not zero is the start of the sound
  // name at 260, so the rest of the level name field is all zeros.
  EXPECT_EQ(file.find_first_not_of('\0', 5), 260u);  // zero-padded
  EXPECT_EQ(std::string(file.c_str() + 260), "rain.wav");
  // The two 324s are unrelated: one is the offset of the length field in the header, the other the
  // size of this blob.
  EXPECT_EQ(loadLe32(reinterpret_cast<const uint8_t*>(file.data()) + 324), 324u);
  EXPECT_EQ(file.substr(328, 324), std::string(snapshot.begin(), snapshot.end()));
  // Thumbnail pixels are stored low byte first.
  EXPECT_EQ(uint8_t(file[328 + 324]), uint8_t(grey));
  EXPECT_EQ(uint8_t(file[328 + 325]), uint8_t(grey >> 8));
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(state_.savesDirectory)) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SaveTest, TestSlotShowsTheThumbnailOfSavesThatExist) {
  startLevel();
  savefile::SaveFile save;
  // The blob is left empty; a level name and a thumbnail are enough for TEST_SLOT to report the
  // slot as present.
  save.levelName = "garden";
  save.thumbnail.fill(spritetest::Red);
  const std::vector<uint8_t> bytes = savefile::encodeSaveFile(save);
  tree_.write("saves/save_03.dat", std::string(bytes.begin(), bytes.end()));
  engine_->ExecuteLine("TEST_SLOT(3, thumb3, apples)");
  // The variable becomes 1 for a slot that exists and 0 for one that does not. apples starts at 3,
  // so the first result is really written, and the second call has to overwrite the 1.
  EXPECT_EQ(variable("apples"), 1.0f);
  EXPECT_NE(engine_->spriteImage("thumb3"), nullptr);
  engine_->ExecuteLine("TEST_SLOT(4, thumb4, apples)");
  EXPECT_EQ(variable("apples"), 0.0f);
  EXPECT_EQ(engine_->spriteImage("thumb4"), nullptr);
}

TEST_F(SaveTest, LoadSlotSelectsTheSavedLevelAndEnterLevelResumesIt) {
  startLevel();
  // The values to be recognised after loading: apples = 9 instead of 3, second.vr instead of
  // first.vr, and a sound name.
  engine_->ExecuteLine("apples = 9");
  engine_->GotoWarp("second.vr");
  engine_->ExecuteLine("PLAY_AMB(rain.wav)");
  platform::Message escape;
  escape.kind = platform::MessageKind::KeyDown;
  escape.key = platform::vk::Escape;
  engine_->handleMessage(*engine_->GetWindowHandle(), escape);
  engine_->UpdateFrame();
  engine_->ExecuteLine("SAVE_SLOT(5, thumb)");

  // Another level: loading ends its script and selects the saved one.
  state_.currentLevelName = "title";
  state_.ambientSound.clear();
  startLevel();
  EXPECT_EQ(engine_->ExecuteLine("ENTER_LEVEL()"), 0);  // nothing pending
  // LOAD_SLOT only prepares the restore: it stops the running script, selects the level and sets
  // restorePending. The blob is applied later by ENTER_LEVEL, once the saved level's script is
  // loaded and its variables exist.
  EXPECT_EQ(engine_->ExecuteLine("LOAD_SLOT(5)"), 1);
  EXPECT_FALSE(engine_->isRunning());
  EXPECT_EQ(state_.currentLevelName, "house");
  EXPECT_EQ(state_.ambientSound, "rain.wav");
  EXPECT_TRUE(state_.restorePending);

  // The saved level's script resumes where the game was saved.
  startLevel();
  // The return value tells the script which case it has: 1 when a saved game was resumed, 0 when
  // nothing was pending, as above.
  EXPECT_EQ(engine_->ExecuteLine("ENTER_LEVEL()"), 1);
  EXPECT_EQ(variable("apples"), 9.0f);
  // The blob has no field of its own for the current warp; the snapshot pushes it onto the
  // history, so the restored history leads back to second.vr, index 1.
  EXPECT_EQ(engine_->currentWarp(), 1);
  // The restore is used up, so a later ENTER_LEVEL finds nothing pending.
  EXPECT_FALSE(state_.snapshot.has_value());
  EXPECT_FALSE(state_.restorePending);
}

TEST_F(SaveTest, LoadingAMissingOrDamagedSlotRestartsTheLevel) {
  startLevel();
  // A failed load returns 0 but still ends the script. The level name stays the same, so the same
  // level is the one selected to run next.
  EXPECT_EQ(engine_->ExecuteLine("LOAD_SLOT(8)"), 0);
  EXPECT_FALSE(engine_->isRunning());
  EXPECT_EQ(state_.currentLevelName, "house");
  // Five bytes are far fewer than the 328 of the header, so the file exists but cannot be read as
  // a save.
  tree_.write("saves/save_09.dat", "short");
  EXPECT_EQ(engine_->ExecuteLine("LOAD_SLOT(9)"), 0);
  EXPECT_EQ(state_.currentLevelName, "house");
  EXPECT_FALSE(state_.restorePending);
}

TEST_F(SaveTest, ABlobLongerThanItsFileIsReadOnlyAsFarAsTheFileGoes) {
  savefile::SaveFile save;
  save.levelName = "house";
  save.blob.assign(100, 7);
  std::vector<uint8_t> bytes = savefile::encodeSaveFile(save);
  // The stored length is made almost 4 GB. Added to 328 in 32 bits it would wrap round to 312,
  // less than the file's 378 bytes, so a bounds check must not add in that width.
  storeLe32(&bytes[324], 0xFFFFFFF0u);
  bytes.resize(328 + 50);
  savefile::SaveFile read;
  std::string reason;
  // Truncated is not a plain failure: the header fields and the 50 bytes that are there are still
  // handed over.
  EXPECT_EQ(savefile::readSaveFile(bytes, read, reason), savefile::ReadResult::Truncated);
  EXPECT_EQ(read.blob.size(), 50u);
  EXPECT_EQ(read.levelName, "house");
}

TEST_F(SaveTest, QuickSaveAndLoadKeepOneStateInMemory) {
  startLevel();
  engine_->ExecuteLine("apples = 4");
  engine_->GotoWarp("second.vr");
  platform::Message key;
  key.kind = platform::MessageKind::KeyDown;
  key.key = 116;  // F5
  engine_->handleMessage(*engine_->GetWindowHandle(), key);
  engine_->UpdateFrame();
  ASSERT_TRUE(state_.quickSave.has_value());
  // F5 is consumed by the shell, unlike Escape, which stays down for the script to see.
  EXPECT_FALSE(engine_->IsKeyDown(116));
  engine_->ExecuteLine("apples = 1");
  engine_->GotoWarp("first.vr");
  // Queues a delayed sound, so that the check below can show that loading drops what was still
  // waiting.
  engine_->ExecuteLine("DELAY_SOUND(tone.wav, 60, 80, 1)");
  key.key = 117;  // F6
  engine_->handleMessage(*engine_->GetWindowHandle(), key);
  engine_->UpdateFrame();
  EXPECT_EQ(variable("apples"), 4.0f);
  // The load brings back the place as well as the variables: second.vr was current at F5, first.vr
  // just before F6.
  EXPECT_EQ(engine_->currentWarp(), 1);
  EXPECT_EQ(state_.pendingSounds.size(), 0u);
  EXPECT_TRUE(state_.quickSave.has_value());  // it stays for the next F6
}

TEST_F(SaveTest, AQuickLoadDuringACountdownStopsItAndItsPicture) {
  // The countdown has eleven pictures, Timer_00.cur to Timer_10.cur, which must exist before
  // START_TIMER looks for them.
  for (int step = 0; step <= 10; ++step) {
    char name[16];
    std::snprintf(name, sizeof name, "Timer_%02d.cur", step);
    levelFile(name, spritetest::solidTga(8, 8, {255, 0, 0}));
  }
  startLevel();
  platform::Message key;
  key.kind = platform::MessageKind::KeyDown;
  key.key = 116;  // F5, before the countdown
  engine_->handleMessage(*engine_->GetWindowHandle(), key);
  engine_->UpdateFrame();
  engine_->ExecuteLine("START_TIMER(30, second.vr)");
  // The countdown sets the script's can_save to 0 while it runs; the quick save made before it
  // still holds 1.
  EXPECT_EQ(variable("can_save"), 0.0f);
  EXPECT_NE(engine_->spriteImage("Timer_00"), nullptr);
  key.key = 116;  // F5 again: no quick save while the countdown runs
  // A copy, to be compared after the second F5. With apples changed to 8 next, a new quick save
  // would differ from it.
  const std::vector<uint8_t> before = *state_.quickSave;
  engine_->ExecuteLine("apples = 8");
  engine_->handleMessage(*engine_->GetWindowHandle(), key);
  engine_->UpdateFrame();
  EXPECT_EQ(*state_.quickSave, before);
  key.key = 117;  // F6
  engine_->handleMessage(*engine_->GetWindowHandle(), key);
  engine_->UpdateFrame();
  EXPECT_FALSE(state_.timerActive);
  EXPECT_EQ(engine_->spriteImage("Timer_00"), nullptr);  // its pictures are gone
  EXPECT_EQ(variable("can_save"), 1.0f);
  // The script's 3 from the first F5, not the 8 set during the countdown, which confirms that the
  // second F5 saved nothing.
  EXPECT_EQ(variable("apples"), 3.0f);
}

// ---- Where saves go -------------------------------------------------------------------

TEST(SavesDirectory, AWritableStartDirectoryKeepsTheSaves) {
  testfiles::TempTree tree;
  // The directory comes back as given, with no subfolder added.
  EXPECT_EQ(chooseSavesDirectory(tree.path()), tree.path());
}

TEST(SavesDirectory, AnUnwritableOneSendsThemToTheUsersDataFolder) {
  testfiles::TempTree tree;
  // The variable points into the temporary tree, so the test's folders are created there. The last
  // part of the start directory, here 'self', names the folder below panoplay.
  setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
  // Nobody, not even the superuser, creates files in /proc/self.
  EXPECT_EQ(chooseSavesDirectory("/proc/self"), tree.path("data") + "/panoplay/self");
  EXPECT_TRUE(std::filesystem::is_directory(tree.path("data/panoplay/self")));
  // Without XDG_DATA_HOME the choice falls back to .local/share under HOME, which is what the last
  // check needs.
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    // The trailing slash must not produce an empty folder name; the result still ends in 'self'.
    EXPECT_EQ(chooseSavesDirectory("/proc/self/"),
              std::string(home) + "/.local/share/panoplay/self");
  }
}

}  // namespace
