#pragma once
// The 16-bit display on an SDL window: a back buffer in memory, converted at present time
// into a streaming texture of the renderer's own 32-bit format and drawn scaled with bars.

#include <SDL.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/pixel_convert.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

class SdlDisplay16 : public Display16, public WindowAttachment {
 public:
  // Null when SDL has no renderer for the window; the reason is in SDL_GetError.
  static std::unique_ptr<SdlDisplay16> open(SdlWindow& window, int width, int height,
                                            bool fullScreen);
  ~SdlDisplay16() override;

  int width() const override { return width_; }
  int height() const override { return height_; }
  uint32_t redMask() const override { return redMask_; }
  bool lock(LockedSurface& surface) override;
  void unlock() override;
  bool clear(uint16_t value) override;
  PresentResult present() override;
  bool restore() override;
  void windowGone() override;

  // The renderer's name and the texture format it is fed (tests and diagnostics).
  const char* rendererName() const;
  uint32_t textureFormat() const { return textureFormat_; }

 private:
  SdlDisplay16(SdlWindow& window, int width, int height);
  bool createRenderer();
  bool createTexture();
  void releaseRenderer();
  static int watchResets(void* self, SDL_Event* event);

  SdlWindow* window_;
  int width_, height_;
  uint32_t redMask_;
  std::vector<uint16_t> back_;
  // The back buffer as last shown: a present of the same pixels shows nothing new and is
  // skipped (a still scene then costs the window system nothing), unless the window was
  // exposed or changed since.
  std::vector<uint16_t> shown_;
  std::atomic<bool> redraw_ = true;
  bool locked_ = false;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t textureFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::unique_ptr<PixelConverter> converter_;
  std::atomic<bool> targetsLost_ = false;  // render targets reset: redraw
  std::atomic<bool> deviceLost_ = false;   // device reset: every texture is gone
};

}  // namespace platform
