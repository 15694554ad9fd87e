#include "platform/profile.h"

#include <ini.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/paths.h"

namespace platform {
namespace {

bool equalIgnoringCase(std::string_view a, const char* b) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  std::string_view other = b;
  return a.size() == other.size() &&
         std::equal(a.begin(), a.end(), other.begin(),
                    [&](char x, char y) { return lower(x) == lower(y); });
}

struct Lookup {
  std::string_view section, key;
  std::optional<std::string> value;
};

int takeFirstMatch(void* user, const char* section, const char* name, const char* value) {
  auto& lookup = *static_cast<Lookup*>(user);
  if (!lookup.value && equalIgnoringCase(lookup.section, section) &&
      equalIgnoringCase(lookup.key, name))
    lookup.value = value;
  return 1;
}

// Hands inih one line at a time with leading blanks removed, so that an indented line is
// an ordinary line rather than a continuation of the one before, and drops the rest of a
// line too long for inih instead of letting it be read as a line of its own.
char* readLine(char* buffer, int capacity, void* stream) {
  auto* file = static_cast<FILE*>(stream);
  int c;
  do {
    c = std::fgetc(file);
  } while (c == ' ' || c == '\t');
  if (c == EOF) return nullptr;
  int length = 0;
  while (c != EOF && c != '\n') {
    if (length < capacity - 1) buffer[length++] = char(c);
    c = std::fgetc(file);
  }
  buffer[length] = '\0';
  return buffer;
}

std::optional<std::string> readValue(std::string_view section, std::string_view key,
                                     std::string_view file) {
  FILE* stream = std::fopen(resolvePath(file).c_str(), "rb");
  if (!stream) return std::nullopt;
  Lookup lookup{section, key, std::nullopt};
  ini_parse_stream(readLine, stream, takeFirstMatch, &lookup);
  std::fclose(stream);
  if (lookup.value) {
    std::string& value = *lookup.value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
  }
  return lookup.value;
}

}  // namespace

uint32_t getProfileString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, char* buffer, uint32_t capacity,
                          std::string_view file) {
  if (!buffer || capacity == 0) return 0;
  std::optional<std::string> value = readValue(section, key, file);
  std::string_view text = value ? std::string_view(*value) : defaultValue;
  uint32_t length = uint32_t(std::min<size_t>(text.size(), capacity - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

int getProfileInt(std::string_view section, std::string_view key, int defaultValue,
                  std::string_view file) {
  std::optional<std::string> value = readValue(section, key, file);
  if (!value || value->empty()) return defaultValue;
  const char* p = value->c_str();
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t number = 0;  // wraps modulo 2^32 on overflow, as 32-bit parsing does
  for (; *p >= '0' && *p <= '9'; ++p) number = number * 10u + uint32_t(*p - '0');
  return int(negative ? 0u - number : number);
}

}  // namespace platform
