/*
 * Gives callers without a screen the OpenGL context of a hidden SDL window, and copies its picture
 * out as 16-bit pixels. The factory starts SDL's video, makes the window and the context, and
 * hands all three to SdlOffscreenGlContext, which undoes them in reverse order. If a step fails,
 * the factory undoes the earlier ones itself. Callers draw, then call readPicture, then
 * swapBuffers.
 */
#include "platform/sdl/sdl_offscreen_gl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

class SdlOffscreenGlContext : public OffscreenGlContext {
 public:
  SdlOffscreenGlContext(SDL_Window* window, SDL_GLContext context, int width, int height)
      : window_(window), context_(context), width_(width), height_(height) {}
  ~SdlOffscreenGlContext() override {
    // The context is unbound before it is deleted, and the window and the video driver it depends
    // on go after it.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_VideoQuit();
  }

  bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
  void swapBuffers() override { SDL_GL_SwapWindow(window_); }
  void drawableSize(int& width, int& height) const override {
    width = width_;
    height = height_;
  }

  // Read from the buffer being drawn, before the swap.
  void readPicture(std::vector<uint16_t>& pixels, int& width, int& height) override {
    width = width_;
    height = height_;
    pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    std::vector<uint16_t> rows(pixels.size());
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows must be packed without gaps to fit the buffer. At the default alignment of 4, a row of
    // 5 pixels would take 12 bytes instead of 10 and run past its end.
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rows.data());
    glPopClientAttrib();
    // OpenGL returns the bottom row first, so the rows are turned over: at height 480, row 0 comes
    // from row 479.
    for (int row = 0; row < height_; ++row)
      std::copy_n(rows.begin() + static_cast<ptrdiff_t>(height_ - 1 - row) * width_, width_,
                  pixels.begin() + static_cast<ptrdiff_t>(row) * width_);
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  int width_, height_;
};

}  // namespace

std::unique_ptr<OffscreenGlContext> createSdlOffscreenGlContext(int width, int height,
                                                                std::string& error) {
  if (SDL_VideoInit("offscreen") != 0) {
    error = std::string("SDL's offscreen video driver could not start: ") + SDL_GetError();
    return nullptr;
  }
  // Set after SDL_VideoInit, which resets these attributes, and before the window, whose pixel
  // format is chosen from them.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  // OpenGL 1.1 with no profile: drivers give their compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_Window* window =
      SDL_CreateWindow("panoplay", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    // The reason is read before the clean-up calls, which could replace it.
    error = std::string("no offscreen OpenGL context: ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_VideoQuit();
    return nullptr;
  }
  return std::make_unique<SdlOffscreenGlContext>(window, context, width, height);
}

}  // namespace platform
