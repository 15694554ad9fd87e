#include "render/window_placement.h"

void CentreWindowInWorkArea(platform::Platform& platform, platform::Window& window) {
  const platform::Rect area = platform.desktopWorkArea();
  const platform::Rect outer = window.windowRect();
  window.moveTo(area.left + ((area.width() - outer.width()) >> 1),
                area.top + ((area.height() - outer.height()) >> 1));
}
