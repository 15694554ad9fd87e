#pragma once
// The demo game's level scripts ("script.lst" of the title, the house and the garden),
// written from the scenes' layouts so that sprite positions and view angles match the
// pictures.

#include <string>
#include <vector>

namespace demo {

// File names of the game's warps, as the script and the package name them.
inline constexpr const char* kStudyWarp = "study.vr";
inline constexpr const char* kHallWarp = "hall.vr";
inline constexpr const char* kGardenWarp = "garden.vr";
inline constexpr const char* kNoteWarp = "note.vr";
inline constexpr const char* kTitleWarp = "title.vr";
inline constexpr const char* kSaveMenuWarp = "savemenu.vr";
// The warps that carry out one menu choice, shown with the menu's picture.
inline constexpr const char* kTitleChoices[] = {"newgame.vr", "load1.vr", "load2.vr", "load3.vr",
                                                "quit.vr"};
inline constexpr const char* kSaveChoices[] = {"save1.vr", "save2.vr", "save3.vr", "resume.vr"};

// Views the script sets, in degrees: where the player looks after taking the key, and on
// arriving through each door. Each faces the next thing to click.
struct View {
  double yaw, pitch;
};
inline constexpr View kTurnToStudyDoor{90, 88};
inline constexpr View kHallFromStudy{0, 90};     // the garden door at the far end
inline constexpr View kGardenFromHall{0, 75};    // the sundial
inline constexpr View kHallFromGarden{180, 90};  // the study door
inline constexpr View kStudyFromHall{270, 90};   // the shelves

std::string titleScript();
std::string houseScript();
std::string gardenScript();
// The lines that show the thumbnails of the saves there are (screen channels 3 to 5).
std::vector<std::string> showSaves();

}  // namespace demo
