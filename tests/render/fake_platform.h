/*
 * Display calls made by the renderer end up as counters and values in one log, which belongs to
 * the platform and so adds up over successive displays. A display keeps references to the
 * platform's log, queue of present results and lock switch, so a test can change these while it is
 * open, and the platform must outlive it. Size, red mask and pitch are copied at opening, so later
 * changes reach the next display. Window and work area hold plain coordinates, and the remaining
 * platform calls do nothing or return fixed values.
 */
#pragma once
// A platform for renderer tests: windows and 16-bit displays that record what the renderer
// does with them, with failures that a test switches on.

#include <cstring>
#include <deque>
#include <vector>

#include "platform/platform.h"

namespace render_test {

// A display's destruction is counted as well, so created minus destroyed is the number still open.
struct DisplayLog {
  int created = 0, destroyed = 0;
  int lastWidth = 0, lastHeight = 0;
  bool lastFullScreen = false;
  int presents = 0, restores = 0, locks = 0, unlocks = 0;
  std::vector<uint16_t> clears;
};

class FakeDisplay final : public platform::Display16 {
 public:
  // The surface starts filled with 0xAB, so a pixel that was not written reads as 0xABAB rather
  // than as black.
  FakeDisplay(DisplayLog& log, int width, int height, uint32_t redMask, int pitch,
              std::deque<platform::PresentResult>& results, bool& lockFails)
      : log_(log),
        width_(width),
        height_(height),
        redMask_(redMask),
        pitch_(pitch),
        results_(results),
        lockFails_(lockFails),
        surface_(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0xAB) {}
  ~FakeDisplay() override { ++log_.destroyed; }

  int width() const override { return width_; }
  int height() const override { return height_; }
  uint32_t redMask() const override { return redMask_; }
  bool lock(platform::LockedSurface& surface) override {
    // Failed attempts count too, so locks can exceed unlocks without a missing unlock.
    ++log_.locks;
    if (lockFails_) return false;
    surface.pixels = surface_.data();
    surface.pitch = pitch_;
    return true;
  }
  void unlock() override { ++log_.unlocks; }
  bool clear(uint16_t value) override {
    log_.clears.push_back(value);
    // The fill runs over the padding at the row ends as well as the pixels.
    for (size_t i = 0; i + 1 < surface_.size(); i += 2) std::memcpy(&surface_[i], &value, 2);
    return true;
  }
  platform::PresentResult present() override {
    // Counted before the result is chosen, so lost and failed presents are included. Each call
    // takes one queued result; with an empty queue the frame is shown, so a test lists results
    // just up to the last unusual one.
    ++log_.presents;
    if (results_.empty()) return platform::PresentResult::Shown;
    const platform::PresentResult result = results_.front();
    results_.pop_front();
    return result;
  }
  bool restore() override {
    ++log_.restores;
    return true;
  }

  // The back buffer's pixel at (x, y).
  uint16_t pixel(int x, int y) const {
    // The pitch is in bytes and x in pixels: with a pitch of 1286, pixel (5, 2) starts at byte 2 *
    // 1286 + 10 = 2582. The coordinates must lie inside the display, as they are not checked.
    uint16_t value;
    std::memcpy(&value, &surface_[static_cast<size_t>(y) * pitch_ + 2 * x], 2);
    return value;
  }

 private:
  DisplayLog& log_;
  int width_, height_;
  uint32_t redMask_;
  int pitch_;
  std::deque<platform::PresentResult>& results_;
  bool& lockFails_;
  std::vector<uint8_t> surface_;
};

class FakeWindow final : public platform::Window {
 public:
  // Outer rectangle at (left, top); the frame adds 5 pixels left and right, 25 above
  // (the caption) and 5 below the client area.
  FakeWindow(int left, int top, int clientWidth, int clientHeight)
      : left_(left), top_(top), clientWidth_(clientWidth), clientHeight_(clientHeight) {}

  void setCaption(const std::string& caption) override { caption_ = caption; }
  std::string caption() const override { return caption_; }
  void showSystemCursor(bool) override {}
  // The position is stored as passed, without adding the window's corner.
  void warpPointer(int x, int y) override {
    pointerX = x;
    pointerY = y;
  }
  platform::Rect windowRect() const override {
    // A 640 x 480 client area gives an outer size of 650 x 510.
    return {left_, top_, left_ + clientWidth_ + 10, top_ + clientHeight_ + 30};
  }
  platform::Rect clientRect() const override {
    return {left_ + 5, top_ + 25, left_ + 5 + clientWidth_, top_ + 25 + clientHeight_};
  }
  void moveTo(int x, int y) override {
    left_ = x;
    top_ = y;
    ++moves;
  }
  void setFullScreen(bool on) override { fullScreen_ = on; }
  bool isFullScreen() const override { return fullScreen_; }
  void defaultProcedure(const platform::Message&) override {}
  void destroy() override { destroyed_ = true; }
  bool isDestroyed() const override { return destroyed_; }

  // The pointer stays at -1 until the first warp, which tells "not moved" from a warp to (0, 0).
  int pointerX = -1, pointerY = -1, moves = 0;

 private:
  int left_, top_, clientWidth_, clientHeight_;
  bool fullScreen_ = false, destroyed_ = false;
  std::string caption_;
};

class FakePlatform final : public platform::Platform {
 public:
  // Time stands still at zero; the frequency is 1, so dividing by it works.
  uint64_t performanceCounter() override { return 0; }
  uint64_t performanceFrequency() override { return 1; }
  uint32_t tickCount() override { return 0; }
  void wait(uint32_t) override {}
  std::unique_ptr<platform::Window> createWindow(const platform::WindowDesc&,
                                                 platform::WindowProcedure*) override {
    return nullptr;
  }
  bool peekMessage(platform::Message&, bool) override { return false; }
  bool getMessage(platform::Message&) override { return false; }
  void translateMessage(const platform::Message&) override {}
  void dispatchMessage(const platform::Message&) override {}
  void postQuitMessage(int) override {}
  std::unique_ptr<platform::Display16> openDisplay(platform::Window&, int width, int height,
                                                   bool fullScreen) override {
    // Checked before anything is recorded: a refused display changes neither the counts nor
    // lastDisplay.
    if (openFails) return nullptr;
    ++log.created;
    log.lastWidth = width;
    log.lastHeight = height;
    log.lastFullScreen = fullScreen;
    auto display = std::make_unique<FakeDisplay>(log, width, height, redMask, width * 2 + pitchPad,
                                                 presentResults, lockFails);
    // The caller receives ownership, so this pointer is valid until the caller destroys the
    // display.
    lastDisplay = display.get();
    return display;
  }
  std::unique_ptr<platform::GlContext> createGlContext(platform::Window&) override {
    return nullptr;
  }
  platform::Rect desktopWorkArea() override { return workArea; }
  std::unique_ptr<platform::SoundDevice> openSoundDevice(const platform::PcmFormat&) override {
    return nullptr;
  }
  void messageBox(const std::string&, const std::string&) override {}

  DisplayLog log;
  platform::Rect workArea{0, 0, 1920, 1080};
  uint32_t redMask = 0xF800;
  int pitchPad = 6;  // extra bytes per surface row, so that copies must honour the pitch
  bool openFails = false;
  bool lockFails = false;
  // Taken from the front, one per present, by whichever display is open.
  std::deque<platform::PresentResult> presentResults;
  FakeDisplay* lastDisplay = nullptr;  // the most recently opened display (may be gone)
};

}  // namespace render_test
