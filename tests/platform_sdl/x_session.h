#pragma once
// A private Xvfb server for one test process, so that window tests running side by side
// never share a pointer, a keyboard focus or a screen; and the X tools that drive it.

#include <string>

namespace xsession {

// Starts Xvfb on a free display (1280 x 1024, 24 bits) and points DISPLAY at it, with the
// SDL drivers the tests use and XDG_CONFIG_HOME in a fresh folder; then the window manager
// that PANOPLAY_TEST_WINDOW_MANAGER names, when it is set. False with a reason when the server does
// not come up.
bool start(std::string& error);
void stop();
// Runs a shell command on the private display; its exit status.
int run(const std::string& command);
// Runs a shell command and returns what it printed.
std::string output(const std::string& command);
// Runs a shell command in the background with its standard error in `errorFile`; once it ends,
// its exit status is written to `statusFile`, which only ever appears whole.
void startInBackground(const std::string& command, const std::string& errorFile,
                       const std::string& statusFile);
// The id of the first window titled exactly `title`, waited for up to 20 s; empty when none
// appeared.
std::string findWindow(const std::string& title);
// A window's position on the screen and size, as xdotool reports them; zeros when unknown.
struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;
};
WindowGeometry windowGeometry(const std::string& window);
// Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
bool requestClose(unsigned long window);
// Takes the keyboard focus away from every window (as switching to another program does).
bool focusNothing();
// A new empty temporary file's name.
std::string temporaryFile();
// Reads the screen rectangle as 8-bit RGB triples (import -window root).
bool capture(int x, int y, int width, int height, std::string& rgb);

}  // namespace xsession
