#pragma once
// The headless platform: the whole program runs without a window system or a sound
// device, on a virtual clock, with input injected as messages and output captured.
//
// - The clock moves only when a frame is presented (by microsecondsPerFrame) or wait() is
//   called (by the time asked), so runs never hang and repeat exactly.
// - Input: scheduleMessage(frame, message) queues a message once `frame` frames have been
//   presented (0: before the first). Messages without a window go to the live window.
// - Output: every presented frame goes to the frame sink and the last one is kept; message
//   boxes are recorded; the sound device is the mixer run on the virtual clock.
// - OpenGL only through an offscreen context that the settings' factory makes (the SDL
//   platform's offscreen driver): its pictures are presented frames like the display's.
//   Without a factory createGlContext returns null.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/message_queue.h"
#include "platform/platform.h"

namespace platform {

// Receives every presented frame: pixels in rows of `pitch` bytes, valid during the call.
using FrameSink =
    std::function<void(const uint16_t* pixels, int width, int height, int pitch, uint32_t redMask)>;

// An OpenGL context without a window system, on which the headless platform presents.
class OffscreenGlContext : public GlContext {
 public:
  // The picture about to be shown, RGB565 rows top first, drawable-sized.
  virtual void readPicture(std::vector<uint16_t>& pixels, int& width, int& height) = 0;
};
// Makes an offscreen context with a width x height drawable; null with the reason in error.
using OffscreenGlFactory =
    std::function<std::unique_ptr<OffscreenGlContext>(int width, int height, std::string& error)>;

struct HeadlessSettings {
  uint32_t redMask = 0xF800;               // 0xF800: 5-6-5; 0x7C00: 5-5-5
  uint64_t microsecondsPerFrame = 16667;   // virtual time one presented frame takes
  uint64_t quitAfterFrames = 0;            // posts the quit message (code 0) then; 0: never
  Rect desktopWorkArea{0, 0, 1920, 1040};  // what desktopWorkArea() reports
  FrameSink frameSink;                     // may be empty
  bool echoMessageBoxes = false;           // also print message boxes on standard error
  OffscreenGlFactory offscreenGl;          // empty: no OpenGL
};

// A presented frame, rows packed (width pixels each).
struct HeadlessFrame {
  std::vector<uint16_t> pixels;
  int width = 0, height = 0;
  uint32_t redMask = 0;
  uint64_t number = 0;  // 1 for the first frame presented
};

struct RecordedMessageBox {
  std::string text, caption;
};

class HeadlessPlatform;

// A window without a window system: it keeps its caption, whether the system pointer is
// shown, and the pointer position (moved by injected pointer messages and by warpPointer).
// It must not outlive its platform.
class HeadlessWindow : public Window {
 public:
  HeadlessWindow(HeadlessPlatform& platform, const WindowDesc& desc, WindowProcedure* procedure);
  ~HeadlessWindow() override;

  void setCaption(const std::string& caption) override { caption_ = caption; }
  std::string caption() const override { return caption_; }
  void showSystemCursor(bool shown) override { cursorShown_ = shown; }
  // A position other than the pointer's moves it there and posts a MouseMove to it, as
  // window systems do when the pointer is warped.
  void warpPointer(int x, int y) override;
  Rect windowRect() const override { return clientRect(); }
  Rect clientRect() const override;
  void moveTo(int x, int y) override;
  void setFullScreen(bool on) override { fullScreen_ = on; }
  bool isFullScreen() const override { return fullScreen_; }
  void defaultProcedure(const Message& message) override;
  void destroy() override;
  bool isDestroyed() const override { return destroyed_; }

  bool cursorShown() const { return cursorShown_; }
  int pointerX() const { return pointerX_; }
  int pointerY() const { return pointerY_; }
  // The button flag word of the buttons held down.
  unsigned buttons() const { return buttons_; }
  // Follows a pointer or button message on its way into the queue.
  void track(const Message& message);

 private:
  HeadlessPlatform& platform_;
  std::string caption_;
  bool cursorShown_ = true, fullScreen_, destroyed_ = false;
  int left_ = 0, top_ = 0, width_, height_;
  int pointerX_, pointerY_;
  unsigned buttons_ = 0;
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(const HeadlessSettings& settings);
  ~HeadlessPlatform() override;

  // Performance counter at 10 MHz of virtual time; tick count in virtual milliseconds.
  uint64_t performanceCounter() override;
  uint64_t performanceFrequency() override;
  uint32_t tickCount() override;
  // Advances the virtual clock by the time asked, at once.
  void wait(uint32_t milliseconds) override;

  // Sends Create to the procedure. The window must not outlive the platform.
  std::unique_ptr<Window> createWindow(const WindowDesc& desc, WindowProcedure* procedure) override;
  bool peekMessage(Message& message, bool remove) override;
  // With nothing queued, the next scheduled messages arrive at once (waiting for input that
  // only presented frames could release would never end); with none left it returns false
  // as for the quit message.
  bool getMessage(Message& message) override;
  void translateMessage(const Message&) override {}
  void dispatchMessage(const Message& message) override;
  void postQuitMessage(int code) override;

  std::unique_ptr<Display16> openDisplay(Window& window, int width, int height,
                                         bool fullScreen) override;
  // An offscreen context of the window's client size, when the settings give a factory.
  std::unique_ptr<GlContext> createGlContext(Window& window) override;
  std::string glContextError() const override { return glError_; }
  Rect desktopWorkArea() override { return settings_.desktopWorkArea; }
  // The headless sound device on the virtual clock; it stays reachable through
  // soundDevice() for as long as the platform lives.
  std::unique_ptr<SoundDevice> openSoundDevice(const PcmFormat& output) override;
  void messageBox(const std::string& text, const std::string& caption) override;

  // --- What tests and headless runs use -----------------------------------------------
  std::shared_ptr<VirtualClock> clock() const { return clock_; }
  // Queues `message` once `frame` frames have been presented; messages for the same frame
  // arrive in the order they were scheduled. A Quit message posts the quit message.
  void scheduleMessage(uint64_t frame, const Message& message);
  void setFrameSink(FrameSink sink) { settings_.frameSink = std::move(sink); }
  // The last presented frame; null before the first.
  const HeadlessFrame* lastFrame() const { return framesPresented_ ? &lastFrame_ : nullptr; }
  uint64_t framesPresented() const { return framesPresented_; }
  const std::vector<RecordedMessageBox>& messageBoxes() const { return messageBoxes_; }
  // The sound device last opened; null before the first openSoundDevice.
  HeadlessSoundDevice* soundDevice() const { return soundDevice_.get(); }
  // Makes every display report SurfaceLost on present until one of them is restored, as
  // when another program takes the screen.
  void loseSurfaces() { surfacesLost_ = true; }
  // The live window (the last created that is not destroyed); null when none.
  HeadlessWindow* window() const;

  // --- Used by the headless window and display ------------------------------------------
  void windowCreated(HeadlessWindow* window);
  void windowGone(HeadlessWindow* window);
  MessageQueue& queue() { return queue_; }
  // Records one presented frame and lets virtual time pass.
  void framePresented(const uint16_t* pixels, int width, int height, int pitch);
  uint32_t redMask() const { return settings_.redMask; }
  bool surfacesLost() const { return surfacesLost_; }
  void surfacesRestored() { surfacesLost_ = false; }

 private:
  // Moves every scheduled message that is due into the queue.
  void deliverDue();
  void deliver(Message message);

  HeadlessSettings settings_;
  std::shared_ptr<VirtualClock> clock_;
  MessageQueue queue_;
  std::multimap<uint64_t, Message> scheduled_;  // by frame, in scheduling order
  std::vector<HeadlessWindow*> windows_;
  uint64_t framesPresented_ = 0;
  bool surfacesLost_ = false;
  HeadlessFrame lastFrame_;
  std::vector<RecordedMessageBox> messageBoxes_;
  std::shared_ptr<HeadlessSoundDevice> soundDevice_;
  std::string glError_;
};

std::unique_ptr<HeadlessPlatform> createHeadlessPlatform(const HeadlessSettings& settings);

}  // namespace platform
