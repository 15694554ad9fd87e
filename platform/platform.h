#pragma once
// The platform layer: everything the engine, its back-ends and the tools need from the
// operating system. Its vocabulary is the one the game engine was designed around
// (window messages with virtual-key codes, a performance counter, a 16-bit display with a
// lockable back buffer, sound buffers with attenuations in hundredths of a decibel), so
// the code above it reads as it was designed. Two implementations exist: SDL2 (the real
// one) and headless (virtual clock, injected input, captured output). Nothing outside
// platform/ includes an SDL or POSIX header.
//
// Services that behave the same in both implementations (files, paths, profile strings,
// threads and events) are free functions in their own headers (files.h, profile.h,
// threads.h); this header holds what differs between the two.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Window;

// ---------------------------------------------------------------------------------------
// Virtual-key codes: the Windows values. Letters are 'A'..'Z' (65..90) as the user's
// keyboard layout labels them, digits '0'..'9' (48..57) by key position.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Escape = 27, Space = 32,
              PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
              Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107,
              Separator = 108, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, F12 = 123,
              LShift = 160, RShift = 161, LControl = 162, RControl = 163;
}  // namespace vk

// The button flag word carried by pointer and button messages.
constexpr unsigned MkLButton = 1, MkRButton = 2, MkShift = 4, MkControl = 8, MkMButton = 16;

enum class MessageKind {
  Quit,     // posted by postQuitMessage; getMessage returns false on it
  Create,   // sent to the procedure once, when the window is created
  Close,    // the user asked to close the window; the default procedure destroys it
  Destroy,  // the window is being destroyed
  KeyDown,  // key = virtual-key code; repeat set for auto-repeat
  KeyUp,
  MouseMove,  // x, y client coordinates (0..639, 0..479); flags = button flag word
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  MButtonDown,
  MButtonUp,
  Activate,  // active = 1 when the window gains focus, 0 when it loses it
};

struct Message {
  MessageKind kind = MessageKind::Quit;
  Window* window = nullptr;  // the window it belongs to (null for Quit)
  int key = 0;
  bool repeat = false;
  int x = 0, y = 0;
  unsigned flags = 0;
  int code = 0;  // Quit: the exit code; Activate: 1 active, 0 inactive
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// The window procedure: receives every message dispatched to its window.
// Messages it does not handle go to Window::defaultProcedure.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual void handleMessage(Window& window, const Message& message) = 0;
};

struct WindowDesc {
  int clientWidth = 640, clientHeight = 480;  // logical client area
  bool fullScreen = false;                    // desktop full screen, never a mode change
  std::string caption;
};

// One top-level window with a logical client area (640 x 480 for the game).
class Window {
 public:
  virtual ~Window() = default;
  // Sets / returns the caption text.
  virtual void setCaption(const std::string& caption) = 0;
  virtual std::string caption() const = 0;
  // Shows or hides the system pointer over the window. Callers keep calls balanced.
  virtual void showSystemCursor(bool shown) = 0;
  // Moves the pointer to a client position. Where the window system forbids it the
  // implementation emulates it, so that the messages that follow are the same.
  virtual void warpPointer(int x, int y) = 0;
  // Outer window rectangle and client rectangle, in screen coordinates.
  virtual Rect windowRect() const = 0;
  virtual Rect clientRect() const = 0;
  // Moves the outer window (screen coordinates); no size change.
  virtual void moveTo(int x, int y) = 0;
  // Full screen (desktop) on or off; Alt+Enter toggles it too.
  virtual void setFullScreen(bool on) = 0;
  virtual bool isFullScreen() const = 0;
  // False while the window is minimised or hidden, where nothing drawn would be seen.
  virtual bool isShown() const { return true; }
  // Waits for the display's next refresh tick when presenting does not wait for it (60 Hz
  // when the display reports no rate); returns at once where frames are not paced
  // (headless). Presents call it, and so does a frame that draws nothing.
  virtual void waitForRefresh() {}
  // True once after each press of Print Screen, which the window keeps for itself (the
  // program writes a screen capture); never where there is no keyboard (headless).
  virtual bool takeCaptureRequest() { return false; }
  // Handles the messages the engine's procedure passes on: Close destroys the window.
  virtual void defaultProcedure(const Message& message) = 0;
  // Destroys the window: its procedure receives Destroy. Safe to call twice.
  virtual void destroy() = 0;
  virtual bool isDestroyed() const = 0;
};

// ---------------------------------------------------------------------------------------
// The 16-bit display through which the software back-end presents.
enum class PresentResult { Shown, SurfaceLost, Failed };

struct LockedSurface {
  void* pixels = nullptr;
  int pitch = 0;  // bytes per row
};

class Display16 {
 public:
  virtual ~Display16() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Red mask of the pixel format: 0xF800 for 5-6-5, 0x7C00 for 5-5-5.
  virtual uint32_t redMask() const = 0;
  // Locks the back buffer for writing; false when it cannot be locked.
  virtual bool lock(LockedSurface& surface) = 0;
  virtual void unlock() = 0;
  // Fills the whole back buffer with one pixel value.
  virtual bool clear(uint16_t value) = 0;
  // Shows the back buffer in the window, scaled with its aspect ratio kept.
  virtual PresentResult present() = 0;
  // Restores lost surfaces after present reported SurfaceLost.
  virtual bool restore() = 0;
};

// An OpenGL 1.1 context on a window, current on the calling thread after creation.
class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool makeCurrent() = 0;
  virtual void swapBuffers() = 0;
  // Size of the drawable in real pixels (the back-end sets its viewport from it).
  virtual void drawableSize(int& width, int& height) const = 0;
  // Where the picture goes in the drawable (real pixels, top-left origin), letterboxed as
  // the platform's settings ask; glViewport takes (left, drawable height - bottom, width,
  // height). Implementations that do not letterbox give the whole drawable.
  virtual Rect viewport() const {
    int width = 0, height = 0;
    drawableSize(width, height);
    return Rect{0, 0, width, height};
  }
};

// ---------------------------------------------------------------------------------------
// Sound: buffers of PCM sound mixed into a 44100 Hz stereo output.
struct PcmFormat {
  uint32_t rate = 44100;
  uint16_t bits = 16;     // 8 (unsigned) or 16 (signed)
  uint16_t channels = 2;  // 1 or 2
  uint32_t blockAlign() const { return channels * bits / 8u; }
};

constexpr unsigned LockFromWriteCursor = 1, LockEntireBuffer = 2;
constexpr int32_t VolumeMax = 0, VolumeMin = -10000;  // hundredths of a decibel
constexpr int32_t PanLeft = -10000, PanCenter = 0, PanRight = 10000;

class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;  // stops the buffer
  virtual uint32_t size() const = 0;
  virtual PcmFormat format() const = 0;
  // Locks `bytes` bytes at `offset`, wrapping round the end: the second region is the
  // wrapped part (null and 0 when there is none). False when the range is invalid.
  virtual bool lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1,
                    void** region2, uint32_t* size2, unsigned flags) = 0;
  virtual void unlock(void* region1, uint32_t size1, void* region2, uint32_t size2) = 0;
  // Plays from the current position; a buffer that is not looping stops at its end and
  // its position goes back to 0.
  virtual void play(bool looping) = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  // Attenuation in hundredths of a decibel, VolumeMin .. VolumeMax.
  virtual void setVolume(int32_t hundredthsDb) = 0;
  // PanLeft .. PanRight: the other side is attenuated by |pan| hundredths of a decibel.
  virtual void setPan(int32_t hundredthsDb) = 0;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // A new stopped buffer of `bytes` bytes (silence), or null when the format is invalid.
  virtual std::unique_ptr<SoundBuffer> createBuffer(uint32_t bytes, const PcmFormat& format) = 0;
  virtual PcmFormat outputFormat() const = 0;
};

// ---------------------------------------------------------------------------------------
// The platform itself.
class Platform {
 public:
  virtual ~Platform() = default;

  // Clock. The headless clock moves only when a frame is presented or wait() is called.
  virtual uint64_t performanceCounter() = 0;
  virtual uint64_t performanceFrequency() = 0;
  virtual uint32_t tickCount() = 0;  // milliseconds since start
  // Waits: every busy wait of the engine goes through this call.
  virtual void wait(uint32_t milliseconds) = 0;

  // Windows and the message queue (Win32 meaning: peek, get, translate, dispatch).
  // createWindow sends Create to the procedure; null on failure.
  virtual std::unique_ptr<Window> createWindow(const WindowDesc& desc,
                                               WindowProcedure* procedure) = 0;
  // True when a message was there; `remove` takes it off the queue.
  virtual bool peekMessage(Message& message, bool remove) = 0;
  // Waits for a message; false when it is the quit message.
  virtual bool getMessage(Message& message) = 0;
  virtual void translateMessage(const Message& message) = 0;
  // Hands the message to the procedure of the window it belongs to.
  virtual void dispatchMessage(const Message& message) = 0;
  virtual void postQuitMessage(int code) = 0;

  // Displays. Null on failure. The display belongs to the window given.
  virtual std::unique_ptr<Display16> openDisplay(Window& window, int width, int height,
                                                 bool fullScreen) = 0;
  virtual std::unique_ptr<GlContext> createGlContext(Window& window) = 0;
  // Why the last createGlContext gave null (empty when it did not fail).
  virtual std::string glContextError() const { return {}; }
  // The desktop area not taken by panels, in screen coordinates.
  virtual Rect desktopWorkArea() = 0;

  // Sound output at the given format; null when no device can be opened.
  virtual std::unique_ptr<SoundDevice> openSoundDevice(const PcmFormat& output) = 0;

  // A message box with an OK button (headless records it).
  virtual void messageBox(const std::string& text, const std::string& caption) = 0;
};

}  // namespace platform
