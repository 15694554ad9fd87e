/*
 * Answers requests for a window, a display, an OpenGL context or a sound device with a null
 * pointer, whatever the arguments, so callers must check before using the result.
 */
#include "bench/render/null_platform.h"

std::unique_ptr<platform::Window> NullPlatform::createWindow(const platform::WindowDesc&,
                                                             platform::WindowProcedure*) {
  return nullptr;
}
std::unique_ptr<platform::Display16> NullPlatform::openDisplay(platform::Window&, int, int, bool) {
  return nullptr;
}
std::unique_ptr<platform::GlContext> NullPlatform::createGlContext(platform::Window&) {
  return nullptr;
}
std::unique_ptr<platform::SoundDevice> NullPlatform::openSoundDevice(const platform::PcmFormat&) {
  return nullptr;
}
