#pragma once
// Where the display back-ends put a windowed display: centred in the desktop's work area.

#include "platform/platform.h"

// Moves the window so that its outer rectangle is centred in the work area (halves
// rounded down; a window larger than the area starts above or left of it).
void CentreWindowInWorkArea(platform::Platform& platform, platform::Window& window);
