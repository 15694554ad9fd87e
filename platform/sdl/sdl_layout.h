#pragma once
// Where the logical picture lands in a window, and how window points map back to it.
// Window points are the units of SDL's window size and mouse events; drawable pixels are
// the real pixels (twice as many per point on a 2x HiDPI screen).

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"

namespace platform {

struct Size {
  int width = 0, height = 0;
};

struct WindowGeometry {
  Size logical;   // the client area the program sees (640 x 480)
  Size window;    // window size in points
  Size drawable;  // window size in real pixels
  SdlScaling scaling = SdlScaling::AspectFit;
};

// The picture's rectangle in drawable pixels, centred, aspect kept.
Rect pictureRect(const WindowGeometry& geometry);

// The logical position under a window point, clamped to the logical area.
void clientFromWindow(const WindowGeometry& geometry, int windowX, int windowY, int& clientX,
                      int& clientY);

// The window point at the centre of a logical pixel (the inverse of clientFromWindow).
void windowFromClient(const WindowGeometry& geometry, int clientX, int clientY, int& windowX,
                      int& windowY);

// Real pixels per window point, across and down (1 except on HiDPI screens).
void pixelsPerPoint(const WindowGeometry& geometry, double& across, double& down);

}  // namespace platform
