/*
 * Turns recorded input text into a list of events, stopping at the first bad line. The file is
 * read whole, split into lines and then into blank-separated words, and each line's words are
 * checked and converted into one event. The helpers describe only what is wrong; the file name and
 * line number are put in front by parseReplay.
 */
#include "shell/replay.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

// The whole text must be one decimal number: "", "12x", "+5" and values too large for long long
// all fail. `value` may already be overwritten when the range check fails, so callers use it only
// after true.
bool parseNumber(const std::string& text, long long low, long long high, long long& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

bool parseButton(const std::string& text, ReplayButton& button) {
  if (text == "left")
    button = ReplayButton::Left;
  else if (text == "right")
    button = ReplayButton::Right;
  else if (text == "middle")
    button = ReplayButton::Middle;
  else
    return false;
  return true;
}

// Parses the fields of one line; false with `problem` saying what is wrong.
bool parseFields(const std::vector<std::string>& fields, ReplayEvent& event, std::string& problem) {
  long long number = 0;
  // The upper bound keeps the number within long long, so the cast to the unsigned frame below is
  // exact.
  if (!parseNumber(fields[0], 0, INT64_MAX, number)) {
    problem = "the frame number '" + fields[0] + "' is not a whole number of 0 or more";
    return false;
  }
  event.frame = static_cast<uint64_t>(number);
  if (fields.size() < 2) {
    problem = "an event name must follow the frame number";
    return false;
  }
  const std::string& name = fields[1];
  // Stays 0 for close, which takes no arguments.
  size_t wanted = 0;
  if (name == "key_down" || name == "key_up") {
    event.kind = name == "key_down" ? ReplayEventKind::KeyDown : ReplayEventKind::KeyUp;
    wanted = 1;
  } else if (name == "mouse_move") {
    event.kind = ReplayEventKind::MouseMove;
    wanted = 2;
  } else if (name == "button_down" || name == "button_up") {
    event.kind = name == "button_down" ? ReplayEventKind::ButtonDown : ReplayEventKind::ButtonUp;
    wanted = 1;
  } else if (name == "close") {
    event.kind = ReplayEventKind::Close;
  } else {
    problem = "unknown event '" + name +
              "' (key_down, key_up, mouse_move, button_down, button_up or close)";
    return false;
  }
  // At least two fields are present by now, so the subtraction cannot wrap. This check also makes
  // the reads of fields[2] and fields[3] below valid. "12 mouse_move 40" has 3 fields, so 1
  // argument where 2 are wanted, and is refused.
  if (fields.size() - 2 != wanted) {
    problem = "'" + name + "' takes " + std::to_string(wanted) + " argument" +
              (wanted == 1 ? "" : "s") + ", found " + std::to_string(fields.size() - 2);
    return false;
  }
  switch (event.kind) {
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
      if (!parseNumber(fields[2], 0, 255, number)) {
        problem = "the key code '" + fields[2] + "' is not a number from 0 to 255";
        return false;
      }
      event.key = static_cast<int>(number);
      break;
    case ReplayEventKind::MouseMove:
      if (!parseNumber(fields[2], 0, 639, number)) {
        problem = "the x position '" + fields[2] + "' is not a number from 0 to 639";
        return false;
      }
      event.x = static_cast<int>(number);
      if (!parseNumber(fields[3], 0, 479, number)) {
        problem = "the y position '" + fields[3] + "' is not a number from 0 to 479";
        return false;
      }
      event.y = static_cast<int>(number);
      break;
    case ReplayEventKind::ButtonDown:
    case ReplayEventKind::ButtonUp:
      if (!parseButton(fields[2], event.button)) {
        problem = "the button '" + fields[2] + "' is not left, right or middle";
        return false;
      }
      break;
    case ReplayEventKind::Close:
      break;
  }
  return true;
}

}  // namespace

// Events are appended in file order without sorting by frame. On failure the events of the earlier
// good lines remain in `events`, so a caller should not use the list after false.
bool parseReplay(const std::string& text, const std::string& fileName,
                 std::vector<ReplayEvent>& events, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    // Counted before blank lines and comments are skipped, so messages give the line an editor
    // shows.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    // Extracted words are never empty, so the first character exists. A comment may be indented,
    // since leading blanks are already gone.
    if (fields.empty() || fields[0][0] == '#') continue;
    // Fresh for each line, so fields an event does not use keep their defaults instead of the
    // previous line's values.
    ReplayEvent event;
    std::string problem;
    if (!parseFields(fields, event, problem)) {
      error = fileName + ":" + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    events.push_back(event);
  }
  return true;
}

bool readReplayFile(const std::string& fileName, std::vector<ReplayEvent>& events,
                    std::string& error) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) {
    error = fileName + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  // An empty file yields an empty text, which parses as a replay without events.
  text << file.rdbuf();
  return parseReplay(text.str(), fileName, events, error);
}
