/*
 * Moves a window by its outer rectangle, reading it and the work area afresh in each function.
 */
#include "render/window_placement.h"

#include <algorithm>

void CentreWindowInWorkArea(platform::Platform& platform, platform::Window& window) {
  const platform::Rect area = platform.desktopWorkArea();
  const platform::Rect outer = window.windowRect();
  // A window 5 pixels too wide gets -5 >> 1 = -3, which the next call corrects.
  window.moveTo(area.left + ((area.width() - outer.width()) >> 1),
                area.top + ((area.height() - outer.height()) >> 1));
  KeepWindowInWorkArea(platform, window);
}

void KeepWindowInWorkArea(platform::Platform& platform, platform::Window& window) {
  const platform::Rect area = platform.desktopWorkArea();
  const platform::Rect outer = window.windowRect();
  // Each axis is clamped separately; overhang at the right or bottom stays.
  if (outer.left < area.left || outer.top < area.top)
    window.moveTo(std::max(outer.left, area.left), std::max(outer.top, area.top));
}
