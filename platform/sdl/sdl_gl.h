#pragma once
// An OpenGL context on an SDL window. The picture keeps its aspect ratio: the back-end
// draws into viewport(), and the bars around it are cleared to black after every swap.

#include <SDL.h>

#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

namespace platform {

class SdlGlContext : public GlContext, public WindowAttachment {
 public:
  // Null when the window cannot carry OpenGL or no context can be made; the reason is in
  // SDL_GetError. The context is current on the calling thread.
  static std::unique_ptr<SdlGlContext> create(SdlWindow& window);
  ~SdlGlContext() override;

  bool makeCurrent() override;
  void swapBuffers() override;
  void drawableSize(int& width, int& height) const override;
  Rect viewport() const override;
  void windowGone() override;

 private:
  SdlGlContext(SdlWindow& window, SDL_GLContext context);
  void clearBars();

  SdlWindow* window_;
  SDL_GLContext context_;
};

}  // namespace platform
