#pragma once
// Screen captures (Print Screen): the presented 640 x 480 frame as a PNG file in
// $XDG_PICTURES_DIR/panoplay/, named after the game and the local time.

#include <ctime>
#include <string>

class Engine;

// "GAME-YYYY-MM-DD_HH-MM-SS.png" for the local time `when`; characters other than
// letters, digits, '-' and '_' in the game's name become '_' ("game" when it is empty).
std::string captureFileName(const std::string& gameName, std::time_t when);

// Writes the engine's presented frame into `directory` (created when missing) under the
// name above, with "-2", "-3"... added when a capture of that second exists. The path
// written, or empty with the reason in `error`.
std::string writeScreenCapture(Engine& engine, const std::string& directory,
                               const std::string& gameName, std::string& error);
