/*
 * Each test gets its own X session: SetUp starts it, startProgram launches the program there and
 * measures its window, and TearDown asks that window to close, waiting up to ten seconds for
 * status.txt before the session stops.
 */
#include "tests/platform_sdl/program_under_x.h"

#include <filesystem>

#include "tests/platform_sdl/x_session.h"

void ProgramUnderX::SetUp() {
  std::string error;
  ASSERT_TRUE(xsession::start(error)) << error;
}

void ProgramUnderX::TearDown() {
  // Empty when no window was found; std::stoul would throw on it.
  if (!window_.empty()) xsession::requestClose(std::stoul(window_));
  waitFor([&] { return std::filesystem::exists(tree_.path("status.txt")); }, 10000);
  xsession::stop();
}

// The shell lets later assignments win, so `environment` can replace the x11 driver but not
// ASAN_OPTIONS.
void ProgramUnderX::startProgram(const std::string& options, const std::string& environment) {
  // The program's own leak check is off: SDL's system libraries keep what they allocate.
  const std::string program = "cd '" + tree_.path() + "' && SDL_VIDEODRIVER=x11 " + environment +
                              " ASAN_OPTIONS=detect_leaks=0 '" PANOPLAY_BINARY_DIR
                              "/shell/panoplay' --display window --window-scale 1 "
                              "--scaling integer --log " +
                              options;
  xsession::startInBackground(program, tree_.path("err.txt"), tree_.path("status.txt"));
  window_ = xsession::findWindow("panoplay");
  // A failed assertion returns from startProgram only; the calling test carries on.
  ASSERT_FALSE(window_.empty()) << "no window named panoplay appeared";
  const xsession::WindowGeometry geometry = xsession::windowGeometry(window_);
  x_ = geometry.x;
  y_ = geometry.y;
  width_ = geometry.width;
  height_ = geometry.height;
  ASSERT_EQ(width_, 640);
  ASSERT_EQ(height_, 480);
}
