#pragma once
// System services of the game shell: the stand-in for the per-user policy value it saves,
// changes and restores (nothing on this system reads that policy, so the store lives in
// the process), and opening a web page in the user's browser.

#include <cstdint>
#include <string_view>

namespace platform {

// Reads the 4-byte value `name` under `key` (both compared without regard to case);
// false when it was never written in this process.
bool readRegistryValue(std::string_view key, std::string_view name, uint32_t& value);
// Writes (creates or replaces) the value.
void writeRegistryValue(std::string_view key, std::string_view name, uint32_t value);

// True for an http:// or https:// address with a host and no blanks or control
// characters: the only addresses openWebAddress passes on.
bool isWebAddress(std::string_view address);
// Opens the address in the user's browser with xdg-open, started as a child process with
// an argument vector (never through a shell) and not waited for. False when the address
// is refused or the program cannot be started.
bool openWebAddress(std::string_view address);

}  // namespace platform
