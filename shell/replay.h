#pragma once
// Recorded input for headless runs: a text file with one event a line,
//   FRAME EVENT [ARGUMENTS]
// where FRAME is the number of the presented frame before which the event arrives (0 is
// before the first frame). Events:
//   key_down CODE | key_up CODE        a virtual-key code, 0..255
//   mouse_move X Y                     client position, 0..639 and 0..479
//   button_down BUTTON | button_up BUTTON   left, right or middle
//   close                              the user closes the window
// Blank lines and lines starting with '#' are ignored; fields are separated by blanks.

#include <cstdint>
#include <string>
#include <vector>

enum class ReplayEventKind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Close };
enum class ReplayButton { Left, Right, Middle };

struct ReplayEvent {
  uint64_t frame = 0;
  ReplayEventKind kind = ReplayEventKind::Close;
  int key = 0;
  int x = 0, y = 0;
  ReplayButton button = ReplayButton::Left;
};

// Parses a replay text; false with `error` ("FILE:LINE: what is wrong") on the first bad
// line. `fileName` only names the source in messages.
bool parseReplay(const std::string& text, const std::string& fileName,
                 std::vector<ReplayEvent>& events, std::string& error);

// Reads and parses a replay file; false with `error` naming the file when it cannot be
// read or has a bad line.
bool readReplayFile(const std::string& fileName, std::vector<ReplayEvent>& events,
                    std::string& error);
