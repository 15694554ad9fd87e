// The SDL platform driven for real: a private Xvfb server, xdotool for the user, import for
// the screen. Each case waits for the messages it expects, with a time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/platform_sdl/x_session.h"

namespace platform {
namespace {

class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xsession::start(error)) << error;
  }
  void TearDown() override { xsession::stop(); }
};
const ::testing::Environment* const kXServer = ::testing::AddGlobalTestEnvironment(new XServer);

const char* const kCaption = "panoplay window test";

// Records every message; Destroy posts the quit message, as the engine's procedure does.
class Recorder : public WindowProcedure {
 public:
  void handleMessage(Window& window, const Message& message) override {
    messages.push_back(message);
    if (message.kind == MessageKind::Destroy) platform->postQuitMessage(0);
    if (react) react(window, message);
    window.defaultProcedure(message);
  }
  Platform* platform = nullptr;
  std::vector<Message> messages;
  std::function<void(Window&, const Message&)> react;
};

bool isKey(const Message& m) {
  return m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp;
}
static bool isPointer(const Message& m) {
  return m.kind >= MessageKind::MouseMove && m.kind <= MessageKind::MButtonUp;
}

std::string describe(const std::vector<Message>& messages);

std::string describe(const Message& m) {
  std::ostringstream text;
  text << "kind " << int(m.kind) << " key " << m.key << (m.repeat ? " repeat" : "") << " at " << m.x
       << "," << m.y << " flags " << m.flags;
  return text.str();
}

std::string describe(const std::vector<Message>& messages) {
  std::string text;
  for (const Message& m : messages) text += describe(m) + "; ";
  return text;
}

class SdlWindowTest : public ::testing::Test {
 protected:
  // Opens the platform and one window with its focus, the pointer inside it.
  void open(const SdlSettings& settings = windowScale(1)) {
    std::string error;
    platform_ = createSdlPlatform(settings, &error);
    ASSERT_TRUE(platform_) << error;
    recorder_.platform = platform_.get();
    WindowDesc desc;
    desc.caption = kCaption;
    window_ = platform_->createWindow(desc, &recorder_);
    ASSERT_TRUE(window_);
    windowId_ = xsession::output(std::string("xdotool search --sync --name '") + kCaption + "'");
    while (!windowId_.empty() && windowId_.back() == '\n') windowId_.pop_back();
    ASSERT_FALSE(windowId_.empty());
    xdo("windowfocus --sync " + windowId_);
    ASSERT_TRUE(
        waitFor([](const Message& m) { return m.kind == MessageKind::Activate && m.code == 1; }));
    pointTo(5, 5);
    ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::MouseMove; }));
    recorder_.messages.clear();
  }

  static SdlSettings windowScale(int scale) {
    SdlSettings settings;
    settings.windowScale = scale;
    settings.filtering = SdlFiltering::Nearest;
    return settings;
  }

  void xdo(const std::string& arguments) {
    ASSERT_EQ(xsession::run("xdotool " + arguments), 0) << arguments;
  }

  // Puts the real pointer on a point of the window (window points).
  void pointTo(int x, int y) {
    Rect client = window_->clientRect();
    xdo("mousemove --sync " + std::to_string(client.left + x) + " " +
        std::to_string(client.top + y));
  }

  void pump() {
    Message message;
    while (platform_->peekMessage(message, true)) platform_->dispatchMessage(message);
  }

  // Pumps until a message received since the last clear matches, or two seconds pass.
  bool waitFor(const std::function<bool(const Message&)>& wanted, int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      pump();
      for (const Message& m : recorder_.messages)
        if (wanted(m)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform_->wait(2);
    }
  }

  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      pump();
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform_->wait(2);
    }
    return true;
  }

  std::vector<Message> taken(bool (*kind)(const Message&)) {
    std::vector<Message> result;
    for (const Message& m : recorder_.messages)
      if (kind(m)) result.push_back(m);
    recorder_.messages.clear();
    return result;
  }

  // The pointer's position relative to the window, from the X server.
  void pointerInWindow(int& x, int& y) {
    std::string location = xsession::output("xdotool getmouselocation --shell");
    int screenX = 0, screenY = 0;
    std::istringstream lines(location);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("X=", 0) == 0) screenX = std::stoi(line.substr(2));
      if (line.rfind("Y=", 0) == 0) screenY = std::stoi(line.substr(2));
    }
    Rect client = window_->clientRect();
    x = screenX - client.left;
    y = screenY - client.top;
  }

  Recorder recorder_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Window> window_;
  std::string windowId_;
};

TEST_F(SdlWindowTest, OpensWithTheClientAreaScaled) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    window_.reset();
    platform_.reset();
    open(windowScale(scale));
    Rect client = window_->clientRect();
    EXPECT_EQ(client.width(), 640 * scale);
    EXPECT_EQ(client.height(), 480 * scale);
    EXPECT_EQ(window_->caption(), kCaption);
    std::string geometry = xsession::output("xdotool getwindowgeometry " + windowId_);
    EXPECT_NE(geometry.find(std::to_string(640 * scale) + "x" + std::to_string(480 * scale)),
              std::string::npos)
        << geometry;
  }
}

struct KeyCase {
  const char* keysym;  // as xdotool names it
  int code;
};

// How many keys xdotool holds down to type a key: it presses the left Shift or Control
// key first to type the right one.
size_t pressedWith(int code) {
  return code == vk::RShift || code == vk::RControl ? 2 : 1;
}

TEST_F(SdlWindowTest, KeysArriveWithTheirVirtualKeyCodes) {
  const KeyCase cases[] = {
      {"a", 'A'},
      {"z", 'Z'},
      {"m", 'M'},
      {"1", '1'},
      {"0", '0'},
      {"F1", vk::F1},
      {"F5", vk::F1 + 4},
      {"F12", vk::F12},
      {"Left", vk::Left},
      {"Up", vk::Up},
      {"Right", vk::Right},
      {"Down", vk::Down},
      {"Home", vk::Home},
      {"End", vk::End},
      {"Prior", vk::PageUp},
      {"Next", vk::PageDown},
      {"Insert", vk::Insert},
      {"Delete", vk::Delete},
      {"Escape", vk::Escape},
      {"Return", vk::Return},
      {"Tab", vk::Tab},
      {"BackSpace", vk::Back},
      {"space", vk::Space},
      {"KP_Insert", vk::Numpad0},
      {"KP_End", vk::Numpad0 + 1},
      {"KP_Begin", vk::Numpad0 + 5},
      {"KP_Prior", vk::Numpad0 + 9},
      {"KP_Multiply", vk::Multiply},
      {"KP_Add", vk::Add},
      {"KP_Subtract", vk::Subtract},
      {"KP_Delete", vk::Decimal},
      {"KP_Divide", vk::Divide},
      {"KP_Enter", vk::Return},
      {"Shift_L", vk::LShift},
      {"Shift_R", vk::RShift},
      {"Control_L", vk::LControl},
      {"Control_R", vk::RControl},
  };
  open();
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.keysym);
    xdo(std::string("key ") + key.keysym);
    ASSERT_TRUE(waitFor([&](const Message& m) { return m.kind == MessageKind::KeyUp; }));
    std::vector<Message> keys = taken(isKey);
    ASSERT_EQ(keys.size(), pressedWith(key.code) * 2) << describe(keys);
    std::erase_if(keys, [&](const Message& m) { return m.key != key.code; });
    ASSERT_EQ(keys.size(), 2u) << describe(keys);
    EXPECT_EQ(keys[0].kind, MessageKind::KeyDown);
    EXPECT_FALSE(keys[0].repeat);
    EXPECT_EQ(keys[0].window, window_.get());
    EXPECT_EQ(keys[1].kind, MessageKind::KeyUp);
  }
}

TEST_F(SdlWindowTest, AHeldKeyRepeatsWithTheRepeatFlag) {
  open();
  xdo("keydown b");
  bool repeated =
      waitFor([](const Message& m) { return m.kind == MessageKind::KeyDown && m.repeat; });
  xdo("keyup b");
  ASSERT_TRUE(repeated);
  ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::KeyUp; }));
  std::vector<Message> keys = taken(isKey);
  ASSERT_GE(keys.size(), 3u);
  EXPECT_FALSE(keys.front().repeat);
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    EXPECT_EQ(keys[i].kind, MessageKind::KeyDown);
    EXPECT_EQ(keys[i].key, 'B');
    EXPECT_EQ(keys[i].repeat, i > 0);
  }
  EXPECT_EQ(keys.back().kind, MessageKind::KeyUp);
}

struct PointerCase {
  int scale;             // window scale at creation
  int width, height;     // size the window is then given (0: kept)
  int windowX, windowY;  // where the pointer goes, in window points
  int clientX, clientY;  // what the message reports
};

TEST_F(SdlWindowTest, PointerPositionsMapToTheClientArea) {
  const PointerCase cases[] = {
      {1, 0, 0, 10, 20, 10, 20},
      {1, 0, 0, 639, 479, 639, 479},
      {2, 0, 0, 21, 41, 10, 20},
      {2, 0, 0, 1279, 959, 639, 479},
      {2, 0, 0, 640, 480, 320, 240},
      // 1000 x 480: bars of 180 left and right.
      {1, 1000, 480, 180, 0, 0, 0},
      {1, 1000, 480, 500, 240, 320, 240},
      {1, 1000, 480, 819, 479, 639, 479},
      {1, 1000, 480, 100, 240, 0, 240},
      {1, 1000, 480, 900, 10, 639, 10},
      // 800 x 900: scale 1.25, bars of 150 above and below.
      {1, 800, 900, 400, 150, 320, 0},
      {1, 800, 900, 400, 450, 320, 240},
      {1, 800, 900, 799, 749, 639, 479},
  };
  int openScale = 0;
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale << " " << c.width << "x" << c.height << " "
                                      << c.windowX << "," << c.windowY);
    if (c.scale != openScale || c.width) {
      window_.reset();
      platform_.reset();
      open(windowScale(c.scale));
      openScale = c.scale;
      if (c.width) {
        xdo("windowsize --sync " + windowId_ + " " + std::to_string(c.width) + " " +
            std::to_string(c.height));
        ASSERT_TRUE(waitUntil([&] { return window_->clientRect().width() == c.width; }));
      }
    }
    pointTo(c.windowX == 300 ? 301 : 300, 300);
    pointTo(c.windowX, c.windowY);
    ASSERT_TRUE(waitFor([&](const Message& m) {
      return m.kind == MessageKind::MouseMove && m.x == c.clientX && m.y == c.clientY;
    })) << describe(recorder_.messages.empty() ? Message{} : recorder_.messages.back());
    recorder_.messages.clear();
  }
}

struct ClickCase {
  const char* actions;                                     // xdotool commands
  std::vector<std::pair<MessageKind, unsigned>> expected;  // button messages and flags
};

TEST_F(SdlWindowTest, ButtonsCarryTheFlagWordAfterTheChange) {
  using K = MessageKind;
  const ClickCase cases[] = {
      {"click 1", {{K::LButtonDown, MkLButton}, {K::LButtonUp, 0}}},
      {"click 3", {{K::RButtonDown, MkRButton}, {K::RButtonUp, 0}}},
      {"click 2", {{K::MButtonDown, MkMButton}, {K::MButtonUp, 0}}},
      {"keydown Shift_L click 3 keyup Shift_L",
       {{K::RButtonDown, MkRButton | MkShift}, {K::RButtonUp, MkShift}}},
      {"keydown Control_R click 1 keyup Control_R",
       {{K::LButtonDown, MkLButton | MkControl}, {K::LButtonUp, MkControl}}},
      {"mousedown 1 mousedown 3 mouseup 1 mouseup 3",
       {{K::LButtonDown, MkLButton},
        {K::RButtonDown, MkLButton | MkRButton},
        {K::LButtonUp, MkRButton},
        {K::RButtonUp, 0}}},
  };
  open(windowScale(2));
  pointTo(201, 101);
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.actions);
    xdo(c.actions);
    MessageKind last = c.expected.back().first;
    ASSERT_TRUE(waitFor([&](const Message& m) { return m.kind == last; }));
    std::vector<Message> buttons =
        taken([](const Message& m) { return isPointer(m) && m.kind != MessageKind::MouseMove; });
    ASSERT_EQ(buttons.size(), c.expected.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i].kind, c.expected[i].first) << i;
      EXPECT_EQ(buttons[i].flags, c.expected[i].second) << i;
      EXPECT_EQ(buttons[i].x, 100);
      EXPECT_EQ(buttons[i].y, 50);
    }
  }
  // A move with a button held carries the button.
  xdo("mousedown 1 mousemove_relative 4 0 mouseup 1");
  ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::LButtonUp; }));
  bool movedWithButton = false;
  for (const Message& m : recorder_.messages)
    if (m.kind == MessageKind::MouseMove) movedWithButton |= m.flags == MkLButton && m.x == 102;
  EXPECT_TRUE(movedWithButton);
}

}  // namespace
}  // namespace platform
