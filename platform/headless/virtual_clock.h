#pragma once
// The headless platform's clock: it moves only when a frame is presented or the program
// waits, so headless runs never hang and repeat exactly. Shared (by shared_ptr) between the
// headless platform, which advances it, and the headless sound device, which mixes up to it.

#include <cstdint>

namespace platform {

struct VirtualClock {
  uint64_t microseconds = 0;  // virtual time since start
};

}  // namespace platform
