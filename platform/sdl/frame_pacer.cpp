#include "platform/sdl/frame_pacer.h"

namespace platform {

uint64_t FramePacer::delayUntilNextTick(uint64_t now, uint64_t period) {
  if (!started_ || now >= nextTick_ + period) {
    started_ = true;
    nextTick_ = now + period;
    return 0;
  }
  // Late by less than a period: no sleep, and the beat keeps its place, so that the mean
  // rate stays the display's even when sleeps overshoot.
  const uint64_t delay = now < nextTick_ ? nextTick_ - now : 0;
  nextTick_ += period;
  return delay;
}

}  // namespace platform
