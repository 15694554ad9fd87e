#include "tests/platform_sdl/x_session.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace xsession {
namespace {

std::string serverPid;
std::string windowManagerPid;
std::string displayFile;
#if defined(__SANITIZE_ADDRESS__)
// A connection that keeps the OpenGL driver loaded until the process ends (see start).
Display* glDriverHolder = nullptr;
#endif

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string output(const std::string& command) {
  std::string result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
  pclose(pipe);
  return result;
}

int run(const std::string& command) {
  return std::system(command.c_str());
}

void startInBackground(const std::string& command, const std::string& errorFile,
                       const std::string& statusFile) {
  run("(" + command + " >/dev/null 2>'" + errorFile + "'; echo $? >'" + statusFile +
      ".part' && mv '" + statusFile + ".part' '" + statusFile + "') &");
}

std::string findWindow(const std::string& title) {
  // Asked again and again rather than with --sync: a search that meets a window vanishing
  // under it (a program opening and closing windows as it starts) dies of the X error.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const std::string window =
        trimmed(output("xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1"));
    if (!window.empty() || std::chrono::steady_clock::now() > deadline) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WindowGeometry windowGeometry(const std::string& window) {
  WindowGeometry geometry;
  std::istringstream lines(output("xdotool getwindowgeometry --shell " + window));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") geometry.x = value;
    if (key == "Y") geometry.y = value;
    if (key == "WIDTH") geometry.width = value;
    if (key == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

std::string temporaryFile() {
  return trimmed(output("mktemp"));
}

bool start(std::string& error) {
  displayFile = temporaryFile();
  if (displayFile.empty()) return (error = "mktemp failed", false);
  // -displayfd picks a free display and writes its number once the server listens. With
  // -noreset the server goes on as it is when its last client leaves: a reset would refuse
  // the next client (the program under test, xdotool) for a moment. A watchdog stops the
  // server when this process ends, even if it ends by crashing.
  serverPid =
      trimmed(output("Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "
                     "-ardelay 150 -arinterval 25 3>" +
                     displayFile +
                     " >/dev/null 2>&1 & server=$!; echo $server; "
                     "(while kill -0 $PPID 2>/dev/null; do sleep 1; done; "
                     "kill $server) >/dev/null 2>&1 &"));
  std::string display;
  for (int tries = 0; tries < 200 && display.empty(); ++tries) {
    std::ifstream in(displayFile);
    std::getline(in, display);
    if (display.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (display.empty()) return (error = "Xvfb did not start", false);
  setenv("DISPLAY", (":" + display).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The programs under test keep their settings here, never in the user's own folder.
  setenv("XDG_CONFIG_HOME", (displayFile + ".config").c_str(), 1);
  if (const char* manager = std::getenv("PANOPLAY_TEST_WINDOW_MANAGER")) {
    // The same tests once more under a light window manager (a second ctest entry).
    const std::string managerLog = displayFile + ".wm.log";
    windowManagerPid =
        trimmed(output(std::string(manager) + " >'" + managerLog + "' 2>&1 & echo $!"));
    // Up to a minute: on a busy machine the manager can be slow to take the screen.
    if (run("end=$(($(date +%s) + 60)); while [ $(date +%s) -lt $end ]; do "
            "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && exit 0; "
            "sleep 0.05; done; exit 1") != 0) {
      const bool running = run("kill -0 " + windowManagerPid + " 2>/dev/null") == 0;
      return (error = std::string(manager) + " did not take the screen in a minute (" +
                      (running ? "still running" : "ended") +
                      "); it wrote: " + output("cat '" + managerLog + "'"),
              false);
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  // Mesa unloads its driver when the last display using it closes, and what the driver's
  // globals held then counts as leaked under LeakSanitizer. One connection with the
  // driver loaded, kept to the end, keeps that memory reachable. Without the leak check
  // the driver is let go as in the program, so that nothing of it outlives its server.
  glDriverHolder = XOpenDisplay(nullptr);
  if (glDriverHolder) {
    int attributes[] = {GLX_RGBA, None};
    if (XVisualInfo* visual =
            glXChooseVisual(glDriverHolder, DefaultScreen(glDriverHolder), attributes))
      XFree(visual);
  }
#endif
  return true;
}

void stop() {
  if (!windowManagerPid.empty()) run("kill " + windowManagerPid + " 2>/dev/null");
  if (!serverPid.empty()) run("kill " + serverPid + " 2>/dev/null");
  if (!displayFile.empty()) {
    std::remove(displayFile.c_str());
    std::remove((displayFile + ".wm.log").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(displayFile + ".config", ignored);
  }
  serverPid.clear();
  windowManagerPid.clear();
}

bool requestClose(unsigned long window) {
  // What a window manager sends when the user clicks the close button.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}

bool focusNothing() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool capture(int x, int y, int width, int height, std::string& rgb) {
  std::string file = displayFile + ".rgb";
  std::ostringstream command;
  command << "import -window root -crop " << width << "x" << height << "+" << x << "+" << y
          << " -depth 8 rgb:" << file << " 2>/dev/null";
  if (run(command.str()) != 0) return false;
  std::ifstream in(file, std::ios::binary);
  rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  return rgb.size() == size_t(width) * size_t(height) * 3;
}

}  // namespace xsession
