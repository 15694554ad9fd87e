#pragma once
// The angle constants of the engine, in single precision as the engine computes, and the
// reduction of an angle to 0 .. 2 pi.

#include <cmath>

namespace angles {

constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;

// The angle reduced to 0 .. 2 pi (the remainder of the float division, plus 2 pi when negative).
inline float wrapAngle(float angle) {
  float wrapped = std::fmod(angle, TwoPi);
  if (wrapped < 0) wrapped += TwoPi;
  return wrapped;
}

}  // namespace angles
