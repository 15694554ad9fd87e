/*
 * Draws an underwater ripple and a fade straight into a 16-bit software frame. The setters change
 * an EffectsState that the caller keeps, and each call of ApplySoftwareEffects advances it by the
 * elapsed seconds and then alters the pixels. The ripple comes first and the fade darkens its
 * result.
 */
#include "render/effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace effects {
namespace {

// The ripple: rows move by trunc(sin(phase x 0.4 + row x pi / 80) x -3), so the wave repeats
// every 160 rows and travels with the phase.
constexpr double RipplePhaseWeight = 0.4;
constexpr double RippleRowStep = 0.03926991;  // pi / 80
constexpr double RippleRows = -3.0;

}  // namespace

void SetEffectsOrder(EffectsState& state, int order) {
  state.effectsOrder = order;
}

void SetUnderwater(EffectsState& state, float speed) {
  if (speed == 0) {
    state.underwaterOn = false;
    return;
  }
  state.underwaterPhase = 0;
  state.underwaterSpeed = speed;
  state.underwaterOn = true;
}

// A fade-in starts at level 0 and a fade-out at 1. A duration of 2 gives a rate of 0.5, so a step
// of 0.5 seconds moves the level by 0.25.
void SetFade(EffectsState& state, float duration, bool fadeIn) {
  if (duration == 0) {
    state.fadeOn = false;
    return;
  }
  state.fadeIn = fadeIn;
  state.fadeLevel = fadeIn ? 0.0f : 1.0f;
  state.fadeOn = true;
  // A negative rate would move the level away from its end for ever, and the engine waits
  // for the end; the sign of the duration is therefore dropped.
  state.fadeRate = 1.0f / std::fabs(duration);
}

float GetFadeRate(const EffectsState& state) {
  return state.fadeRate;
}

void SetOverlayImage(EffectsState& state, int halfWidth, int halfHeight, const Image* image,
                     Pixel16 borderColour) {
  state.overlayHalfWidth = static_cast<int16_t>(halfWidth);
  state.overlayHalfHeight = static_cast<int16_t>(halfHeight);
  state.overlayImage = image;
  state.overlayBorderColour = borderColour;
}

void EnableOverlayImage(EffectsState& state, bool on) {
  state.overlayEnabled = on;
}

// A rate of 0 marks the end, which GetFadeRate lets callers see; fadeOn stays set, so the last
// level keeps being applied. The tests are strict, so a level landing exactly on its end needs one
// more step before the rate turns 0.
void AdvanceFade(EffectsState& state, float seconds) {
  const float delta = seconds * state.fadeRate;
  if (state.fadeIn) {
    state.fadeLevel += delta;
    if (state.fadeLevel > 1) {
      state.fadeLevel = 1;
      state.fadeRate = 0;
    }
  } else {
    state.fadeLevel -= delta;
    if (state.fadeLevel < 0) {
      state.fadeLevel = 0;
      state.fadeRate = 0;
    }
  }
}

void DarkenFrame(const software::FrameSurface& frame, float level) {
  const float clamped = level > 0 ? std::min(level, 1.0f) : 0.0f;  // also for NaN
  // With level 0.5, e is 127 and white 0xFFFF becomes 0x7BEF. The second mask of each field drops
  // the bits that the shift pushed below it.
  const unsigned e = static_cast<unsigned>(clamped * 255);
  for (int y = 0; y < frame.height; ++y) {
    Pixel16* row = frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitchPixels;
    for (int x = 0; x < frame.width; ++x) {
      const unsigned p = row[x];
      row[x] = static_cast<Pixel16>((((p & 0xF800) * e >> 8) & 0xF800) |
                                    (((p & 0x07E0) * e >> 8) & 0x07E0) |
                                    (((p & 0x001F) * e >> 8) & 0x001F));
    }
  }
}

// The whole frame is copied first, because a row may be fetched from above, where rows are already
// overwritten. scratch needs width x height pixels, packed without the frame's pitch.
void RippleFrame(const software::FrameSurface& frame, Pixel16* scratch, float phase) {
  const size_t rowPixels = static_cast<size_t>(frame.width);
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitchPixels, rowPixels,
                scratch + y * rowPixels);
  }
  for (int y = 0; y < frame.height; ++y) {
    const int shift =
        static_cast<int>(std::sin(phase * RipplePhaseWeight + y * RippleRowStep) * RippleRows);
    // At phase 0, row 20 has a shift of trunc(-2.12) = -2 and shows row 22; the clamp repeats the
    // first or last row at the edges.
    const int source = std::clamp(y - shift, 0, frame.height - 1);
    std::copy_n(scratch + source * rowPixels, rowPixels,
                frame.pixels + static_cast<ptrdiff_t>(y) * frame.pitchPixels);
  }
}

void ApplySoftwareEffects(EffectsState& state, float seconds, const software::FrameSurface& frame,
                          Pixel16* scratch) {
  if (!frame.pixels) return;
  if (state.underwaterOn) {
    state.underwaterPhase += seconds * state.underwaterSpeed;
    if (scratch) RippleFrame(frame, scratch, state.underwaterPhase);
  }
  if (state.fadeOn) {
    AdvanceFade(state, seconds);
    DarkenFrame(frame, state.fadeLevel);
  }
}

}  // namespace effects
