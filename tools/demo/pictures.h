#pragma once
// The demo game's flat pictures: cursors, sprites, captions, lens-flare elements and the
// close-up of the uncle's note, all drawn here.

#include <string>
#include <vector>

#include "tools/demo/canvas.h"

namespace demo {

// A caption shown at the bottom of the screen: its sprite name and up to two lines.
struct Caption {
  const char* sprite;
  const char* lines[2];
};
// Every caption of the game, in the order the script loads them.
const std::vector<Caption>& captions();

// A rounded dark box with the caption's lines in it (RGBA).
Canvas drawCaption(const Caption& caption);

// The normal cursor (a small ring) and the one shown over hot spots (a golden target),
// both 32 x 32 with their hot spot in the middle.
Canvas drawCursor();
Canvas drawCursorOverZone();

// The brass key lying on the desk, 64 x 32.
Canvas drawKeySprite();
// The key in its inventory slot, 56 x 56; frames 0 ... kKeyIconFrames - 1 let a glint run
// along it.
constexpr int kKeyIconFrames = 4;
Canvas drawKeyIcon(int frame);

// The lens-flare elements: a glow round the sun, a ring, a disc and a hexagon.
struct FlareElement {
  const char* sprite;
  double position;  // 0 on the sun, 1 on the screen centre
};
const std::vector<FlareElement>& flareElements();
Canvas drawFlareElement(int index);

// The close-up of the note: a 640 x 480 picture (RGB).
Canvas drawNote();

}  // namespace demo
