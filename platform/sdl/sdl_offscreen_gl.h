#pragma once
// An OpenGL context without a window system, on SDL's offscreen video driver (EGL; on Mesa
// it renders with llvmpipe): what the headless platform presents through when a headless
// run asks for the OpenGL back-end.

#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"

namespace platform {

// A context with a width x height drawable, current on the calling thread; null with the
// reason in error. It starts SDL's video on the offscreen driver and stops it again when
// destroyed, so it must not be used while the SDL platform runs.
std::unique_ptr<OffscreenGlContext> createSdlOffscreenGlContext(int width, int height,
                                                                std::string& error);

}  // namespace platform
