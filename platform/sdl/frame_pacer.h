#pragma once
// Keeps presented frames to the display's refresh rate where presenting does not wait for
// the refresh itself (no vsync, as under Xvfb or with some drivers): after each present
// the caller sleeps until the next tick of a steady beat. Where presents do wait, they
// arrive a period apart or later and no sleep is asked for.

#include <cstdint>

namespace platform {

class FramePacer {
 public:
  // How long to sleep (in counter units) after a frame that ended at `now`, so that frames
  // follow one another `period` apart. A frame a whole period or more behind the beat (the
  // first, a slow one, one after a present that waited) starts the beat again from now.
  uint64_t delayUntilNextTick(uint64_t now, uint64_t period);

 private:
  bool started_ = false;
  uint64_t nextTick_ = 0;
};

}  // namespace platform
