/*
 * Places the logical picture in a window and carries points both ways between the two. Both
 * mappings start from pictureRect and use pixelsPerPoint to change between points and pixels.
 * Nothing is kept between calls, so the two directions agree only when given the same geometry.
 */
#include "platform/sdl/sdl_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

Rect pictureRect(const WindowGeometry& g) {
  // With no size to fit, the whole drawable is returned and the divisions below never meet a zero.
  if (g.logical.width <= 0 || g.logical.height <= 0 || g.drawable.width <= 0 ||
      g.drawable.height <= 0)
    return Rect{0, 0, g.drawable.width, g.drawable.height};
  double fit = std::min(double(g.drawable.width) / g.logical.width,
                        double(g.drawable.height) / g.logical.height);
  double scale = fit;
  // 640x480 in 1920x1080 fits 2.25 times and is drawn at 2, as 1280x960 at (320, 60). Below 1 the
  // floor would be 0, so the fraction stays.
  if (g.scaling == SdlScaling::Integer && fit >= 1.0) scale = std::floor(fit);
  int width = std::clamp(int(std::lround(g.logical.width * scale)), 1, g.drawable.width);
  int height = std::clamp(int(std::lround(g.logical.height * scale)), 1, g.drawable.height);
  int left = (g.drawable.width - width) / 2;
  int top = (g.drawable.height - height) / 2;
  return Rect{left, top, left + width, top + height};
}

void pixelsPerPoint(const WindowGeometry& g, double& across, double& down) {
  across = g.window.width > 0 ? double(g.drawable.width) / g.window.width : 1.0;
  down = g.window.height > 0 ? double(g.drawable.height) / g.window.height : 1.0;
}

void clientFromWindow(const WindowGeometry& g, int windowX, int windowY, int& clientX,
                      int& clientY) {
  Rect picture = pictureRect(g);
  double across, down;
  pixelsPerPoint(g, across, down);
  // The centre of the point, in drawable pixels, relative to the picture.
  double px = (windowX + 0.5) * across - picture.left;
  double py = (windowY + 0.5) * down - picture.top;
  int x = int(std::floor(px * g.logical.width / std::max(1, picture.width())));
  int y = int(std::floor(py * g.logical.height / std::max(1, picture.height())));
  // A point on a bar gives the nearest edge pixel of the picture.
  clientX = std::clamp(x, 0, std::max(0, g.logical.width - 1));
  clientY = std::clamp(y, 0, std::max(0, g.logical.height - 1));
}

void windowFromClient(const WindowGeometry& g, int clientX, int clientY, int& windowX,
                      int& windowY) {
  Rect picture = pictureRect(g);
  double across, down;
  pixelsPerPoint(g, across, down);
  double px = picture.left + (clientX + 0.5) * picture.width() / std::max(1, g.logical.width);
  double py = picture.top + (clientY + 0.5) * picture.height() / std::max(1, g.logical.height);
  windowX = int(std::floor(px / across));
  windowY = int(std::floor(py / down));
}

}  // namespace platform
