/*
 * Implements the platform interface with calls that return at once and keep no state: time stands
 * still, no message arrives, and the objects asked for come back as null pointers.
 */
#pragma once
// A platform with no windows and no displays: the software renderer draws without one.

#include "platform/platform.h"

class NullPlatform final : public platform::Platform {
 public:
  uint64_t performanceCounter() override { return 0; }
  // 1 and not 0, so that dividing a counter difference by the frequency stays valid and gives 0
  // seconds.
  uint64_t performanceFrequency() override { return 1; }
  uint32_t tickCount() override { return 0; }
  void wait(uint32_t) override {}
  std::unique_ptr<platform::Window> createWindow(const platform::WindowDesc&,
                                                 platform::WindowProcedure*) override;
  bool peekMessage(platform::Message&, bool) override { return false; }
  // Returns instead of blocking for a message; a loop that runs while this is true ends
  // immediately.
  bool getMessage(platform::Message&) override { return false; }
  void translateMessage(const platform::Message&) override {}
  void dispatchMessage(const platform::Message&) override {}
  void postQuitMessage(int) override {}
  std::unique_ptr<platform::Display16> openDisplay(platform::Window&, int, int, bool) override;
  std::unique_ptr<platform::GlContext> createGlContext(platform::Window&) override;
  platform::Rect desktopWorkArea() override { return {}; }
  std::unique_ptr<platform::SoundDevice> openSoundDevice(const platform::PcmFormat&) override;
  void messageBox(const std::string&, const std::string&) override {}
};
