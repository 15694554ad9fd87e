/*
 * Keeps log rows by shifting a fixed array, and formats printf-style text by measuring first, then
 * writing.
 */
#include "engine/engine_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void EngineLog::add(const std::string& message) {
  std::move(lines_.begin() + 1, lines_.end(), lines_.begin());
  auto& newest = lines_.back();
  // A 100-character message is cut to 69, leaving index 69 for the NUL.
  const size_t length = std::min(message.size(), static_cast<size_t>(LineLength - 1));
  std::memcpy(newest.data(), message.data(), length);
  newest[length] = '\0';
  scrollPosition_ = NewestScrollPosition;
}

void EngineLog::setScrollPosition(int position) {
  scrollPosition_ = std::clamp(position, 0, NewestScrollPosition);
}

std::string formatMessage(const char* format, va_list arguments) {
  va_list measuring;
  // Measuring uses up its argument list, so the second pass needs the untouched original.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length <= 0) return std::string();
  // The extra byte takes vsnprintf's NUL; the resize drops it again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<size_t>(length));
  return text;
}
