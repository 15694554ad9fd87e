/*
 * Turns drawing, waiting and scheduled input into one repeatable sequence of events. The display
 * and the OpenGL context both end in framePresented, which stores the frame, passes it to the
 * sink, advances the clock and moves scheduled messages that have fallen due into the queue.
 * peekMessage and getMessage read that queue, and dispatchMessage hands a message to its window's
 * procedure. A window enters itself in the queue and in the platform's list when constructed and
 * has left both once destructed, so it needs the platform alive throughout.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// Must agree with the factor 10 in performanceCounter: 10,000,000 counts per second over 1,000,000
// microseconds per second.
constexpr uint64_t CounterFrequency = 10'000'000;  // 10 MHz: ten counts per microsecond
// Bounds the back buffer: at 8192 x 8192 it takes 128 MiB.
constexpr int MaxDisplaySide = 8192;

// The 16-bit back buffer, kept in memory; present hands it to the platform.
class HeadlessDisplay : public Display16 {
 public:
  HeadlessDisplay(HeadlessPlatform& platform, int width, int height)
      : platform_(platform), width_(width), height_(height), pixels_(size_t(width) * height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  uint32_t redMask() const override { return platform_.redMask(); }
  // A second lock fails until unlock. The pointer stays good because pixels_ is never resized, and
  // the pitch is in bytes: 640 pixels give 1280.
  bool lock(LockedSurface& surface) override {
    if (locked_) return false;
    locked_ = true;
    surface.pixels = pixels_.data();
    surface.pitch = width_ * 2;
    return true;
  }
  void unlock() override { locked_ = false; }
  bool clear(uint16_t value) override {
    if (locked_) return false;
    std::fill(pixels_.begin(), pixels_.end(), value);
    return true;
  }
  // A refused present never reaches framePresented, so no frame is counted, no virtual time passes
  // and no scheduled message is released by it.
  PresentResult present() override {
    if (locked_) return PresentResult::Failed;
    if (platform_.surfacesLost()) return PresentResult::SurfaceLost;
    platform_.framePresented(pixels_.data(), width_, height_, width_ * 2);
    return PresentResult::Shown;
  }
  // The lost state belongs to the platform, so restoring one display revives them all; the pixels
  // are kept.
  bool restore() override {
    platform_.surfacesRestored();
    return true;
  }

 private:
  HeadlessPlatform& platform_;
  int width_, height_;
  std::vector<uint16_t> pixels_;
  bool locked_ = false;
};

// The offscreen context as the engine sees it: every swap is a presented frame.
class HeadlessGlContext : public GlContext {
 public:
  HeadlessGlContext(HeadlessPlatform& platform, std::unique_ptr<OffscreenGlContext> context)
      : platform_(platform), context_(std::move(context)) {}
  bool makeCurrent() override { return context_->makeCurrent(); }
  void swapBuffers() override {
    int width = 0, height = 0;
    // Read before the swap, because OpenGL leaves the back buffer's contents undefined afterwards.
    // picture_ is a member so that its storage is reused from frame to frame.
    context_->readPicture(picture_, width, height);
    context_->swapBuffers();
    platform_.framePresented(picture_.data(), width, height, width * 2);
  }
  void drawableSize(int& width, int& height) const override {
    context_->drawableSize(width, height);
  }
  Rect viewport() const override { return context_->viewport(); }

 private:
  HeadlessPlatform& platform_;
  std::unique_ptr<OffscreenGlContext> context_;
  std::vector<uint16_t> picture_;
};

// What openSoundDevice hands out: the platform keeps the device itself, so that tests can
// still read what was heard after the engine has let go of it.
class SharedSoundDevice : public SoundDevice {
 public:
  explicit SharedSoundDevice(std::shared_ptr<HeadlessSoundDevice> device)
      : device_(std::move(device)) {}
  std::unique_ptr<SoundBuffer> createBuffer(uint32_t bytes, const PcmFormat& format) override {
    return device_->createBuffer(bytes, format);
  }
  PcmFormat outputFormat() const override { return device_->outputFormat(); }

 private:
  std::shared_ptr<HeadlessSoundDevice> device_;
};

// Selects the messages that deliver passes to track. Since track copies x and y from whatever it
// is given, other kinds must be kept out or they would move the pointer.
bool isPointerMessage(MessageKind kind) {
  switch (kind) {
    case MessageKind::MouseMove:
    case MessageKind::LButtonDown:
    case MessageKind::LButtonUp:
    case MessageKind::RButtonDown:
    case MessageKind::RButtonUp:
    case MessageKind::MButtonDown:
    case MessageKind::MButtonUp:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, const WindowDesc& desc,
                               WindowProcedure* procedure)
    : platform_(platform),
      caption_(desc.caption),
      fullScreen_(desc.fullScreen),
      width_(desc.clientWidth),
      height_(desc.clientHeight),
      pointerX_(desc.clientWidth / 2),
      pointerY_(desc.clientHeight / 2) {
  // Registration comes first so that the procedure is already known when createWindow sends
  // Create.
  platform_.queue().registerWindow(*this, procedure);
  platform_.windowCreated(this);
}

HeadlessWindow::~HeadlessWindow() {
  // destroy() has already unregistered a destroyed window, but that window stays in the platform's
  // list until here, so windowGone runs in both cases.
  if (!destroyed_) platform_.queue().unregisterWindow(*this);
  platform_.windowGone(this);
}

void HeadlessWindow::warpPointer(int x, int y) {
  // A warp to the current position posts nothing, so a procedure that recentres the pointer on
  // every move does not feed itself moves without end.
  if (destroyed_ || (x == pointerX_ && y == pointerY_)) return;
  Message move;
  move.kind = MessageKind::MouseMove;
  move.window = this;
  move.x = x;
  move.y = y;
  move.flags = buttons_;
  // Tracked at once, not when the message is handled: a second warp to the same place is then
  // recognised even while the first move is still queued.
  track(move);
  platform_.queue().post(move);
}

Rect HeadlessWindow::clientRect() const {
  return Rect{left_, top_, left_ + width_, top_ + height_};
}

void HeadlessWindow::moveTo(int x, int y) {
  left_ = x;
  top_ = y;
}

void HeadlessWindow::defaultProcedure(const Message& message) {
  defaultWindowProcedure(*this, message);
}

// Ends the window but not the object, which its owner still holds. The flag is set before Destroy
// is sent, so a nested call from the procedure returns at once; unregistering waits until after
// the send, because it removes the procedure and drops the window's queued messages.
void HeadlessWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Message message;
  message.kind = MessageKind::Destroy;
  message.window = this;
  platform_.queue().send(message);
  platform_.queue().unregisterWindow(*this);
}

// Takes the position from the message but works out the buttons from its kind, ignoring
// message.flags. With left held, a right press leaves both bits set, and a left release then
// clears only the left one.
void HeadlessWindow::track(const Message& message) {
  pointerX_ = message.x;
  pointerY_ = message.y;
  auto press = [&](unsigned button, bool down) {
    buttons_ = down ? buttons_ | button : buttons_ & ~button;
  };
  switch (message.kind) {
    case MessageKind::LButtonDown:
      press(MkLButton, true);
      break;
    case MessageKind::LButtonUp:
      press(MkLButton, false);
      break;
    case MessageKind::RButtonDown:
      press(MkRButton, true);
      break;
    case MessageKind::RButtonUp:
      press(MkRButton, false);
      break;
    case MessageKind::MButtonDown:
      press(MkMButton, true);
      break;
    case MessageKind::MButtonUp:
      press(MkMButton, false);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
HeadlessPlatform::HeadlessPlatform(const HeadlessSettings& settings)
    : settings_(settings), clock_(std::make_shared<VirtualClock>()) {}

HeadlessPlatform::~HeadlessPlatform() = default;

uint64_t HeadlessPlatform::performanceCounter() {
  return clock_->microseconds * 10;
}

uint64_t HeadlessPlatform::performanceFrequency() {
  return CounterFrequency;
}

// Divides the running total, so rounding does not build up: frames of 16667 microseconds give 16,
// 33, then 50. The 32-bit result wraps after about 49.7 days of virtual time.
uint32_t HeadlessPlatform::tickCount() {
  return uint32_t(clock_->microseconds / 1000);
}

void HeadlessPlatform::wait(uint32_t milliseconds) {
  // Widened before multiplying, as a 32-bit product would overflow above 4,294,967 ms, about 72
  // minutes. Scheduled messages go by frames, so waiting releases none.
  clock_->microseconds += uint64_t(milliseconds) * 1000;
}

std::unique_ptr<Window> HeadlessPlatform::createWindow(const WindowDesc& desc,
                                                       WindowProcedure* procedure) {
  if (desc.clientWidth <= 0 || desc.clientHeight <= 0) return nullptr;
  auto window = std::make_unique<HeadlessWindow>(*this, desc, procedure);
  Message create;
  create.kind = MessageKind::Create;
  create.window = window.get();
  queue_.send(create);
  return window;
}

bool HeadlessPlatform::peekMessage(Message& message, bool remove) {
  // Also needed here, not just after a present, so that messages scheduled for frame 0 arrive
  // before anything is drawn.
  deliverDue();
  return queue_.peek(message, remove);
}

bool HeadlessPlatform::getMessage(Message& message) {
  deliverDue();
  // Releases the earliest frame's whole group and repeats only if deliver dropped all of it. With
  // 3 frames presented and messages at 50, 50 and 90, both at 50 arrive and 90 stays. Neither the
  // frame count nor the clock moves, and a pending quit counts as not empty.
  while (queue_.empty() && !scheduled_.empty()) {
    uint64_t frame = scheduled_.begin()->first;
    auto [first, last] = scheduled_.equal_range(frame);
    std::vector<Message> group;
    for (auto it = first; it != last; ++it) group.push_back(it->second);
    scheduled_.erase(first, last);
    for (auto& next : group) deliver(next);
  }
  if (!queue_.peek(message, true)) {
    message = Message{};  // nothing will ever come: end as the quit message does
    return false;
  }
  return message.kind != MessageKind::Quit;
}

void HeadlessPlatform::dispatchMessage(const Message& message) {
  queue_.dispatch(message);
}

void HeadlessPlatform::postQuitMessage(int code) {
  queue_.postQuit(code);
}

std::unique_ptr<Display16> HeadlessPlatform::openDisplay(Window& window, int width, int height,
                                                         bool fullScreen) {
  if (window.isDestroyed() || width <= 0 || height <= 0 || width > MaxDisplaySide ||
      height > MaxDisplaySide)
    return nullptr;
  // Changed only after the checks, so a refused display leaves the window's mode alone.
  window.setFullScreen(fullScreen);
  return std::make_unique<HeadlessDisplay>(*this, width, height);
}

std::unique_ptr<GlContext> HeadlessPlatform::createGlContext(Window& window) {
  // Cleared first so that an earlier failure's text does not survive a later success.
  glError_.clear();
  if (!settings_.offscreenGl) {
    glError_ = "the headless platform was given no offscreen OpenGL";
    return nullptr;
  }
  const Rect client = window.clientRect();
  std::unique_ptr<OffscreenGlContext> context =
      settings_.offscreenGl(client.width(), client.height(), glError_);
  if (!context) return nullptr;
  return std::make_unique<HeadlessGlContext>(*this, std::move(context));
}

std::unique_ptr<SoundDevice> HeadlessPlatform::openSoundDevice(const PcmFormat& output) {
  std::shared_ptr<HeadlessSoundDevice> device = createHeadlessSoundDevice(output, clock_);
  if (!device) return nullptr;
  // Copied before the move below, which empties `device`. Opening another device replaces this
  // reference; the earlier one then lives only as long as its other holders.
  soundDevice_ = device;
  return std::make_unique<SharedSoundDevice>(std::move(device));
}

void HeadlessPlatform::messageBox(const std::string& text, const std::string& caption) {
  messageBoxes_.push_back({text, caption});
  if (settings_.echoMessageBoxes) std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void HeadlessPlatform::scheduleMessage(uint64_t frame, const Message& message) {
  // Equal keys keep insertion order in a multimap. A frame already passed is accepted and
  // delivered at the next deliverDue.
  scheduled_.emplace(frame, message);
}

HeadlessWindow* HeadlessPlatform::window() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (!(*it)->isDestroyed()) return *it;
  return nullptr;
}

void HeadlessPlatform::windowCreated(HeadlessWindow* window) {
  windows_.push_back(window);
}

void HeadlessPlatform::windowGone(HeadlessWindow* window) {
  std::erase(windows_, window);
  // Scheduled messages addressed to it have nowhere to go any more.
  std::erase_if(scheduled_, [&](const auto& entry) { return entry.second.window == window; });
}

void HeadlessPlatform::framePresented(const uint16_t* pixels, int width, int height, int pitch) {
  ++framesPresented_;
  lastFrame_.width = width;
  lastFrame_.height = height;
  lastFrame_.redMask = settings_.redMask;
  lastFrame_.number = framesPresented_;
  lastFrame_.pixels.resize(size_t(width) * height);
  // Copied row by row because the source pitch may exceed width * 2, while the kept frame is
  // packed.
  for (int y = 0; y < height; ++y)
    std::memcpy(lastFrame_.pixels.data() + size_t(y) * width,
                reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * pitch, size_t(width) * 2);
  // The sink runs before the clock advances, so it sees the time at which the frame was presented,
  // with lastFrame_ already filled in.
  if (settings_.frameSink) settings_.frameSink(pixels, width, height, pitch, settings_.redMask);
  clock_->microseconds += settings_.microsecondsPerFrame;
  // Equality posts the quit once; frames presented after it has been taken do not post it again.
  if (settings_.quitAfterFrames != 0 && framesPresented_ == settings_.quitAfterFrames)
    queue_.postQuit(0);
  // Messages due now still come out ahead of a quit posted just above, because the queue yields
  // quit last.
  deliverDue();
}

void HeadlessPlatform::deliverDue() {
  // The map is sorted by frame, so the loop can stop at the first entry not yet due: after 2
  // frames, entries at 0 and 2 go and 3 stays.
  while (!scheduled_.empty() && scheduled_.begin()->first <= framesPresented_) {
    Message message = scheduled_.begin()->second;
    scheduled_.erase(scheduled_.begin());
    deliver(message);
  }
}

void HeadlessPlatform::deliver(Message message) {
  if (message.kind == MessageKind::Quit) {
    queue_.postQuit(message.code);
    return;
  }
  // Bound on arrival, not when scheduled, so input can be scheduled before its window exists. With
  // no live window the message is dropped.
  if (!message.window) message.window = window();
  auto* target = static_cast<HeadlessWindow*>(message.window);
  if (!target || target->isDestroyed()) return;
  // Tracked before posting, so the pointer state follows arrival in the queue and may run ahead of
  // what the procedure has handled.
  if (isPointerMessage(message.kind)) target->track(message);
  queue_.post(message);
}

std::unique_ptr<HeadlessPlatform> createHeadlessPlatform(const HeadlessSettings& settings) {
  return std::make_unique<HeadlessPlatform>(settings);
}

}  // namespace platform
