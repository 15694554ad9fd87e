// The SDL platform driven for real: a private Xvfb server, xdotool for the user, import for
// the screen. Each case waits for the messages it expects, with a time limit.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/platform_sdl/x_session.h"

namespace platform {
namespace {

// Google Test calls SetUp once before the first test and TearDown after the last, so the tests
// share one X server, and state left on it, such as a held key, carries over to the next test. A
// fatal failure in SetUp keeps the tests from running.
class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(xsession::start(error)) << error;
  }
  void TearDown() override { xsession::stop(); }
};
// Registered while globals are initialised, before main can run the tests. Google Test takes
// ownership of the environment, so nothing here may delete it.
const ::testing::Environment* const kXServer = ::testing::AddGlobalTestEnvironment(new XServer);

// open() finds the window by this text. It is placed between single quotes in a shell command and
// xdotool reads it as a pattern, so keep it free of quotes and pattern characters, and unlike
// other window titles.
const char* const kCaption = "panoplay window test";

// Records every message; Destroy posts the quit message, as the engine's procedure does.
class Recorder : public WindowProcedure {
 public:
  // The message is recorded before react runs, so whatever a reaction causes comes later in the
  // list. The default handling runs last, after the test has had its look.
  void handleMessage(Window& window, const Message& message) override {
    messages.push_back(message);
    // Needs the platform pointer, which open() sets before it creates the window.
    if (message.kind == MessageKind::Destroy) platform->postQuitMessage(0);
    if (react) react(window, message);
    window.defaultProcedure(message);
  }
  Platform* platform = nullptr;
  std::vector<Message> messages;
  // Optional hook, empty unless a test sets it. It may act on the window, for example warp the
  // pointer in answer to a move.
  std::function<void(Window&, const Message&)> react;
};

bool isKey(const Message& m) {
  return m.kind == MessageKind::KeyDown || m.kind == MessageKind::KeyUp;
}
// A range test on the enumeration: it relies on the move and button kinds lying together from
// MouseMove to MButtonUp. A kind inserted between them would count as a pointer message too.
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

// Nothing is opened automatically: each test calls open() with the settings it needs before it
// uses the window. The helpers then work on one shared record, recorder_.messages. Tests act
// through xdotool, pump until the expected message shows up, then compare what was recorded.
class SdlWindowTest : public ::testing::Test {
 protected:
  // Opens the platform and one window with its focus, the pointer inside it.
  void open(const SdlSettings& settings = windowScale(1)) {
    std::string error;
    platform_ = createSdlPlatform(settings, &error);
    ASSERT_TRUE(platform_) << error;
    // Must come before createWindow, since the procedure can be called from then on and uses this
    // pointer for Destroy.
    recorder_.platform = platform_.get();
    WindowDesc desc;
    desc.caption = kCaption;
    window_ = platform_->createWindow(desc, &recorder_);
    ASSERT_TRUE(window_);
    // With --sync the search waits until a matching window exists. The output ends in a newline,
    // which is stripped below because the id is pasted into the middle of later commands.
    windowId_ = xsession::output(std::string("xdotool search --sync --name '") + kCaption + "'");
    while (!windowId_.empty() && windowId_.back() == '\n') windowId_.pop_back();
    ASSERT_FALSE(windowId_.empty());
    // Sets the input focus directly, as no window manager is there to do it. Keys sent by xdotool
    // go to the focused window, so the tests may go on only after the Activate message has
    // arrived.
    xdo("windowfocus --sync " + windowId_);
    ASSERT_TRUE(
        waitFor([](const Message& m) { return m.kind == MessageKind::Activate && m.code == 1; }));
    pointTo(5, 5);
    ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::MouseMove; }));
    // Drops the messages of opening, focusing and the first move, so that tests can count from an
    // empty record.
    recorder_.messages.clear();
  }

  // Nearest filtering keeps colours unmixed when the picture is enlarged, which lets the screen
  // captures be compared for exact values.
  static SdlSettings windowScale(int scale) {
    SdlSettings settings;
    settings.windowScale = scale;
    settings.filtering = SdlFiltering::Nearest;
    return settings;
  }

  // Fails when xdotool exits with a non-zero status. ASSERT_* macros need a function returning
  // void, and they leave only the function they stand in.
  void xdo(const std::string& arguments) {
    ASSERT_EQ(xsession::run("xdotool " + arguments), 0) << arguments;
  }

  // Puts the real pointer on a point of the window (window points).
  void pointTo(int x, int y) {
    // The client rectangle is in screen coordinates, so adding the window point gives the screen
    // position that mousemove expects. Reading it anew on each call keeps this right after the
    // window has moved.
    Rect client = window_->clientRect();
    xdo("mousemove --sync " + std::to_string(client.left + x) + " " +
        std::to_string(client.top + y));
  }

  // Empties the queue without blocking. Messages reach the recorder through dispatchMessage, so a
  // test sees nothing new until something pumps.
  void pump() {
    Message message;
    while (platform_->peekMessage(message, true)) platform_->dispatchMessage(message);
  }

  // Pumps until a message received since the last clear matches, or two seconds pass.
  bool waitFor(const std::function<bool(const Message&)>& wanted, int timeoutMs = 2000) {
    // The whole record is searched after each pump, so a message that came before the call also
    // counts if the record has not been cleared since. The deadline is checked after the search,
    // which gives even a zero timeout one full look.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      pump();
      for (const Message& m : recorder_.messages)
        if (wanted(m)) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      // A short pause keeps the loop from spinning while the X server and xdotool do their work.
      platform_->wait(2);
    }
  }

  // Unlike waitFor, this tests the condition before pumping: if it already holds, the call returns
  // at once and dispatches nothing.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      pump();
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform_->wait(2);
    }
    return true;
  }

  // Returns the matching messages in order of arrival but clears the whole record, so messages of
  // other kinds are dropped as well. The filter is a plain function pointer: a lambda passed here
  // cannot capture.
  std::vector<Message> taken(bool (*kind)(const Message&)) {
    std::vector<Message> result;
    for (const Message& m : recorder_.messages)
      if (kind(m)) result.push_back(m);
    recorder_.messages.clear();
    return result;
  }

  // The pointer's position relative to the window, from the X server.
  void pointerInWindow(int& x, int& y) {
    // The --shell form prints one NAME=value pair per line. The rfind calls with position 0 test
    // whether a line starts with the wanted name.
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

  // Members are destroyed in reverse order: the window goes first, then the platform, and the
  // recorder last. The window can therefore still deliver messages to the recorder, and the
  // recorder can still reach the platform, while the window is going away.
  Recorder recorder_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Window> window_;
  std::string windowId_;
};

TEST_F(SdlWindowTest, OpensWithTheClientAreaScaled) {
  // At scale 2 the client area is 1280 x 960, which still fits the 1280 x 1024 screen.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    // Release the window before the platform that created it, the same order as the fixture's own
    // destruction.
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
    // On a busy machine xdotool can hold a key past the server's repeat delay: the repeats
    // are the server's, not what is tested here.
    std::erase_if(keys, [](const Message& m) { return m.repeat; });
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
  // The key is released before the result is asserted, so that a failure does not leave it held
  // down on the server the other tests share.
  xdo("keyup b");
  ASSERT_TRUE(repeated);
  ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::KeyUp; }));
  std::vector<Message> keys = taken(isKey);
  // At least the first press, one repeat and the release. The number of repeats depends on timing,
  // so only the pattern is checked.
  ASSERT_GE(keys.size(), 3u);
  EXPECT_FALSE(keys.front().repeat);
  // Runs over all but the last message, which is the release. Only the first press may lack the
  // repeat flag.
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
  // Client position = (window point - bar) / scale, rounded down: at scale 2, 21 gives 10. At 800
  // x 900 the picture is 800 x 600 with bars of (900 - 600) / 2 = 150, so y = 450 gives (450 -
  // 150) / 1.25 = 240. A point on a bar is held to the nearest edge: x = 100 lies left of the
  // bar's end at 180 and gives 0, x = 900 gives 639.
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
    // Rows that keep the size share one window per scale, while each row with a size gets a fresh
    // one. Rows that keep the size must therefore stand before the resized rows of the same scale,
    // or they would run in the resized window. The starting value 0 matches no row, so the first
    // one opens a window.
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
    // Moving somewhere else first makes sure the second move is a real one: a pointer already in
    // place would cause no motion event. The column 301 keeps the two points different when the
    // target column is 300.
    pointTo(c.windowX == 300 ? 301 : 300, 300);
    pointTo(c.windowX, c.windowY);
    // Waits for the exact position rather than for any move, because the detour's own move is in
    // the record too.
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
  // The flags are those after the event, so a button's own bit is set in its down message and gone
  // from its up message. In the last row the left button is released while the right is held,
  // hence MkRButton alone on LButtonUp.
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
  // At scale 2 this is client position (100, 50), on the second pixel of its 2 x 2 block.
  pointTo(201, 101);
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.actions);
    xdo(c.actions);
    MessageKind last = c.expected.back().first;
    // Waiting for the last expected kind is enough to have the earlier ones too, since no row has
    // that kind twice.
    ASSERT_TRUE(waitFor([&](const Message& m) { return m.kind == last; }));
    // Moves are left out because the one from placing the pointer may still be in the record, and
    // key messages because some rows hold Shift or Control.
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
  // Four screen pixels are two client units at scale 2, so x goes from 100 to 102. Other moves may
  // be recorded as well; one that carries the button at the new place is enough.
  bool movedWithButton = false;
  for (const Message& m : recorder_.messages)
    if (m.kind == MessageKind::MouseMove) movedWithButton |= m.flags == MkLButton && m.x == 102;
  EXPECT_TRUE(movedWithButton);
}

// Warping yields a move to the new place at once, and the motion that follows counts from
// there; the system's own motion event for the warp adds nothing.
TEST_F(SdlWindowTest, WarpingMovesThePointerAndReportsTheMove) {
  open(windowScale(2));
  pointTo(10, 10);
  ASSERT_TRUE(waitFor([](const Message& m) { return m.kind == MessageKind::MouseMove; }));
  recorder_.messages.clear();
  window_->warpPointer(100, 50);
  // A single pump without waiting: the move must already be queued when warpPointer returns.
  pump();
  ASSERT_EQ(recorder_.messages.size(), 1u) << describe(recorder_.messages);
  EXPECT_EQ(recorder_.messages[0].kind, MessageKind::MouseMove);
  EXPECT_EQ(recorder_.messages[0].x, 100);
  EXPECT_EQ(recorder_.messages[0].y, 50);
  int x, y;
  pointerInWindow(x, y);
  // The real pointer lands on the second pixel of the 2 x 2 block: 100 * 2 + 1 = 201 and 50 * 2 +
  // 1 = 101.
  EXPECT_EQ(x, 201);
  EXPECT_EQ(y, 101);
  xdo("mousemove_relative --sync 4 2");
  ASSERT_TRUE(waitFor([](const Message& m) { return m.x == 102; }));
  pump();
  std::vector<Message> moves = taken(isPointer);
  // One move for the warp and one for the user's motion. A third would mean that the system's own
  // event for the warp had been reported as well. From (201, 101) the motion leads to (205, 103),
  // which is client (102, 51).
  ASSERT_EQ(moves.size(), 2u) << describe(moves);
  EXPECT_EQ(moves[1].y, 51);

  // In the background the window reports the move but leaves the pointer where it is.
  ASSERT_TRUE(xsession::focusNothing());
  ASSERT_TRUE(
      waitFor([](const Message& m) { return m.kind == MessageKind::Activate && m.code == 0; }));
  window_->warpPointer(300, 200);
  pump();
  ASSERT_FALSE(recorder_.messages.empty());
  EXPECT_EQ(recorder_.messages.back().x, 300);
  pointerInWindow(x, y);
  // Still where the last user motion left it, not at 300 * 2 + 1.
  EXPECT_EQ(x, 205);
  EXPECT_EQ(y, 103);
}

struct LookCase {
  int dx, dy;  // the user's motion, in screen pixels
};

// While the cursor is hidden the engine puts the pointer back to the centre after every
// move: it must see the move, then the way back, one pixel of motion per unit whatever the
// window's scale; with relative mode standing in for warping it must see the same.
class LookAroundTest : public SdlWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LookAroundTest, RecentringSeesTheMotionThenTheWayBack) {
  SdlSettings settings = windowScale(2);
  settings.emulateWarp = GetParam();
  open(settings);
  // The position check ends the chain: the warp itself reports a move to (320, 240), and answering
  // that one too would warp without end.
  recorder_.react = [](Window& window, const Message& m) {
    if (m.kind == MessageKind::MouseMove && (m.x != 320 || m.y != 240))
      window.warpPointer(320, 240);
  };
  window_->showSystemCursor(false);
  // Starts from the centre and clears the record, so that the first case measures its motion from
  // (320, 240).
  window_->warpPointer(320, 240);
  pump();
  recorder_.messages.clear();
  const LookCase cases[] = {{16, 8}, {-5, -3}, {40, 0}, {0, -25}};
  for (const LookCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
    // The bare -- ends the options, so that negative distances are not read as options.
    xdo("mousemove_relative --sync -- " + std::to_string(c.dx) + " " + std::to_string(c.dy));
    ASSERT_TRUE(waitFor([](const Message& m) { return m.x == 320 && m.y == 240; }))
        << describe(recorder_.messages);
    pump();
    std::vector<Message> moves = taken(isPointer);
    // Exactly the user's motion and the way back; a further move would turn the engine's view by
    // itself.
    ASSERT_EQ(moves.size(), 2u) << describe(moves);
    // With the cursor hidden a screen pixel counts as a whole unit: 16 pixels give 336 even at
    // scale 2, where a visible cursor would have moved 8 units.
    EXPECT_EQ(moves[0].x, 320 + c.dx);
    EXPECT_EQ(moves[0].y, 240 + c.dy);
    EXPECT_EQ(moves[1].x, 320);
    EXPECT_EQ(moves[1].y, 240);
    // Only real warping puts the system's pointer at the centre, at 320 * 2 + 1 = 641. With
    // relative mode its place on the screen is not checked.
    if (!GetParam()) {
      int x, y;
      pointerInWindow(x, y);
      EXPECT_EQ(x, 641);
      EXPECT_EQ(y, 481);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealAndEmulatedWarps, LookAroundTest, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           // The text becomes part of the test's name, so it may hold only
                           // letters, digits and underscores.
                           return info.param ? "emulated" : "real";
                         });

// The 8-bit channels a 16-bit pixel shows as.
void expectedRgb(uint16_t pixel, bool is555, uint8_t rgb[3]) {
  // Splits the pixel into channels. In 5-5-5 the red field is masked, which drops the unused top
  // bit; in 5-6-5 red sits at the top and green has six bits.
  unsigned r = is555 ? (pixel >> 10) & 31 : pixel >> 11;
  unsigned g = is555 ? (pixel >> 5) & 31 : (pixel >> 5) & 63;
  unsigned b = pixel & 31;
  // The field's top bits are repeated below it, so that the full value reaches 255 and zero stays
  // 0: 31 gives 248 | 7 = 255, and a six-bit green of 63 gives 252 | 3 = 255.
  rgb[0] = uint8_t((r << 3) | (r >> 2));
  rgb[1] = uint8_t(is555 ? (g << 3) | (g >> 2) : (g << 2) | (g >> 4));
  rgb[2] = uint8_t((b << 3) | (b >> 2));
}

uint16_t noisePixel(int x, int y) {
  // Computed from the position alone, so the check can work out each expected pixel again without
  // keeping a copy of the frame. The product is unsigned and may wrap; the cast keeps 16 bits of
  // it.
  return uint16_t((uint32_t(x + y * 640) * 2654435761u) >> 13);
}

struct FrameCase {
  bool is555;
};

// A presented frame is what the X screen shows: at twice the size with nearest filtering
// every pixel is a 2 x 2 block of exactly its colour, in either pixel format.
TEST_F(SdlWindowTest, APresentedFrameIsWhatTheScreenShows) {
  for (bool is555 : {false, true}) {
    SCOPED_TRACE(is555 ? "5-5-5" : "5-6-5");
    SdlSettings settings = windowScale(2);
    settings.scaling = SdlScaling::Integer;
    settings.pixels555 = is555;
    window_.reset();
    platform_.reset();
    open(settings);
    std::unique_ptr<Display16> display = platform_->openDisplay(*window_, 640, 480, false);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->redMask(), is555 ? 0x7C00u : 0xF800u);
    LockedSurface surface;
    ASSERT_TRUE(display->lock(surface));
    for (int y = 0; y < 480; ++y) {
      // The pitch is in bytes and may exceed 640 * 2, so rows are stepped through a byte pointer.
      auto* row =
          reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(surface.pixels) + y * surface.pitch);
      for (int x = 0; x < 640; ++x) row[x] = noisePixel(x, y) & (is555 ? 0x7FFF : 0xFFFF);
    }
    display->unlock();
    Rect client = window_->clientRect();
    std::string rgb;
    int wrong = -1;
    // The screen may show a frame a little after present returns, so present and capture are
    // repeated up to 20 times until no pixel differs. The starting value -1 lets the loop begin.
    for (int attempt = 0; attempt < 20 && wrong != 0; ++attempt) {
      ASSERT_EQ(display->present(), PresentResult::Shown);
      ASSERT_TRUE(xsession::capture(client.left, client.top, 1280, 960, rgb));
      wrong = 0;
      for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x) {
          uint8_t want[3];
          expectedRgb(noisePixel(x / 2, y / 2) & (is555 ? 0x7FFF : 0xFFFF), is555, want);
          // The capture is packed, three bytes per pixel and rows from the top. Dividing by 2
          // above maps each 2 x 2 block of the screen to its source pixel.
          const char* got = &rgb[(size_t(y) * 1280 + x) * 3];
          wrong += std::memcmp(got, want, 3) != 0;
        }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// In a window of another shape the picture keeps its aspect ratio between black bars.
TEST_F(SdlWindowTest, APictureInAWideWindowHasBlackBars) {
  open(windowScale(1));
  window_->moveTo(0, 0);
  xdo("windowsize --sync " + windowId_ + " 1000 600");
  // Both the new size and the new place must have arrived, since the client rectangle is used to
  // aim the capture.
  ASSERT_TRUE(waitUntil([&] {
    Rect client = window_->clientRect();
    return client.width() == 1000 && client.left == 0 && client.top == 0;
  }));
  std::unique_ptr<Display16> display = platform_->openDisplay(*window_, 640, 480, false);
  ASSERT_TRUE(display);
  const uint16_t white = 0xFFFF, red = 0xF800;
  ASSERT_TRUE(display->clear(white));
  LockedSurface surface;
  ASSERT_TRUE(display->lock(surface));
  static_cast<uint16_t*>(surface.pixels)[0] = red;  // top-left pixel
  display->unlock();
  // Aspect fit: 800 x 600 from x = 100; the red pixel covers 1.25 pixels.
  struct Probe {
    int x, y;
    uint8_t r, g, b;
  };
  // The probes sit on either side of each edge: 99 and 900 are the bar columns next to the
  // picture, 100 and 899 its outermost columns. The red pixel ends at x = 101.25, so (102, 2) is
  // already fully white.
  const Probe probes[] = {{0, 0, 0, 0, 0},           {99, 300, 0, 0, 0},
                          {900, 300, 0, 0, 0},       {999, 599, 0, 0, 0},
                          {100, 0, 255, 0, 0},       {102, 2, 255, 255, 255},
                          {500, 300, 255, 255, 255}, {899, 599, 255, 255, 255}};
  Rect client = window_->clientRect();
  std::string rgb;
  bool same = false;
  for (int attempt = 0; attempt < 20 && !same; ++attempt) {
    ASSERT_EQ(display->present(), PresentResult::Shown);
    ASSERT_TRUE(xsession::capture(client.left, client.top, 1000, 600, rgb));
    same = true;
    for (const Probe& p : probes) {
      // Read as unsigned bytes: plain char may be signed, and 255 would then compare as -1.
      const auto* got = reinterpret_cast<const uint8_t*>(&rgb[(size_t(p.y) * 1000 + p.x) * 3]);
      same &= got[0] == p.r && got[1] == p.g && got[2] == p.b;
    }
  }
  EXPECT_TRUE(same);
  // Repeats the comparison on the last capture, so that a failure names the probe and the channel.
  for (const Probe& p : probes) {
    const auto* got = reinterpret_cast<const uint8_t*>(&rgb[(size_t(p.y) * 1000 + p.x) * 3]);
    EXPECT_EQ(got[0], p.r) << p.x << "," << p.y;
    EXPECT_EQ(got[1], p.g) << p.x << "," << p.y;
    EXPECT_EQ(got[2], p.b) << p.x << "," << p.y;
  }
}

TEST_F(SdlWindowTest, ClosingDestroysTheWindowAndEndsTheMessageLoop) {
  open();
  ASSERT_TRUE(xsession::requestClose(std::stoul(windowId_)));
  Message message;
  std::vector<MessageKind> kinds;
  // getMessage returns false for the quit message and leaves it in message for the checks below.
  // The loop ends because the recorder posts that message on Destroy.
  while (platform_->getMessage(message)) {
    platform_->translateMessage(message);
    platform_->dispatchMessage(message);
  }
  EXPECT_EQ(message.kind, MessageKind::Quit);
  EXPECT_EQ(message.code, 0);
  // Close must come first and Destroy second, each once. The window object itself lives on in
  // window_ and can still be asked whether it is destroyed.
  for (const Message& m : recorder_.messages)
    if (m.kind == MessageKind::Close || m.kind == MessageKind::Destroy) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<MessageKind>{MessageKind::Close, MessageKind::Destroy}));
  EXPECT_TRUE(window_->isDestroyed());
}

TEST_F(SdlWindowTest, AltEnterTogglesDesktopFullScreen) {
  open();
  ASSERT_FALSE(window_->isFullScreen());
  // A place away from the origin, so that the return to it can be told from a window left at the
  // corner by full screen.
  window_->moveTo(100, 60);
  ASSERT_TRUE(waitUntil([&] { return window_->windowRect().left == 100; }));
  const Rect before = window_->clientRect();
  xdo("key alt+Return");
  ASSERT_TRUE(waitUntil([&] { return window_->isFullScreen(); }));
  // Waited for separately, because the new size may arrive after the full-screen state has
  // changed.
  EXPECT_TRUE(waitUntil([&] { return window_->clientRect().width() == 1280; }))
      << window_->clientRect().width();
  xdo("key alt+Return");
  ASSERT_TRUE(waitUntil([&] { return !window_->isFullScreen(); }));
  // Back to its size and its place, with or without a window manager.
  EXPECT_TRUE(waitUntil([&] {
    const Rect after = window_->clientRect();
    return after.left == before.left && after.top == before.top &&
           after.width() == before.width() && after.height() == before.height();
  })) << window_->clientRect().left
      << "," << window_->clientRect().top << " " << window_->clientRect().width() << "x"
      << window_->clientRect().height();
  // The platform keeps the key combination to itself: neither the press nor the release of Return
  // may reach the procedure.
  for (const Message& m : recorder_.messages) EXPECT_NE(m.key, vk::Return) << describe(m);
}

// Alt let go first and Enter held on until it repeats: the switch happens once and the game
// sees no Enter, neither its repeats nor its release. A later Enter reaches the game.
TEST_F(SdlWindowTest, AnAltEnterWhoseEnterIsHeldOnSendsNoEnter) {
  open();
  xdo("keydown alt+Return");
  ASSERT_TRUE(waitUntil([&] { return window_->isFullScreen(); }));
  xdo("keyup alt");
  platform_->wait(400);  // well past the server's repeat delay
  pump();
  xdo("keyup Return");
  // The release has arrived once a key pressed after it has.
  xdo("key x");
  ASSERT_TRUE(
      waitFor([](const Message& m) { return m.kind == MessageKind::KeyUp && m.key == 'X'; }));
  EXPECT_TRUE(window_->isFullScreen());
  for (const Message& m : taken(isKey)) EXPECT_NE(m.key, vk::Return) << describe(m);
  xdo("key Return");
  ASSERT_TRUE(waitFor(
      [](const Message& m) { return m.kind == MessageKind::KeyUp && m.key == vk::Return; }));
  std::vector<Message> keys = taken(isKey);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front().key, vk::Return);
  EXPECT_EQ(keys.front().kind, MessageKind::KeyDown);
  EXPECT_FALSE(keys.front().repeat);
  EXPECT_EQ(keys.back().key, vk::Return);
  EXPECT_EQ(keys.back().kind, MessageKind::KeyUp);
}

// An OpenGL context draws into the letterboxed viewport; the bars stay black.
TEST_F(SdlWindowTest, AnOpenGlContextKeepsThePictureBetweenBars) {
  open(windowScale(1));
  window_->moveTo(0, 0);
  xdo("windowsize --sync " + windowId_ + " 1000 480");
  ASSERT_TRUE(waitUntil([&] {
    Rect client = window_->clientRect();
    return client.width() == 1000 && client.left == 0 && client.top == 0;
  }));
  std::unique_ptr<GlContext> gl = platform_->createGlContext(*window_);
  ASSERT_TRUE(gl);
  // OpenGL calls act on the current context, so this must precede the gl functions below.
  ASSERT_TRUE(gl->makeCurrent());
  int width, height;
  gl->drawableSize(width, height);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 480);
  Rect viewport = gl->viewport();
  // The height allows scale 1, so the picture is 640 wide and the bars are (1000 - 640) / 2 = 180
  // on each side.
  EXPECT_EQ(viewport.left, 180);
  EXPECT_EQ(viewport.top, 0);
  EXPECT_EQ(viewport.right, 820);
  EXPECT_EQ(viewport.bottom, 480);
  // The first frame paints everything green, then frames paint only the viewport red.
  glClearColor(0, 1, 0, 1);
  // Without a scissor the clear covers the bars too. Green left there in a later frame would show
  // that the bars are not being blackened.
  glClear(GL_COLOR_BUFFER_BIT);
  gl->swapBuffers();
  std::string rgb;
  // Holds rgb by reference, so each call reads the latest capture; call it only after one has
  // succeeded.
  auto hex = [&](int x, int y) {
    char text[8];
    const auto* p = reinterpret_cast<const uint8_t*>(&rgb[(size_t(y) * 1000 + x) * 3]);
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return std::string(text);
  };
  bool barsBlack = false;
  for (int attempt = 0; attempt < 20 && !barsBlack; ++attempt) {
    // glClear ignores the viewport but obeys the scissor rectangle, so the scissor is what
    // confines the red to the picture.
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts y from the bottom, the rectangle from the top: the lower edge is height -
    // bottom, here 480 - 480 = 0.
    glScissor(viewport.left, height - viewport.bottom, viewport.width(), viewport.height());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    gl->swapBuffers();
    // Waits until the drawing commands are complete before the screen is captured.
    glFinish();
    ASSERT_TRUE(xsession::capture(0, 0, 1000, 480, rgb));
    barsBlack = hex(0, 0) == "000000" && hex(999, 479) == "000000" && hex(179, 240) == "000000" &&
                hex(180, 240) == "ff0000" && hex(819, 0) == "ff0000";
  }
  EXPECT_TRUE(barsBlack) << hex(0, 0) << hex(999, 479) << hex(179, 240) << hex(180, 240)
                         << hex(819, 0);
}

// With the setting on, the sound goes silent while the window is in the background and
// comes back with the focus (SDL's disk driver records what would have been heard).
TEST_F(SdlWindowTest, SoundIsMutedWhileTheWindowIsInTheBackground) {
  std::string heard = xsession::temporaryFile();
  // Set before open(), so that the choice is in place when SDL starts its audio.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  SdlSettings settings = windowScale(1);
  settings.muteInBackground = true;
  open(settings);
  std::unique_ptr<SoundDevice> device = platform_->openSoundDevice(PcmFormat{});
  ASSERT_TRUE(device);
  EXPECT_EQ(device->outputFormat().rate, 44100u);
  // 44100 bytes of 16-bit mono are 22050 samples, half a second, so hearing the tone later in the
  // test depends on it repeating.
  std::unique_ptr<SoundBuffer> tone = device->createBuffer(44100, PcmFormat{44100, 16, 1});
  ASSERT_TRUE(tone);
  void *region1, *region2;
  uint32_t size1, size2;
  ASSERT_TRUE(tone->lock(0, 44100, &region1, &size1, &region2, &size2, LockEntireBuffer));
  auto* samples = static_cast<int16_t*>(region1);
  // Alternating between 6000 and -6000 leaves no sample at zero, so a non-zero sample is a sure
  // sign of the tone.
  for (uint32_t i = 0; i < size1 / 2; ++i) samples[i] = int16_t(i % 2 ? 6000 : -6000);
  tone->unlock(region1, size1, region2, size2);
  tone->play(true);

  // Samples written from `from` bytes on (whole frames), once at least `bytes` are there.
  auto recorded = [&](size_t from, size_t bytes) {
    // Reads the file again until it is long enough or five seconds pass, and pumps messages
    // meanwhile. On a timeout it returns what there is, so callers that need a length must check
    // it. With (0, 0) the condition holds at once, which gives the present length of the
    // recording.
    std::string data;
    waitUntil(
        [&] {
          std::ifstream in(heard, std::ios::binary);
          data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
          return data.size() >= from + bytes;
        },
        5000);
    return data.size() > from ? data.substr(from) : std::string();
  };
  auto loud = [](const std::string& pcm) {
    // Joins two bytes, low byte first, into a sample. The text must start on a sample boundary, or
    // halves of neighbouring samples would be joined.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
      if (int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8) != 0) return true;
    return false;
  };
  // 4410 frames of 4 bytes, 17640 bytes in all.
  const size_t tenthOfASecond = 44100 / 10 * 4;
  EXPECT_TRUE(loud(recorded(0, tenthOfASecond)));

  ASSERT_TRUE(xsession::focusNothing());
  ASSERT_TRUE(
      waitFor([](const Message& m) { return m.kind == MessageKind::Activate && m.code == 0; }));
  // What was already mixed may still be queued; after that only silence.
  size_t lost = recorded(0, 0).size() + tenthOfASecond;
  std::string background = recorded(lost, 2 * tenthOfASecond);
  // Checked before the silence, because an empty or short recording would also count as not loud.
  ASSERT_GE(background.size(), 2 * tenthOfASecond);
  EXPECT_FALSE(loud(background));

  xdo("windowfocus --sync " + windowId_);
  ASSERT_TRUE(
      waitFor([](const Message& m) { return m.kind == MessageKind::Activate && m.code == 1; }));
  // The same margin again, now to skip silence that was queued before the focus came back.
  size_t back = recorded(0, 0).size() + tenthOfASecond;
  EXPECT_TRUE(loud(recorded(back, tenthOfASecond)));
  // The buffer goes before the device that made it, and both go before the recording is deleted.
  tone.reset();
  device.reset();
  std::remove(heard.c_str());
}

TEST_F(SdlWindowTest, WindowRectanglesAndTheWorkAreaAreInScreenCoordinates) {
  open();
  window_->moveTo(100, 50);
  ASSERT_TRUE(waitUntil([&] { return window_->windowRect().left == 100; }));
  Rect outer = window_->windowRect(), client = window_->clientRect();
  EXPECT_EQ(outer.top, 50);
  // No window manager: no frame around the client area.
  EXPECT_EQ(client.left, 100);
  EXPECT_EQ(client.top, 50);
  EXPECT_EQ(client.width(), 640);
  EXPECT_EQ(client.height(), 480);
  Rect desktop = platform_->desktopWorkArea();
  EXPECT_EQ(desktop.left, 0);
  EXPECT_EQ(desktop.top, 0);
  // The private server's whole screen: without a window manager or panels nothing is taken off the
  // work area.
  EXPECT_EQ(desktop.width(), 1280);
  EXPECT_EQ(desktop.height(), 1024);
  window_->setCaption("another caption");
  EXPECT_EQ(window_->caption(), "another caption");
}

}  // namespace
}  // namespace platform
