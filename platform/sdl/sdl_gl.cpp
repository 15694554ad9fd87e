/*
 * Ties an OpenGL context to an SDL window and keeps the area around the picture black. A swap
 * shows the frame, waits for the refresh if the window paces it, then clears the bars of the next
 * back buffer, so the context must be current. The context attaches to its window and is deleted
 * when either of the two goes.
 */
#include "platform/sdl/sdl_gl.h"

#include <SDL_opengl.h>

namespace platform {

std::unique_ptr<SdlGlContext> SdlGlContext::create(SdlWindow& window) {
  if (!(SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_OPENGL)) {
    SDL_SetError("the window was made without OpenGL support");
    return nullptr;
  }
  // OpenGL 1.1 with no profile: drivers give their compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GLContext context = SDL_GL_CreateContext(window.sdlWindow());
  if (!context) return nullptr;
  // Unpaced frames must not wait for a refresh either.
  if (!window.settings().paceFrames) SDL_GL_SetSwapInterval(0);
  return std::unique_ptr<SdlGlContext>(new SdlGlContext(window, context));
}

SdlGlContext::SdlGlContext(SdlWindow& window, SDL_GLContext context)
    : window_(&window), context_(context) {
  window_->attach(this);
}

SdlGlContext::~SdlGlContext() {
  if (window_) windowGone();
}

void SdlGlContext::windowGone() {
  // The context is released from the thread before it is deleted, and window_ is still needed for
  // that call.
  if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_->sdlWindow(), nullptr);
  SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  window_->detach(this);
  window_ = nullptr;
}

bool SdlGlContext::makeCurrent() {
  return window_ && SDL_GL_MakeCurrent(window_->sdlWindow(), context_) == 0;
}

void SdlGlContext::swapBuffers() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_->sdlWindow());
  window_->waitForRefresh();
  clearBars();
}

void SdlGlContext::drawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_->sdlWindow(), &width, &height);
}

// Rows count from the top here, while clearBars flips them for OpenGL. The rectangle is empty once
// the window is gone.
Rect SdlGlContext::viewport() const {
  if (!window_) return Rect{};
  WindowGeometry geometry = window_->geometry();
  SDL_GL_GetDrawableSize(window_->sdlWindow(), &geometry.drawable.width, &geometry.drawable.height);
  return pictureRect(geometry);
}

// With a 1000 x 1000 drawable and a picture from top 125 to bottom 875 across the full width, the
// bar below covers OpenGL rows 0 to 125 and the one above 875 to 1000. The side bars have no width
// and are skipped. A picture that fills the drawable returns before any OpenGL state is touched.
void SdlGlContext::clearBars() {
  int width, height;
  drawableSize(width, height);
  Rect picture = viewport();
  if (picture.left == 0 && picture.top == 0 && picture.width() == width &&
      picture.height() == height)
    return;
  // Scissored clears of the four bars, in OpenGL's bottom-up rows; the back-end's state
  // is put back as it was.
  const Rect bars[4] = {
      {0, 0, width, height - picture.bottom},                                // below the picture
      {0, height - picture.top, width, height},                              // above it
      {0, height - picture.bottom, picture.left, height - picture.top},      // left
      {picture.right, height - picture.bottom, width, height - picture.top}  // right
  };
  glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  for (const Rect& bar : bars) {
    if (bar.width() <= 0 || bar.height() <= 0) continue;
    glScissor(bar.left, bar.top, bar.width(), bar.height());
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glPopAttrib();
}

}  // namespace platform
