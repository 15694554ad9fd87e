#pragma once
// The demo game's level script ("script.lst"), written from the scenes' layouts so that
// sprite positions and view angles match the pictures.

#include <string>

namespace demo {

// File names of the game's warps, as the script and the package name them.
inline constexpr const char* kStudyWarp = "study.vr";
inline constexpr const char* kHallWarp = "hall.vr";
inline constexpr const char* kGardenWarp = "garden.vr";
inline constexpr const char* kNoteWarp = "note.vr";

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

std::string levelScript();

}  // namespace demo
