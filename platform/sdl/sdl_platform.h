#pragma once
// The SDL2 implementation of the platform: one scaled window per game window, the message
// queue fed from SDL's events, a 16-bit display presented through SDL's renderer, OpenGL
// contexts, SDL's clock and SDL's audio output.

#include <memory>
#include <string>

#include "platform/platform.h"

namespace platform {

// How the logical client area (640 x 480) is fitted into the window; bars fill the rest.
enum class SdlScaling {
  AspectFit,  // the largest scale that fits, keeping the aspect ratio
  Integer,    // the largest whole multiple that fits (fit-down when even 1 does not)
};

enum class SdlFiltering { Nearest, Linear };

struct SdlSettings {
  SdlScaling scaling = SdlScaling::AspectFit;
  SdlFiltering filtering = SdlFiltering::Linear;
  // Silences the sound output while no window of the program has the focus.
  bool muteInBackground = true;
  // The player's volume, 0..100, applied to the whole sound output.
  int volume = 100;
  // Initial window size as a multiple of the client size; 0 picks the largest whole
  // multiple that fits the desktop's work area.
  int windowScale = 0;
  // Back buffer of the 16-bit display in 5-5-5 (red mask 0x7C00) instead of 5-6-5.
  bool pixels555 = false;
  // Emulates pointer warping with relative mouse mode even where the window system
  // allows warping (it always does so where warping is forbidden, as on Wayland).
  bool emulateWarp = false;
  // Keeps presented frames to the display's refresh rate: SDL's renderer asks for vsync
  // (which SDL imitates with a sleep where the driver has none), and where presenting does
  // not wait for the refresh the window sleeps to its beat (see FramePacer). Off where
  // frames are timed rather than watched: no vsync, no sleep, for either back-end.
  bool paceFrames = true;
};

// Starts SDL's video (the driver SDL picks, or the one SDL_VIDEODRIVER names). Null on
// failure, with the reason in *error when error is not null. At most one at a time; it
// must outlive every window, display and context it creates.
std::unique_ptr<Platform> createSdlPlatform(const SdlSettings& settings, std::string* error);

}  // namespace platform
