/*
 * Keeps a 16-bit back buffer in memory and, on present, converts it into a streaming texture that
 * the renderer scales into the window. Drawing goes lock, write, unlock, present; clear and
 * present refuse while the buffer is locked. An SDL event watch raises flags for lost targets, a
 * lost device or a changed window. After a loss, present answers SurfaceLost until restore has
 * succeeded.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// The 32-bit formats SDL's renderers take natively, with where each channel sits.
struct NativeFormat {
  uint32_t format;
  Pixel32Layout layout;
};
// RGB888 and BGR888 share the layouts of ARGB8888 and ABGR8888, since their top byte is unused.
// The first entry doubles as the fallback of nativeFormatOf.
constexpr std::array<NativeFormat, 6> kNativeFormats{{
    {SDL_PIXELFORMAT_ARGB8888, {16, 8, 0, 24}},
    {SDL_PIXELFORMAT_ABGR8888, {0, 8, 16, 24}},
    {SDL_PIXELFORMAT_RGB888, {16, 8, 0, 24}},
    {SDL_PIXELFORMAT_BGR888, {0, 8, 16, 24}},
    {SDL_PIXELFORMAT_RGBA8888, {24, 16, 8, 0}},
    {SDL_PIXELFORMAT_BGRA8888, {8, 16, 24, 0}},
}};

// The renderer's first 32-bit format that we can write directly.
const NativeFormat& nativeFormatOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    for (uint32_t i = 0; i < info.num_texture_formats; ++i)
      for (const NativeFormat& native : kNativeFormats)
        if (native.format == info.texture_formats[i]) return native;
  }
  return kNativeFormats[0];
}

SDL_Rect toSdl(const Rect& rect) {
  return SDL_Rect{rect.left, rect.top, rect.width(), rect.height()};
}

}  // namespace

std::unique_ptr<SdlDisplay16> SdlDisplay16::open(SdlWindow& window, int width, int height,
                                                 bool fullScreen) {
  if (width <= 0 || height <= 0) {
    SDL_SetError("display size %dx%d is not valid", width, height);
    return nullptr;
  }
  window.setFullScreen(fullScreen);
  // From here the destructor cleans up a failed start: it removes the event watch, frees a
  // renderer left without a texture and detaches from the window.
  std::unique_ptr<SdlDisplay16> display(new SdlDisplay16(window, width, height));
  if (!display->createRenderer() || !display->createTexture()) return nullptr;
  return display;
}

SdlDisplay16::SdlDisplay16(SdlWindow& window, int width, int height)
    : window_(&window),
      width_(width),
      height_(height),
      redMask_(window.settings().pixels555 ? 0x7C00 : 0xF800),
      back_(size_t(width) * size_t(height), 0) {
  window_->attach(this);
  SDL_AddEventWatch(&SdlDisplay16::watchResets, this);
}

SdlDisplay16::~SdlDisplay16() {
  SDL_DelEventWatch(&SdlDisplay16::watchResets, this);
  releaseRenderer();
  if (window_) window_->detach(this);
}

// The renderer draws on the window, so it is released before the link is cut. The null pointer
// keeps the destructor from detaching again; present then returns before it reaches window_, and
// restore answers false.
void SdlDisplay16::windowGone() {
  releaseRenderer();
  window_->detach(this);
  window_ = nullptr;
}

// SDL can call a watch on whichever thread adds the event, so this sets atomic flags and leaves
// the rendering work to present and restore.
int SdlDisplay16::watchResets(void* self, SDL_Event* event) {
  auto* display = static_cast<SdlDisplay16*>(self);
  if (event->type == SDL_RENDER_TARGETS_RESET) display->targetsLost_ = true;
  if (event->type == SDL_RENDER_DEVICE_RESET) display->deviceLost_ = true;
  if (event->type == SDL_WINDOWEVENT && display->window_ &&
      event->window.windowID == SDL_GetWindowID(display->window_->sdlWindow()))
    display->redraw_ = true;
  return 0;
}

bool SdlDisplay16::createRenderer() {
  SDL_Window* window = window_->sdlWindow();
  const uint32_t vsync = window_->settings().paceFrames ? SDL_RENDERER_PRESENTVSYNC : 0;
  renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

bool SdlDisplay16::createTexture() {
  const NativeFormat& native = nativeFormatOf(renderer_);
  texture_ =
      SDL_CreateTexture(renderer_, native.format, SDL_TEXTUREACCESS_STREAMING, width_, height_);
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, window_->settings().filtering == SdlFiltering::Nearest
                                        ? SDL_ScaleModeNearest
                                        : SDL_ScaleModeLinear);
  // The converter's table depends on the red mask, which is fixed, and on the texture format, so a
  // restore that gets the same format keeps it.
  if (textureFormat_ != native.format)
    converter_ = std::make_unique<PixelConverter>(redMask_, native.layout);
  textureFormat_ = native.format;
  return true;
}

void SdlDisplay16::releaseRenderer() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

const char* SdlDisplay16::rendererName() const {
  SDL_RendererInfo info;
  return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

bool SdlDisplay16::lock(LockedSurface& surface) {
  if (locked_) return false;
  locked_ = true;
  surface.pixels = back_.data();
  surface.pitch = width_ * 2;
  return true;
}

void SdlDisplay16::unlock() {
  locked_ = false;
}

bool SdlDisplay16::clear(uint16_t value) {
  if (locked_) return false;
  std::fill(back_.begin(), back_.end(), value);
  return true;
}

PresentResult SdlDisplay16::present() {
  // Tested before the texture: a failed restore can leave none while deviceLost_ is still set, and
  // the caller then still hears SurfaceLost.
  if (targetsLost_ || deviceLost_) return PresentResult::SurfaceLost;
  if (!texture_ || locked_) return PresentResult::Failed;
  // The exchange takes the flag in one step. It starts out true, so the first present draws even
  // if the back buffer is unchanged.
  if (!redraw_.exchange(false) && back_ == shown_) {
    window_->waitForRefresh();
    return PresentResult::Shown;
  }
  redraw_ = true;  // until this present has got through
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return PresentResult::Failed;
  converter_->convert(back_.data(), width_ * 2, static_cast<uint32_t*>(pixels), pitch, width_,
                      height_);
  SDL_UnlockTexture(texture_);

  WindowGeometry geometry = window_->geometry();
  geometry.logical = Size{width_, height_};
  SDL_GetRendererOutputSize(renderer_, &geometry.drawable.width, &geometry.drawable.height);
  SDL_Rect target = toSdl(pictureRect(geometry));
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (SDL_RenderClear(renderer_) != 0 || SDL_RenderCopy(renderer_, texture_, nullptr, &target) != 0)
    return PresentResult::Failed;
  SDL_RenderPresent(renderer_);
  shown_ = back_;
  redraw_ = false;
  window_->waitForRefresh();
  // A reset reported while presenting means this frame was not seen.
  return targetsLost_ || deviceLost_ ? PresentResult::SurfaceLost : PresentResult::Shown;
}

bool SdlDisplay16::restore() {
  if (!window_) return false;
  if (deviceLost_ || !renderer_) {
    releaseRenderer();
    if (!createRenderer()) return false;
  }
  if (!texture_ && !createTexture()) return false;
  // The flags fall once renderer and texture both exist; an earlier return leaves them set, so
  // restore can be tried again. When just the targets were reset, both objects are kept and
  // redraw_ forces the repaint.
  targetsLost_ = deviceLost_ = false;
  redraw_ = true;
  return true;
}

}  // namespace platform
