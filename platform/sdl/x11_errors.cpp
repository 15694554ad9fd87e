/*
 * Puts a filter in front of the X error handler that drops BadWindow and BadDrawable and hands
 * other errors to the saved handler.
 */
#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace platform {
namespace {

XErrorHandler previousHandler = nullptr;

int handleXError(Display* display, XErrorEvent* event) {
  if (event->error_code == BadWindow || event->error_code == BadDrawable) return 0;
  return previousHandler ? previousHandler(display, event) : 0;
}

}  // namespace

void ignoreErrorsOfVanishedWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  const XErrorHandler previous = XSetErrorHandler(handleXError);
  // A second call gets handleXError itself back; saving that would make the handler call itself
  // without end.
  if (previous != handleXError) previousHandler = previous;
}

}  // namespace platform
