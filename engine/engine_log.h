#pragma once
// The engine's in-memory log: the newest 31 lines of at most 69 characters each, which the
// diagnostics overlay shows. Messages that begin with "!" report errors; what that means
// for the running script is the engine's business, not the log's.

#include <array>
#include <cstdarg>
#include <string>

class EngineLog {
 public:
  static constexpr int LineCount = 31;
  static constexpr int LineLength = 70;  // 69 characters and a NUL
  static constexpr int NewestScrollPosition = 25;

  // Drops the oldest line and stores the first 69 characters of `message` as the newest;
  // the scroll position jumps back to the newest lines.
  void add(const std::string& message);
  // Line 0 is the oldest, line 30 the newest.
  const char* line(int index) const { return lines_[static_cast<size_t>(index)].data(); }
  int scrollPosition() const { return scrollPosition_; }
  void setScrollPosition(int position);

 private:
  std::array<std::array<char, LineLength>, LineCount> lines_{};
  int scrollPosition_ = NewestScrollPosition;
};

// printf-style formatting into a string of whatever length the result needs.
std::string formatMessage(const char* format, va_list arguments);
