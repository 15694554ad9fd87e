#include "render/software/software_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "render/effects.h"
#include "render/renderer_base.h"
#include "render/software/band_workers.h"
#include "render/software/cube_scene.h"
#include "render/software/diagnostic_drawing.h"
#include "render/software/down_filter.h"
#include "render/software/draw_layer.h"
#include "render/window_placement.h"

namespace {

constexpr uint32_t Rgb565RedMask = 0xF800;
constexpr int MaxFrameSide = 8192;  // larger sizes are refused by SetSize
constexpr int FilterBandRows = 16;  // output rows per band of the filtered pass
constexpr int PlainBandRows = 32;   // rows per band of the plain pass

class SoftwareRenderer final : public RendererBase {
 public:
  SoftwareRenderer(platform::Platform* platform, int threads)
      : platform_(platform), workers_(threads) {}
  ~SoftwareRenderer() override {
    CloseDisplay();
    ReleaseBuffers();
  }

  bool Prepare() override {
    scene_.Prepare(cubeTiles_.get());
    return true;
  }

  void ReleaseBuffers() override {
    frame_.reset();
    scratch_.reset();
    bandBuffers_.reset();
    scene_.ReleaseScanlines();
  }

  const char* Describe(int kind) override {
    if (kind == 1)
      std::snprintf(describeText_.data(), describeText_.size(), "[SOFTWARE] - %d x %d (%d bits)",
                    width_, height_, bits_);
    else
      describeText_[0] = '\0';
    return describeText_.data();
  }

  bool OpenDisplay(void* instance, platform::Window* window, bool fullScreen) override {
    if (display_ != nullptr || window == nullptr || platform_ == nullptr) return false;
    instance_ = instance;
    window_ = window;
    if (window->isFullScreen() != fullScreen) window->setFullScreen(fullScreen);
    if (!fullScreen) CentreWindowInWorkArea(*platform_, *window);
    window->warpPointer(width_ >> 1, height_ >> 1);
    if (!CreateDisplay(width_, height_, fullScreen)) return false;
    display_->clear(0);
    ShowBackBuffer();
    display_->clear(0);
    fullScreen_ = fullScreen;
    return true;
  }

  void CloseDisplay() override { display_.reset(); }

  int GetPixelBits() override {
    // Without a display the frame is RGB565, the format of every other picture.
    if (display_ == nullptr) return 16;
    return display_->redMask() == Rgb565RedMask ? 16 : 15;
  }

  void Present() override {
    if (display_ == nullptr || frame_ == nullptr) return;
    platform::LockedSurface surface;
    if (!display_->lock(surface)) return;  // the frame is dropped
    CopyFrameRows(surface.pixels, surface.pitch, std::min(width_, display_->width()),
                  std::min(height_, display_->height()));
    display_->unlock();
    ShowBackBuffer();
  }

  bool BeginDirectFrame(int width, int height) override {
    if (directFrameActive_) return false;
    if ((width != width_ || height != height_) && !RecreateDisplay(width, height)) return false;
    if (display_ != nullptr) {
      display_->clear(0);
      ShowBackBuffer();
      display_->clear(0);
    }
    directWidth_ = width;
    directHeight_ = height;
    directFrameActive_ = true;
    return true;
  }

  bool EndDirectFrame() override {
    // Direct-frame mode ends even when the display cannot be brought back, so that the next
    // movie can start again.
    directFrameActive_ = false;
    if (directWidth_ != width_ || directHeight_ != height_) return RecreateDisplay(width_, height_);
    return true;
  }

  bool LockDirectFrame(void*& pixels, int& pitchBytes, int& bits) override {
    if (display_ == nullptr) return false;
    platform::LockedSurface surface;
    if (!display_->lock(surface)) return false;
    pixels = surface.pixels;
    pitchBytes = surface.pitch;
    bits = GetPixelBits();
    return true;
  }

  void UnlockDirectFrame(void*) override {
    if (display_ != nullptr) display_->unlock();
  }

  void PresentDirectFrame() override { ShowBackBuffer(); }

  void SetSize(int width, int height, int bits) override {
    RendererBase::SetSize(width, height, bits);
    ReleaseBuffers();
    if (width <= 0 || height <= 0 || width > MaxFrameSide || height > MaxFrameSide) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    frame_ = std::make_unique<Pixel16[]>(pixels);
    scratch_ = std::make_unique<Pixel16[]>(pixels);
    bandBuffers_ =
        std::make_unique<Pixel16[]>(static_cast<size_t>(workers_.threads()) * BandBufferPixels());
    scene_.ResizeScanlines(2 * height);
  }

  void InvalidateScene() override {}

  void RenderScene(int filter) override {
    if (++frameNumber_ == 0) frameNumber_ = 1;  // 0 marks vertices never projected
    if (frame_ == nullptr) return;
    if (sceneMode_ == 0) {
      CopyFlatScene();
    } else if (sceneMode_ == 1) {
      if (filter == 0) {
        RenderPlain();
      } else if (filter == 1) {
        RenderFiltered();
      }
    }
  }

  void CopyFrameTo(void* dst, int pitchBytes) override {
    CopyFrameRows(dst, pitchBytes, width_, height_);
  }
  Pixel16* GetFramePixels() override { return frame_.get(); }
  int GetFramePitch() override { return frame_ != nullptr ? width_ * 2 : 0; }
  void ReadFrame(void* dst, int pitchBytes) override { CopyFrameTo(dst, pitchBytes); }

  void DrawAngleMarker(float yaw, float pitch) override {
    int x, y;
    float inverseDepth;
    if (!ProjectAngles(yaw, pitch, x, y, inverseDepth)) EdgeTowards(CameraPoint(yaw, pitch), x, y);
    software::DrawAngleMarker(FrameTarget(), x, y);
  }

  void DrawText(int x, int y, const char* text, Pixel16 colour, bool opaque,
                Pixel16 backColour) override {
    software::DrawText(FrameTarget(), x, y, text, colour, opaque, backColour);
  }

  void DrawCameraLine(float x1, float y1, float z1, float x2, float y2, float z2,
                      Pixel16 colour) override {
    software::DrawCameraLine(FrameTarget(), viewport_, {x1, y1, z1}, {x2, y2, z2}, colour);
  }

  void ApplyEffects(float seconds) override {
    if (frame_ == nullptr) return;
    effects::ApplySoftwareEffects(effects_, seconds, FrameTarget(), scratch_.get());
  }

  void DrawLayer(const Layer& layer, int x, int y) override {
    if (frame_ != nullptr) software::DrawLayer(layer, x, y, FrameTarget());
  }

 private:
  // The scene is drawn in bands of rows, shared out among the band workers.
  void RenderPlain() {
    scene_.Build(camera_.viewMatrix, viewport_, frameNumber_);
    const int bands = (height_ + PlainBandRows - 1) / PlainBandRows;
    workers_.run(bands, [this](int band, int) {
      const int top = band * PlainBandRows;
      scene_.Fill(viewport_, top, std::min(top + PlainBandRows, height_),
                  frame_.get() + top * static_cast<ptrdiff_t>(width_), false);
    });
  }

  // The double-size picture is drawn and filtered down in bands of FilterBandRows output
  // rows, so that the part being worked on stays in the cache: each worker's band buffer
  // holds a band's 2 x FilterBandRows source rows and the first row of the next band, and
  // the worker filters it down at once.
  void RenderFiltered() {
    SetViewportSize(2 * width_, 2 * height_);
    scene_.Build(camera_.viewMatrix, viewport_, frameNumber_);
    const int bands = (height_ + FilterBandRows - 1) / FilterBandRows;
    workers_.run(bands, [this](int band, int worker) {
      const int top = band * FilterBandRows;
      const int rows = std::min(FilterBandRows, height_ - top);
      const bool bottom = top + rows == height_;
      const int sourceEnd = bottom ? 2 * height_ : 2 * (top + rows) + 1;
      Pixel16* source = bandBuffers_.get() + static_cast<size_t>(worker) * BandBufferPixels();
      // The filter reads only the even columns of odd rows; the others are not drawn.
      scene_.Fill(viewport_, 2 * top, sourceEnd, source, true);
      downFilter_.Apply(source, width_, rows, frame_.get() + top * static_cast<ptrdiff_t>(width_),
                        width_, bottom);
    });
    SetViewportSize(width_, height_);
  }

  size_t BandBufferPixels() const {
    return static_cast<size_t>(2 * FilterBandRows + 1) * 2 * static_cast<size_t>(width_);
  }

  // A direction behind the camera has no screen point: the marker goes to the frame's edge
  // on the side the direction lies (the clamp in the marker brings it there), so that it
  // shows which way to turn.
  void EdgeTowards(const Vec3& point, int& x, int& y) const {
    const float far = 4.0f * static_cast<float>(width_ + height_);
    const float length = std::max(std::fabs(point.x), std::fabs(point.y));
    const float nx = length > 0 ? point.x / length : 0, ny = length > 0 ? point.y / length : 0;
    x = RoundHalfAway(viewport_.centreX + nx * far);
    y = RoundHalfAway(viewport_.centreY - ny * far);
  }

  software::FrameSurface FrameTarget() { return {frame_.get(), width_, height_, width_}; }

  bool CreateDisplay(int width, int height, bool fullScreen) {
    if (platform_ == nullptr || window_ == nullptr || width <= 0 || height <= 0) return false;
    display_ = platform_->openDisplay(*window_, width, height, fullScreen);
    if (display_ == nullptr) return false;
    // The display may have sized the window anew.
    if (!fullScreen) KeepWindowInWorkArea(*platform_, *window_);
    viewport_.bits = GetPixelBits();
    return true;
  }

  bool RecreateDisplay(int width, int height) {
    display_.reset();
    return CreateDisplay(width, height, fullScreen_);
  }

  // Shows the back buffer; a lost surface is restored and the frame counts as shown, any
  // other failure drops the frame.
  void ShowBackBuffer() {
    if (display_ == nullptr) return;
    if (display_->present() == platform::PresentResult::SurfaceLost) display_->restore();
  }

  // Copies rows x columns of the frame to dst, rows pitchBytes (rounded down to even) apart.
  void CopyFrameRows(void* dst, int pitchBytes, int columns, int rows) {
    if (dst == nullptr || frame_ == nullptr) return;
    const ptrdiff_t pitch = pitchBytes & ~1;
    auto* out = static_cast<uint8_t*>(dst);
    const size_t rowBytes = static_cast<size_t>(std::max(columns, 0)) * 2;
    for (int row = 0; row < rows; ++row)
      std::memcpy(out + row * pitch, frame_.get() + static_cast<ptrdiff_t>(row) * width_, rowBytes);
  }

  void CopyFlatScene() {
    const int rows = std::min(height_, FlatImageHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(width_, FlatImageWidth)) * 2;
    for (int row = 0; row < rows; ++row)
      std::memcpy(frame_.get() + static_cast<ptrdiff_t>(row) * width_,
                  flatImage_.get() + static_cast<ptrdiff_t>(row) * FlatImageWidth, rowBytes);
  }

  platform::Platform* platform_;  // null: drawing without a display
  std::unique_ptr<platform::Display16> display_;
  std::unique_ptr<Pixel16[]> frame_;        // width x height
  std::unique_ptr<Pixel16[]> scratch_;      // width x height, for the ripple
  std::unique_ptr<Pixel16[]> bandBuffers_;  // one band of the double-size picture a worker
  CubeScene scene_;
  BandWorkers workers_;
  DownFilter downFilter_;
  uint32_t frameNumber_ = 0;
};

int ThreadsOrDefault(int threads) {
  return threads > 0 ? threads : DefaultRenderThreads();
}

}  // namespace

std::unique_ptr<Renderer> createSoftwareRenderer(platform::Platform& platform, int threads) {
  return std::make_unique<SoftwareRenderer>(&platform, ThreadsOrDefault(threads));
}

std::unique_ptr<Renderer> createOffscreenSoftwareRenderer(int threads) {
  return std::make_unique<SoftwareRenderer>(nullptr, ThreadsOrDefault(threads));
}
