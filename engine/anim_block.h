#pragma once
// One animation block of the current warp file, as the engine plays it.

#include <string>

#include "media/animation_block.h"

struct AnimBlock {
  bool playing = false;
  media::AnimPlayPosition position;  // where its frames stand
  std::string variable;              // set when the block ends (at most 34 characters)
  float value = 0;                   // given to the variable
  float interval = 0;                // seconds between frames
  float last = 0;                    // engine time (seconds) of the last frame shown
};
