#pragma once
// The engine's frame clock over the platform's performance counter: one tick is one counter
// period times 2^shift, with the shift chosen so that a second holds 8192 to 16383 ticks.
// Tick values are 32-bit and are only ever compared as differences.

#include <cstdint>

namespace platform {
class Platform;
}  // namespace platform

struct ClockScale {
  unsigned shift = 0;    // halvings that bring the frequency below 16384
  float ticksPerSecond;  // the frequency after those halvings
};

// The scale for a counter of `frequency` periods a second.
ClockScale clockScaleFor(uint64_t frequency);

class EngineClock {
 public:
  // Starts the clock now.
  explicit EngineClock(platform::Platform& platform);
  // Ticks since the start, truncated to 32 bits.
  uint32_t ticks() const;
  // Seconds that `ticks` ticks last.
  float toSeconds(uint32_t ticks) const {
    return static_cast<float>(ticks) / scale_.ticksPerSecond;
  }
  const ClockScale& scale() const { return scale_; }

 private:
  platform::Platform& platform_;
  ClockScale scale_;
  uint64_t origin_;
};
