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

std::string levelScript();

}  // namespace demo
