#pragma once
// Where the display back-ends put a windowed display: centred in the desktop's work area,
// and never starting above or left of it.

#include "platform/platform.h"

// Moves the window so that its outer rectangle is centred in the work area (halves
// rounded down), then keeps it in the area as KeepWindowInWorkArea does.
void CentreWindowInWorkArea(platform::Platform& platform, platform::Window& window);

// Moves a window that starts above or left of the work area (one larger than the area, once
// centred) to the area's top or left edge, so that its title bar can be reached.
void KeepWindowInWorkArea(platform::Platform& platform, platform::Window& window);
