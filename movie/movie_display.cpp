/*
 * Chooses a display size for a picture and centres the picture in it, then judges from the
 * resulting offsets whether the picture can be shown.
 */
#include "movie/movie_display.h"

namespace movie {

namespace {
struct Size {
  int width, height;
};
constexpr Size FullScreenSizes[] = {{320, 240},  {512, 384},   {640, 480},  {800, 600},
                                    {1024, 768}, {1280, 1024}, {1600, 1200}};
}  // namespace

MovieDisplay MovieDisplaySize(int pictureWidth, int pictureHeight, bool fullScreen) {
  MovieDisplay display;
  display.width = pictureWidth;
  display.height = pictureHeight;
  if (fullScreen) {
    display.width = FullScreenSizes[6].width;
    display.height = FullScreenSizes[6].height;
    // The table ascends in both dimensions, so the first entry that fits is also the smallest.
    for (const Size& size : FullScreenSizes) {
      if (pictureWidth <= size.width && pictureHeight <= size.height) {
        display.width = size.width;
        display.height = size.height;
        break;
      }
    }
  }
  display.x = (display.width - pictureWidth) / 2;
  display.y = (display.height - pictureHeight) / 2;
  // An 1800 x 1000 picture keeps the 1600 x 1200 default, which gives x = -100 and makes it
  // unsupported.
  display.supported = pictureWidth > 0 && pictureHeight > 0 && display.x >= 0 && display.y >= 0;
  return display;
}

}  // namespace movie
