#pragma once
// Private-profile (INI) reads: sections and keys compared without regard to case, the
// first occurrence of a key counts, a value enclosed in matching quotes loses them.
// The file name goes through resolvePath. Read with libinih, so a ';' that follows
// whitespace starts a comment and lines longer than about 200 characters are cut there.

#include <cstdint>
#include <string_view>

namespace platform {

// Copies the value of `key` in `section` of `file` (or `defaultValue` when the file, the
// section or the key is missing) into `buffer`, truncated to capacity - 1 characters and
// always terminated when capacity > 0. Returns the number of characters copied.
uint32_t getProfileString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, char* buffer, uint32_t capacity,
                          std::string_view file);

// The decimal integer at the start of the value (an optional sign, then digits; 0 when
// there are none), or `defaultValue` when the key is missing or its value empty.
int getProfileInt(std::string_view section, std::string_view key, int defaultValue,
                  std::string_view file);

}  // namespace platform
