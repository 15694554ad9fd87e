#include "engine/clock.h"

#include "platform/platform.h"

ClockScale clockScaleFor(uint64_t frequency) {
  ClockScale scale{};
  // A counter that reports no frequency would divide by zero; treat it as one tick a second.
  if (frequency == 0) frequency = 1;
  while (frequency >= 0x4000) {
    frequency >>= 1;
    ++scale.shift;
  }
  scale.ticksPerSecond = static_cast<float>(frequency);
  return scale;
}

EngineClock::EngineClock(platform::Platform& platform)
    : platform_(platform),
      scale_(clockScaleFor(platform.performanceFrequency())),
      origin_(platform.performanceCounter()) {}

uint32_t EngineClock::ticks() const {
  return static_cast<uint32_t>((platform_.performanceCounter() - origin_) >> scale_.shift);
}
