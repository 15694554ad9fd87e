#pragma once
// X protocol errors that a closing or full-screen window can cause.

namespace platform {

// Under the X11 video driver: an X error about a window or drawable that no longer exists
// (a window manager and SDL can race while a full-screen window closes) is ignored instead
// of ending the program, as Xlib's default handler would; every other error still goes to
// the handler that was there. Does nothing under other drivers.
void ignoreErrorsOfVanishedWindows();

}  // namespace platform
