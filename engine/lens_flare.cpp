// The lens flare: sixteen elements, each a sprite picture placed along the line from the
// light's point on the screen through the screen centre.

#include <cstring>

#include "engine/engine.h"

namespace {

// Element i is screen layer i + 1, drawn additively and never animated.
constexpr int FirstLensLayer = 1;
constexpr int LensBlendMode = 2;
constexpr float StillRate = 25.0f;
constexpr size_t MaxSpriteNameLength = 63;

}  // namespace

void Engine::EnableLensFlare(float yaw, float pitch) {
  lensFlareOn_ = true;
  lensYaw_ = yaw;
  lensPitch_ = pitch;
}

bool Engine::SetLensElement(int index, const char* spriteName, float position) {
  if (index < 0 || index >= LensElementCount) return false;
  LensElement& element = lensElements_[static_cast<size_t>(index)];
  if (!spriteName || spriteName[0] == '\0') {
    element = {};
    return true;
  }
  if (std::strlen(spriteName) > MaxSpriteNameLength) {
    Log(" Sprite name too long (63 char max)");
    return false;
  }
  const Image* image = spriteImage(spriteName);
  if (!image) return false;
  element = {image, position};
  return true;
}

void Engine::layOutLensFlare() {
  int lightX = 0, lightY = 0;
  float inverseDepth = 0;
  const bool visible =
      lensFlareOn_ && renderer_->ProjectAngles(lensYaw_, lensPitch_, lightX, lightY, inverseDepth);
  const float x = static_cast<float>(lightX), y = static_cast<float>(lightY);
  const float centreX = static_cast<float>(width_) / 2, centreY = static_cast<float>(height_) / 2;
  for (int index = 0; index < LensElementCount; ++index) {
    const LensElement& element = lensElements_[static_cast<size_t>(index)];
    const int layer = FirstLensLayer + index;
    if (!visible || !element.image) {
      setScreenLayerImage(layer, nullptr);
      continue;
    }
    // Position 0 is the light itself, 1 the screen centre, 2 as far beyond it again.
    setScreenLayerImage(layer, element.image);
    renderer_->SetScreenLayerPosition(layer, x + (centreX - x) * element.position,
                                      y + (centreY - y) * element.position);
    renderer_->SetScreenLayerAnimation(layer, 0, 0, -1, StillRate);
    renderer_->SetScreenLayerBlend(layer, LensBlendMode);
  }
}
