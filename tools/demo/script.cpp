#include "tools/demo/script.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tools/demo/animations.h"
#include "tools/demo/menus.h"
#include "tools/demo/pictures.h"
#include "tools/demo/scenes.h"
#include "tools/demo/world.h"

namespace demo {

namespace {

constexpr double kDegrees = 180 / 3.14159265358979323846;
// The field of view the scenes are shown with, and the closer one at the window (degrees).
const std::string kNormalFov = "85", kCloseFov = "50";
// Every panorama is entered with the normal field of view, however the last one was left.
const std::string kResetFov = "SET_VIEW_ANGLE(, , " + kNormalFov + ")";

// Angles as the script writes them: degrees with one decimal.
std::string degrees(double radians) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", radians * kDegrees);
  return text;
}

class ScriptText {
 public:
  // Appends one line (an empty one only spaces the text: the engine skips it).
  ScriptText& line(const std::string& text) {
    text_ += text;
    text_ += "\r\n";
    return *this;
  }
  ScriptText& lines(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) line(text);
    return *this;
  }
  // A zone that shows a caption while the cursor is on it.
  ScriptText& captionBlocks(const std::string& caption) {
    return lines(
        {"[IN]", "SPRITE_SCREEN(0, " + caption + ", 320, 440)", "[OUT]", "SPRITE_SCREEN(0)"});
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

Vec3 boxCentre(const Box& box) {
  return (box.lo + box.hi) * 0.5;
}

std::string angles(View view) {
  char text[48];
  std::snprintf(text, sizeof text, "%g, %g", view.yaw, view.pitch);
  return text;
}

std::string zone(int index) {
  return "[TEST] : " + std::to_string(index);
}

// The doors between scenes, as the Arrival variable names them. The view is set on
// arrival, in the new scene's entry block, so that the scene left keeps its own view in the
// history and Backspace returns to it; going outside or back in fades through black.
enum Door { kStudyToHall = 1, kHallToGarden, kGardenToHall, kHallToStudy };

// The values that go with the player from level to level, in the stored-value slots: the
// door walked through first, then the game's progress.
const char* const kCarried[] = {"Arrival",  "HasKey",       "DoorOpen",    "LockedTries",
                                "NoteRead", "GardenVisits", "SundialRead", "RoseCaught"};

std::vector<std::string> storeCarried() {
  std::vector<std::string> lines;
  for (size_t slot = 0; slot < std::size(kCarried); ++slot)
    lines.push_back("STORE_STATE(" + std::to_string(slot) + ", " + kCarried[slot] + ")");
  return lines;
}

std::vector<std::string> retrieveCarried() {
  std::vector<std::string> lines;
  for (size_t slot = 0; slot < std::size(kCarried); ++slot)
    lines.push_back("RETRIEVE_STATE(" + std::to_string(slot) + ", " + kCarried[slot] + ")");
  return lines;
}

// The level a door leads into, when it leaves the level it is in.
const char* levelBehind(Door door) {
  if (door == kHallToGarden) return "garden";
  if (door == kGardenToHall) return "house";
  return nullptr;
}

bool fades(Door door) {
  return door == kHallToGarden || door == kGardenToHall;
}

std::vector<std::string> walkThrough(Door door, const char* warp) {
  std::vector<std::string> lines = {"SPRITE_SCREEN(0)", "PLAY_SOUND(door.wav, 80)"};
  if (door == kStudyToHall) lines.push_back("STOP_SOUND(clock.wav)");
  if (fades(door)) lines.push_back("FADE(_FADE_OUT, 1)");
  lines.push_back("Arrival = " + std::to_string(door));
  if (const char* level = levelBehind(door)) {
    for (const std::string& line : storeCarried()) lines.push_back(line);
    lines.push_back(std::string("GOTO_LEVEL(") + level + ")");
  } else {
    lines.push_back(std::string("GOTO_WARP(") + warp + ")");
  }
  return lines;
}

void arrive(ScriptText& script, std::initializer_list<std::pair<Door, View>> doors) {
  for (const auto& [door, view] : doors) {
    script.lines(
        {"[IFAND] : Arrival = " + std::to_string(door), "SET_VIEW_ANGLE(" + angles(view) + ")"});
    if (fades(door)) script.line("FADE(_FADE_IN, 1)");
    script.line("[ENDIF]");
  }
  script.line("Arrival = 0");
}

void addLines(ScriptText& script, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) script.line(line);
}

// A door that always opens: its zone, its caption, and a click that walks through it.
void openDoor(ScriptText& script, const std::string& zoneLine, const std::string& caption,
              Door door, const char* warp) {
  script.line("").line(zoneLine);
  script.captionBlocks(caption);
  script.line("[CLIC]");
  addLines(script, walkThrough(door, warp));
}

void declarations(ScriptText& script, const char* level) {
  script.lines({
      "; The Sundial - the panoplay demo game, written by panotool demo: the " +
          std::string(level) + ".",
      "; The player wakes in the uncle's study, finds the key, reads his note and goes",
      "; out through the hall into the garden to find the sundial.",
      "",
      "[VAR] : Loaded = 0        ; pictures, cursors and keys set up",
      "[VAR] : HasKey = 0        ; the brass key taken from the desk",
      "[VAR] : DoorOpen = 0      ; the study door unlocked with it",
      "[VAR] : LockedTries = 0   ; tries at the door without the key",
      "[VAR] : NoteRead = 0      ; the uncle's note read",
      "[VAR] : Zoomed = 0        ; looking closely out of the study window",
      "[VAR] : Arrival = 0       ; the door just walked through (0: none, e.g. Backspace)",
      "[VAR] : GardenVisits = 0  ; times the garden was entered",
      "[VAR] : SundialRead = 0   ; the sundial understood: the end of the game",
      "[VAR] : RoseRace = 0      ; the countdown to pick a rose runs",
      "[VAR] : RoseCaught = 0    ; a rose picked in time",
      "[VAR] : Leaving = 0       ; the save menu is going back to the game",
      "[VAR] : Slot1 = 0         ; saves 1 to 3 exist (the menu shows their pictures)",
      "[VAR] : Slot2 = 0",
      "[VAR] : Slot3 = 0",
      "[VAR] : can_save = 1      ; 0 while a countdown runs",
  });
}

// Everything loaded once a level, when its first scene is entered for the first time:
// cursors, captions, the lens flare, the keys and the level's ambient sound; then the
// values carried from the level before, and the saved game being loaded, if any.
void setUp(ScriptText& script, const std::string& ambient,
           const std::vector<std::string>& freshStart) {
  script.lines({
      "[IFAND] : Loaded = 0",
      "CURSOR_LOAD(0, cursor.tga, 16, 16)",
      "CURSOR_LOAD(1, cursor_over.tga, 16, 16)",
      "CURSOR_SET(0, 0)",
      "CURSOR_SET(1, 1)",
      "CURSOR_MODE(_CURSOR_FOLLOW)",
      "SPRITE_LOAD(key, key.tga)",
  });
  for (int frame = 0; frame < kKeyIconFrames; ++frame)
    script.line("SPRITE_LOAD(keyicon, keyicon" + std::to_string(frame) + ".tga, " +
                std::to_string(frame) + ")");
  for (const Caption& caption : captions())
    script.line(std::string("SPRITE_LOAD(") + caption.sprite + ", " + caption.sprite + ".tga)");
  const auto& flare = flareElements();
  for (size_t i = 0; i < flare.size(); ++i) {
    char position[16];
    std::snprintf(position, sizeof position, "%.2f", flare[i].position);
    script.line(std::string("SPRITE_LOAD(") + flare[i].sprite + ", " + flare[i].sprite + ".tga)");
    script.line("SET_LENS(" + std::to_string(i) + ", " + flare[i].sprite + ", " + position + ")");
  }
  script.lines({
      "SET_JUMP_KEY(_KEY_BACK, _BACK)   ; Backspace: back to the previous scene",
      std::string("SET_JUMP_KEY(_KEY_ESCAPE, ") + kSaveMenuWarp + ")   ; Escape: the save menu",
      "PLAY_AMB(" + ambient + ")",
      "Loaded = 1",
  });
  addLines(script, retrieveCarried());
  script.lines({"STORE_STATE(0, 0)", "ENTER_LEVEL()   ; a loaded game goes on where it was saved"});
  addLines(script, freshStart);
  script.line("[ENDIF]");
}

void study(ScriptText& script) {
  const Layout layout = studyLayout();
  const Vec3 key = studyKeySpot() - layout.eye;
  const std::string keyYaw = degrees(yawOf(key)), keyPitch = degrees(pitchOf(key));
  script.line(std::string("[WARP] : ") + kStudyWarp + " , study.zon");
  script.line(zone(-1));
  // A new game starts at the desk; coming back from the garden, the player is in the hall.
  setUp(script, "amb_house.wav",
        {"[IFAND] : Arrival = " + std::to_string(kGardenToHall),
         std::string("GOTO_WARP(") + kHallWarp + ")", "[ELSE]",
         "SET_VIEW_ANGLE(" + keyYaw + ", " + keyPitch + ")   ; looking at the desk",
         "SPRITE_SCREEN(2, msg_welcome, 320, 40)", "[ENDIF]"});
  arrive(script, {{kHallToStudy, kStudyFromHall}});
  const Vec3 clock = boxCentre(layout.zones[study_zone::Shelves]) - layout.eye;
  script.lines({
      "STOP_LIGHT()",
      "PLAY_3DSOUND(clock.wav, " + degrees(yawOf(clock)) + ", " + degrees(pitchOf(clock)) +
          ", 70, 0)   ; the clock on the shelves",
      "SET_LENSFLARE()",
      "SPRITE_SCREEN(0)",
      "Zoomed = 0",
      kResetFov,
      "[IFAND] : HasKey = 0",
      "SPRITE_WARP(0, key, " + keyYaw + ", " + keyPitch + ")",
      "[ENDIF]",
  });

  script.line("").line("; The key on the desk: a sprite in the panorama that is its own hot spot.");
  script.lines(
      {"[STEST] : 0", "[IN]", "SPRITE_SCREEN(0, cap_key, 320, 440)", "[OUT]",
       "[IFAND] : HasKey = 0", "SPRITE_SCREEN(0)", "[ENDIF]", "[CLIC]", "HasKey = 1",
       "SPRITE_WARP(0)", "SPRITE_SCREEN(2)", "SPRITE_SCREEN(0, msg_key, 320, 440)",
       "SPRITE_SCREEN(1, keyicon, 44, 436, 0, 3, 0, 6)",
       "DELAY_SOUND(chime.wav, 1.5, 70, 1)   ; the clock strikes",
       "INTERPOLATE_VIEW(" + angles(kTurnToStudyDoor) + ", , 1.5)   ; turn to the locked door"});

  script.line("").line(zone(study_zone::Door) + "   ; the door to the hall");
  script.captionBlocks("cap_door");
  script.lines(
      {"[CLIC]", "[IFAND] : HasKey = 1", "DoorOpen = 1",
       std::string("SET_JUMP_KEY(_KEY_H, ") + kHallWarp + ")   ; H: straight to the hall"});
  addLines(script, walkThrough(kStudyToHall, kHallWarp));
  script.lines({"[ELSE]", "ADD(LockedTries, LockedTries, 1)", "[IFAND] : LockedTries >= 3",
                "SPRITE_SCREEN(0, msg_hint, 320, 430)   ; after three tries, a hint", "[ELSE]",
                "SPRITE_SCREEN(0, msg_locked, 320, 430)", "[ENDIF]", "[ENDIF]"});

  script.line("").line(zone(study_zone::Window) + "   ; the window: a closer look outside");
  script.lines({"[IN]", "SPRITE_SCREEN(0, cap_window, 320, 440)", "[OUT]", "SPRITE_SCREEN(0)",
                "[IFAND] : Zoomed = 1", "Zoomed = 0",
                "INTERPOLATE_VIEW(, , " + kNormalFov + ", 0.5)", "[ENDIF]", "[CLIC]",
                "[IFAND] : Zoomed = 0", "Zoomed = 1",
                "INTERPOLATE_VIEW(0, 96, " + kCloseFov + ", 1)", "[ELSE]", "Zoomed = 0",
                "INTERPOLATE_VIEW(, , " + kNormalFov + ", 1)", "[ENDIF]"});

  script.line("").line(zone(study_zone::Note) + "   ; the note beside the key");
  script.captionBlocks("cap_note");
  script.lines({"[CLIC]", std::string("GOTO_WARP(") + kNoteWarp + ")"});

  script.line("").line(zone(study_zone::Shelves));
  script.captionBlocks("cap_shelves");
  script.line("").line(zone(study_zone::Painting));
  script.captionBlocks("cap_painting");
}

void note(ScriptText& script) {
  script.line("").line(std::string("[WARP] : ") + kNoteWarp + " , note.zon   ; the note, close up");
  script.line(zone(-1));
  addLines(script, noteAnimationLines());
  script.lines({"STOP_LIGHT()", "SPRITE_SCREEN(2)", "SPRITE_SCREEN(0, msg_note, 320, 462)", zone(0),
                "[CLIC]", "SPRITE_SCREEN(0)", "GO_BACK"});
}

void hall(ScriptText& script) {
  script.line("").line(std::string("[WARP] : ") + kHallWarp + " , hall.zon");
  script.lines({zone(-1), "SET_LENSFLARE()", "SPRITE_SCREEN(0)", "SPRITE_SCREEN(2)", kResetFov,
                "SET_VIEW_CLIP(180, 40)   ; a glance at floor and ceiling, no more",
                "STOP_SOUND(clock.wav)",
                "START_LIGHT(light.tga)   ; the lamp over the garden door"});
  // Arriving from the hall itself: the garden's package was missing and the engine came
  // back here instead (the package's link warp), so the fade out must be undone.
  arrive(script, {{kStudyToHall, kHallFromStudy},
                  {kGardenToHall, kHallFromGarden},
                  {kHallToGarden, kHallFromStudy}});

  openDoor(script, zone(hall_zone::GardenDoor) + "   ; out into the garden", "cap_garden_door",
           kHallToGarden, kGardenWarp);
  openDoor(script, zone(hall_zone::StudyDoor) + "   ; back into the study", "cap_study_door",
           kHallToStudy, kStudyWarp);

  script.line("").line(zone(hall_zone::Portrait));
  script.captionBlocks("cap_portrait");
}

void garden(ScriptText& script) {
  const Vec3 sun = gardenSunDirection();
  const Layout layout = gardenLayout();
  const Vec3 roses = boxCentre(layout.zones[garden_zone::Roses]) - layout.eye;
  script.line("").line(std::string("[WARP] : ") + kGardenWarp + " , garden.zon");
  script.line(zone(-1));
  // The garden is a level of its own: Backspace leads back into the house.
  setUp(script, "amb_garden.wav",
        {std::string("SET_JUMP_KEY(_KEY_BACK, ") + kHallWarp + ")   ; Backspace: into the house"});
  script.lines({"SPRITE_SCREEN(0)", "SPRITE_SCREEN(2)", kResetFov,
                "ADD(GardenVisits, GardenVisits, 1)", "SET_VIEW_CLIP(180, 60)",
                "SET_LENSFLARE(" + degrees(yawOf(sun)) + ", " + degrees(pitchOf(sun)) +
                    ")   ; the afternoon sun",
                "PLAY_3DSOUND(birds.wav, " + degrees(yawOf(roses)) +
                    ", 70, 80, 0)   ; birds in the trees behind the roses",
                "[IFAND] : RoseRace = 1   ; the countdown ran out", "RoseRace = 0",
                "SPRITE_SCREEN(0, msg_too_late, 320, 430)", "[ENDIF]"});
  arrive(script, {{kHallToGarden, kGardenFromHall}});

  openDoor(script, zone(garden_zone::HouseDoor) + "   ; back into the house", "cap_house",
           kGardenToHall, kHallWarp);

  script.line("").line(zone(garden_zone::Sundial) + "   ; what it says depends on the note");
  script.captionBlocks("cap_sundial");
  script.lines({"[CLIC]", "[IFOR] : NoteRead = 1, SundialRead = 1", "SundialRead = 1",
                "SPRITE_SCREEN(0, msg_sundial, 320, 430)", "[IFAND] : RoseCaught = 0, RoseRace = 0",
                "RoseRace = 1   ; a last puzzle: a rose before the shadow moves on",
                std::string("START_TIMER(15, ") + kGardenWarp + ")",
                "SPRITE_SCREEN(2, msg_rose_race, 320, 40)", "[ENDIF]", "[ELSE]",
                "SPRITE_SCREEN(0, msg_sundial_unread, 320, 430)", "[ENDIF]"});

  script.line("").line(zone(garden_zone::Roses));
  script.captionBlocks("cap_roses");
  script.lines({"[CLIC]", "[IFAND] : RoseRace = 1", "STOP_TIMER()", "RoseRace = 0",
                "RoseCaught = 1", "SPRITE_SCREEN(2)", "SPRITE_SCREEN(0, msg_rose, 320, 430)",
                "[ENDIF]"});

  // Without the garden's package the engine comes here instead: back to the house.
  script.line("").line(std::string("[WARP] : ") + kHallWarp + " , hall.zon   ; no garden");
  script.line(zone(-1));
  addLines(script, walkThrough(kGardenToHall, kHallWarp));
}

// The save menu of a level, reached with Escape: 1, 2 or 3 saves the game in that slot,
// Backspace goes back without saving. The choices are warps of the menu's picture that
// do their one thing and come back to the menu, which then goes back to the game.
void saveMenu(ScriptText& script, const std::string& backspace) {
  script.line("").line(std::string("[WARP] : ") + kSaveMenuWarp + " , menu.zon   ; the save menu");
  script.lines({zone(-1), "[IFAND] : Leaving = 1", "Leaving = 0"});
  for (int slot = 1; slot <= 3; ++slot) {
    script.line("SET_JUMP_KEY(_KEY_" + std::to_string(slot) + ")");
    script.line("SPRITE_SCREEN(" + std::to_string(2 + slot) + ")");
  }
  script.lines({"SET_JUMP_KEY(_KEY_BACK, " + backspace + ")",
                std::string("SET_JUMP_KEY(_KEY_ESCAPE, ") + kSaveMenuWarp + ")", "GO_BACK",
                "[ENDIF]", "SPRITE_SCREEN(0)", "SPRITE_SCREEN(2)", "SET_LENSFLARE()",
                "STOP_LIGHT()", "SET_JUMP_KEY(_KEY_ESCAPE)", "SET_JUMP_KEY(_KEY_BACK, resume.vr)"});
  addLines(script, showSaves());
  for (int slot = 1; slot <= 3; ++slot) {
    script.line("SET_JUMP_KEY(_KEY_" + std::to_string(slot) + ", save" + std::to_string(slot) +
                ".vr)");
  }
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string n = std::to_string(slot);
    script.line("").line("[WARP] : save" + n + ".vr , menu.zon");
    script.lines({zone(-1), "SAVE_SLOT(" + n + ", thumb" + n + ")", "Leaving = 1", "GO_BACK"});
  }
  script.line("").line("[WARP] : resume.vr , menu.zon");
  script.lines({zone(-1), "LEAVE_SAVE()", "Leaving = 1", "GO_BACK"});
}

}  // namespace

std::vector<std::string> showSaves() {
  std::vector<std::string> lines;
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string n = std::to_string(slot);
    const ThumbnailSpot& spot = kThumbnailSpots[slot - 1];
    lines.push_back("TEST_SLOT(" + n + ", thumb" + n + ", Slot" + n + ")");
    lines.push_back("[IFAND] : Slot" + n + " = 1");
    // A thumbnail's picture is placed by its top-left corner.
    lines.push_back("SPRITE_SCREEN(" + std::to_string(2 + slot) + ", thumb" + n + ", " +
                    std::to_string(spot.x) + ", " + std::to_string(spot.y) + ")");
    lines.push_back("[ENDIF]");
  }
  return lines;
}

std::string houseScript() {
  ScriptText script;
  declarations(script, "house");
  script.line("");
  study(script);
  note(script);
  hall(script);
  saveMenu(script, "_BACK");
  return script.text();
}

std::string gardenScript() {
  ScriptText script;
  declarations(script, "garden");
  garden(script);
  saveMenu(script, kHallWarp);
  return script.text();
}

std::string titleScript() {
  ScriptText script;
  script.lines({"; The Sundial - the panoplay demo game, written by panotool demo: the title.", "",
                "[VAR] : Slot1 = 0", "[VAR] : Slot2 = 0", "[VAR] : Slot3 = 0", "",
                std::string("[WARP] : ") + kTitleWarp + " , title.zon", zone(-1),
                "PLAY_MOVIE(intro.kine)   ; Escape or Space skips it",
                "CURSOR_LOAD(0, cursor.tga, 16, 16)", "CURSOR_LOAD(1, cursor_over.tga, 16, 16)",
                "CURSOR_SET(0, 0)", "CURSOR_SET(1, 1)",
                "PLAY_MUSIC(music_title.wav, 0.8, 0, 0, 90, 0)"});
  addLines(script, showSaves());
  script.lines({"SET_JUMP_KEY(_KEY_N, newgame.vr)", "SET_JUMP_KEY(_KEY_C, load1.vr)",
                "SET_JUMP_KEY(_KEY_1, load1.vr)", "SET_JUMP_KEY(_KEY_2, load2.vr)",
                "SET_JUMP_KEY(_KEY_3, load3.vr)", "SET_JUMP_KEY(_KEY_Q, quit.vr)", zone(0),
                "[CLIC]", "GOTO_WARP(newgame.vr)"});
  script.line("").line("[WARP] : newgame.vr , title.zon");
  script.lines({zone(-1), "STOP_MUSIC()", "LEAVE_SAVE()", "GOTO_LEVEL(house)"});
  for (int slot = 1; slot <= 3; ++slot) {
    const std::string n = std::to_string(slot);
    script.line("").line("[WARP] : load" + n + ".vr , title.zon");
    // A slot that holds no save starts the title again.
    script.lines({zone(-1), "STOP_MUSIC()", "LOAD_SLOT(" + n + ")"});
  }
  script.line("").line("[WARP] : quit.vr , title.zon");
  script.lines({zone(-1), "EXIT_GAME()"});
  return script.text();
}

}  // namespace demo
