#pragma once
// SDL keys to Windows virtual-key codes.

#include <SDL.h>

#include "platform/platform.h"

namespace platform {

// The virtual-key code of a key, 0 for keys the program does not know. Letters follow the
// keyboard layout (the keycode), falling back to the key's position for layouts without
// Latin letters; digits, the keypad and every other key follow the key's position (the
// scancode), as Windows' own codes do. The keypad gives its digit codes whatever the
// state of Num Lock; its Enter key gives Return.
int virtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode);

}  // namespace platform
