/*
 * Finds the statement a logged message refers to by parsing its line prefix, falls back on the
 * running statement, and lets the script convert that index to a line of the file.
 */
#include "script/locations.h"

#include <cctype>

#include "script/script.h"

namespace script {

int messageLineIndex(std::string_view message) {
  size_t position = message.find_first_not_of('!');
  if (position == 0 || position == std::string_view::npos) return -1;
  constexpr std::string_view Word = "line ";
  if (message.size() - position <= Word.size()) return -1;
  for (size_t i = 0; i < Word.size(); ++i) {
    const char c = message[position + i];
    if (std::tolower(static_cast<unsigned char>(c)) != Word[i]) return -1;
  }
  position += Word.size();
  int index = 0;
  size_t digits = 0;
  while (position < message.size() && std::isdigit(static_cast<unsigned char>(message[position]))) {
    // Line tables are far shorter than this: a longer number names no line.
    if (++digits > 9) return -1;
    index = index * 10 + (message[position++] - '0');
  }
  if (digits == 0 || position >= message.size() || message[position] != ':') return -1;
  return index;
}

int messageFileLine(const Script& script, std::string_view message) {
  const int named = messageLineIndex(message);
  return script.fileLine(named >= 0 ? named : script.runningLine());
}

}  // namespace script
