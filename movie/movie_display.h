#pragma once
// Where a movie's picture goes on the display: the display size for a picture and the
// offsets that centre the picture in it.

namespace movie {

struct MovieDisplay {
  int width = 0, height = 0;  // display size
  int x = 0, y = 0;           // picture offsets, rounded down
  bool supported = false;     // false for pictures larger than the largest full-screen size
};

// In a window the display is the picture's size; in full screen the first of 320 x 240,
// 512 x 384, 640 x 480, 800 x 600, 1024 x 768 and 1280 x 1024 that holds the picture, else
// 1600 x 1200.
MovieDisplay MovieDisplaySize(int pictureWidth, int pictureHeight, bool fullScreen);

}  // namespace movie
