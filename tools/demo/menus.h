#pragma once
// The demo game's menus and the pictures of its game-level features: the title, the save
// menu, the countdown's eleven clock faces and the hall's light.

#include <cstdint>
#include <vector>

#include "tools/demo/canvas.h"

namespace demo {

// Where the title and the save menu show the thumbnails of saves 1 to 3 (top-left
// corners; thumbnails are 128 x 96).
struct ThumbnailSpot {
  int x, y;
};
constexpr ThumbnailSpot kThumbnailSpots[3] = {{60, 300}, {256, 300}, {452, 300}};

// The title screen: the game's name and its keys (640 x 480, RGB).
Canvas drawTitle();
// The save menu shown over the game when Escape is pressed (640 x 480, RGB).
Canvas drawSaveMenu();

// The countdown's face after `tenths` tenths of its time (0 ... 10), 64 x 64 with alpha.
constexpr int kTimerSteps = 10;
Canvas drawTimerFace(int tenths);

// The hall's light: a 640 x 480 picture whose alpha says how strongly each pixel is lit
// (a warm pool round the lamp above the garden door); written as a 32-bit TGA.
Canvas drawHallLight();

}  // namespace demo
