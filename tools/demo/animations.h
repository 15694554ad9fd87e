#pragma once
// The demo game's animation blocks, in the close-up of the uncle's note: a candle beside the
// note whose flame flickers in a loop, and his wax seal pressed onto the note once, which
// tells the script that the note has been read.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo/canvas.h"

namespace demo {

// The close-up of the note with the candle beside it, as its warp's still image.
Canvas drawNoteWithCandle();

// The note's warp file (of drawNoteWithCandle) with the blocks "candle" (loops) and "seal"
// (plays once) added, their frames coded at `quality`.
std::vector<uint8_t> addNoteAnimations(std::vector<uint8_t> warp, int quality);

// The script lines of the note's entry block that start both blocks; the seal's end sets
// NoteRead to 1.
std::vector<std::string> noteAnimationLines();

}  // namespace demo
