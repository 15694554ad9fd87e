// Fuzz target: a recorded-input file (--replay) of any content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ReplayEvent> events;
  std::string error;
  parseReplay(text, "fuzz.txt", events, error);
  return 0;
}
