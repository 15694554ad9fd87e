// Sprites, cursor images and the lens flare. The tables and their release are here; loading
// pictures and laying them out in the renderer's layers come with the sprite work.

#include "engine/engine.h"
#include "script/tokenizer.h"

int Engine::findSprite(const char* spriteName) const {
  if (!spriteName) return -1;
  for (int index = 0; index < SpriteCount; ++index) {
    const size_t slot = static_cast<size_t>(index);
    if (sprites_[slot] && script::equalsIgnoreCase(spriteNames_[slot].c_str(), spriteName))
      return index;
  }
  return -1;
}

void Engine::SetOverlayImage(int halfWidth, int halfHeight, const char* spriteName,
                             uint16_t borderColour) {
  const int index = findSprite(spriteName);
  if (index < 0 || !renderer_) return;
  renderer_->SetOverlayImage(halfWidth, halfHeight, sprites_[static_cast<size_t>(index)].get(),
                             borderColour);
}

int Engine::LoadCursorImage(int /*slot*/, const char* /*fileName*/) {
  return 0;
}
void Engine::CloseCursorImage(int /*slot*/) {}

void Engine::SelectCursor(int which, int slot) {
  cursorChoice_[which != 0 ? 1 : 0] = slot;
}

void Engine::SetCursorHotSpot(int /*slot*/, int /*x*/, int /*y*/) {}

bool Engine::LoadSprite(const char* /*spriteName*/, const char* /*fileName*/, int /*frame*/,
                        int /*x*/, int /*y*/) {
  return false;
}

bool Engine::LoadSpriteFromBuffer(const char* /*spriteName*/, const void* /*pixels*/, int /*width*/,
                                  int /*height*/, int /*bits*/, int /*frame*/, int /*x*/,
                                  int /*y*/) {
  return false;
}

void Engine::UnloadSprite(const char* /*spriteName*/) {}

bool Engine::ShowScreenSprite(int /*channel*/, const char* /*spriteName*/, int /*x*/, int /*y*/,
                              int /*firstFrame*/, int /*lastFrame*/, int /*loop*/, float /*rate*/) {
  return false;
}

bool Engine::ShowWarpSprite(int /*channel*/, const char* /*spriteName*/, float /*yaw*/,
                            float /*pitch*/, int /*firstFrame*/, int /*lastFrame*/, int /*loop*/,
                            float /*rate*/) {
  return false;
}

bool Engine::ShowCursorSprite(const char* /*spriteName*/, int /*x*/, int /*y*/, int /*firstFrame*/,
                              int /*lastFrame*/, int /*loop*/, float /*rate*/) {
  return false;
}

void Engine::SetScreenSpriteMode(int /*channel*/, int /*blendMode*/) {}
void Engine::SetWarpSpriteMode(int /*channel*/, int /*blendMode*/) {}
void Engine::SetCursorSpriteMode(int /*blendMode*/) {}

void Engine::EnableLensFlare(float yaw, float pitch) {
  lensFlareOn_ = true;
  lensYaw_ = yaw;
  lensPitch_ = pitch;
}

bool Engine::SetLensElement(int /*index*/, const char* /*spriteName*/, float /*position*/) {
  return false;
}

void Engine::composeSprites() {
  // Sprites, the lens flare and the cursor are laid out in layers with the sprite work.
}

void Engine::freeImages() {
  for (auto& image : sprites_) {
    if (image && renderer_) renderer_->FreeImage(image.get());
    image.reset();
  }
  for (auto& name : spriteNames_) name.clear();
  spriteCount_ = 0;
  for (auto& image : cursors_) {
    if (image && renderer_) renderer_->FreeImage(image.get());
    image.reset();
  }
}
