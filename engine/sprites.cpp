// The sprite table: pictures loaded by name from files or memory, unloaded by name, and
// shown in the renderer's layers as screen sprites, warp sprites and the cursor's sprite.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "data/stream.h"
#include "engine/engine.h"
#include "script/tokenizer.h"

namespace {

// Names are stored in 64 bytes with their terminator.
constexpr size_t MaxSpriteNameLength = 63;

// Screen sprite channel n is screen layer n + 17: layers 0-16 carry the cursor picture and
// the lens flare. Warp sprite channel n is warp layer n + 1: layer 0 carries the cursor.
constexpr int ScreenSpriteChannels = 111, FirstScreenSpriteLayer = 17;
constexpr int WarpSpriteChannels = 127, FirstWarpSpriteLayer = 1;
// Both channel ranges end on the last layer of a bank: screen channel 110 is layer 127, and so is
// warp channel 126.
constexpr int LayerCountInBank = 128;

// A name of 63 characters passes and one of 64 does not. The name must not be null, so callers
// test that first.
bool nameTooLong(const char* name) {
  return std::strlen(name) > MaxSpriteNameLength;
}

}  // namespace

// Walks the table from entry 0 and compares without regard to case. An entry counts only while it
// holds a picture, and when two entries share a name the lower one is found. A null or unknown
// name gives -1.
int Engine::findSprite(const char* spriteName) const {
  if (!spriteName) return -1;
  for (int index = 0; index < SpriteCount; ++index) {
    const size_t slot = static_cast<size_t>(index);
    if (sprites_[slot] && script::equalsIgnoreCase(spriteNames_[slot].c_str(), spriteName))
      return index;
  }
  return -1;
}

// The pointer is borrowed: the table keeps ownership, and releaseImage ends its life.
const Image* Engine::spriteImage(const char* spriteName) const {
  const int index = findSprite(spriteName);
  return index < 0 ? nullptr : sprites_[static_cast<size_t>(index)].get();
}

// Picks an entry without changing it; storeSprite does the filling. With entry 2 free and "door"
// in entry 5, loading "door" gives 2, and findSprite then meets the new picture first.
int Engine::chooseSpriteEntry(const char* spriteName) {
  if (!spriteName || spriteName[0] == '\0') return -1;
  if (nameTooLong(spriteName)) {
    Log(" Sprite name too long (63 char max)");
    return -1;
  }
  // The first entry that is free or has the name: a name reuses its own entry only when no
  // free entry comes before it.
  for (int index = 0; index < SpriteCount; ++index) {
    const size_t slot = static_cast<size_t>(index);
    if (!sprites_[slot] || script::equalsIgnoreCase(spriteNames_[slot].c_str(), spriteName))
      return index;
  }
  Log(" Too many sprites (256 max)");
  return -1;
}

// Works in two ways. A loaded entry with frame 0 or higher gets that one frame added or replaced;
// a free entry, or a negative frame, starts a new image. The callers supply the loader and the
// failure message, and both run before this returns.
bool Engine::storeSprite(int entry, const char* spriteName, int frame, int anchorX, int anchorY,
                         const FrameLoader& load, const FailureLog& logFailure) {
  std::unique_ptr<Image>& image = sprites_[static_cast<size_t>(entry)];
  std::string& name = spriteNames_[static_cast<size_t>(entry)];
  if (image && frame >= 0) {
    // Another frame of a loaded sprite: a failure leaves the other frames as they were.
    if (!load(image.get(), frame)) {
      // Only the failed frame is dropped; the image, its name and spriteCount_ stay.
      renderer_->FreeImageFrame(image.get(), frame);
      logFailure(true);
      return false;
    }
  } else {
    if (image) {
      // A new picture under a loaded name replaces the old one.
      releaseImage(image);
      // Lowered here and raised again only after a successful load, so a replacement leaves the
      // count unchanged and a failed one leaves it one lower.
      --spriteCount_;
    }
    name = spriteName;
    image = std::make_unique<Image>();
    // A negative frame loads as frame 0. A free entry asked for frame 3 loads straight into frame
    // 3.
    if (!load(image.get(), std::max(frame, 0))) {
      // The entry becomes free again. A picture it held before was already released, so a failed
      // replacement does not bring it back.
      releaseImage(image);
      name.clear();
      logFailure(false);
      return false;
    }
    ++spriteCount_;
  }
  // The anchor belongs to the whole image, so loading a later frame can move it. If either value
  // is -1 both are ignored: (-1, 20) changes nothing.
  if (anchorX != -1 && anchorY != -1) {
    image->anchorX = anchorX;
    image->anchorY = anchorY;
  }
  return true;
}

// The file is opened before the table is touched, so a missing file leaves a loaded sprite of that
// name as it was. A file that opens but fails to decode goes through storeSprite's failure paths
// instead.
bool Engine::LoadSprite(const char* spriteName, const char* fileName, int frame, int x, int y) {
  if (!renderer_) return false;
  const int entry = chooseSpriteEntry(spriteName);
  if (entry < 0) return false;
  const char* shownName = fileName ? fileName : "";
  std::unique_ptr<Stream> stream = openPicture(fileName);
  if (!stream) {
    Log(" Sprite image not found ('%s')", shownName);
    return false;
  }
  return storeSprite(
      entry, spriteName, frame, x, y,
      [&](Image* image, int index) {
        return renderer_->LoadImageFrame(image, index, stream.get());
      },
      [&](bool frameOnly) {
        if (frameOnly) {
          Log(" Sprite frame image not found ('%s')", shownName);
        } else {
          Log(" Sprite image not found ('%s')", shownName);
        }
        // Adds a second log line only when a fault is found in the picture data.
        logPictureFault(shownName, stream.get());
      });
}

// Shares storeSprite's frame and anchor rules with LoadSprite. Both kinds of failure log the same
// message, in which a width of 70000 appears as 4464, though the renderer receives the full value.
bool Engine::LoadSpriteFromBuffer(const char* spriteName, const void* pixels, int width, int height,
                                  int bits, int frame, int x, int y) {
  if (!renderer_) return false;
  const int entry = chooseSpriteEntry(spriteName);
  if (entry < 0) return false;
  return storeSprite(
      entry, spriteName, frame, x, y,
      [&](Image* image, int index) {
        return renderer_->SetImageFrame(image, index, pixels, width, height, bits);
      },
      [&](bool) {
        // The address is shown in its low 32 bits, the sizes in their low 16.
        Log(" Sprite image unreadable (0x%8X - %dx%dx%d)",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(pixels)), width & 0xffff,
            height & 0xffff, bits & 0xffff);
      });
}

// Empty, overlong and unknown names are ignored without a log line. One call unloads one entry,
// the first that matches.
void Engine::UnloadSprite(const char* spriteName) {
  if (!spriteName || spriteName[0] == '\0' || nameTooLong(spriteName)) return;
  const int index = findSprite(spriteName);
  if (index < 0) return;
  // Layers, lens elements and the overlay that show the picture let go of it before it is freed.
  releaseImage(sprites_[static_cast<size_t>(index)]);
  spriteNames_[static_cast<size_t>(index)].clear();
  --spriteCount_;
}

// Starting at layer 17 keeps the cursor picture and lens flare. It also works without a renderer,
// since the engine's own record is cleared either way.
void Engine::ClearScreenSprites() {
  for (int layer = FirstScreenSpriteLayer; layer < LayerCountInBank; ++layer)
    setScreenLayerImage(layer, nullptr);
}

// A null name empties the channel and succeeds. An unknown name fails and leaves the channel's
// present picture in place. Channel 3 is layer 20.
bool Engine::ShowScreenSprite(int channel, const char* spriteName, float x, float y, int firstFrame,
                              int lastFrame, int loop, float rate) {
  if (channel < 0 || channel >= ScreenSpriteChannels || !renderer_) return false;
  const int layer = channel + FirstScreenSpriteLayer;
  if (!spriteName) {
    setScreenLayerImage(layer, nullptr);
    return true;
  }
  const Image* image = spriteImage(spriteName);
  if (!image) return false;
  // Set through the engine's helper, not directly on the renderer, so that forgetImage can find
  // this layer when the picture is freed.
  setScreenLayerImage(layer, image);
  renderer_->SetScreenLayerPosition(layer, x, y);
  renderer_->SetScreenLayerAnimation(layer, firstFrame, lastFrame, loop, rate);
  return true;
}

// enterWarp calls this, so warp sprites do not carry over into the next warp; layer 0 is left
// alone.
void Engine::ClearWarpSprites() {
  for (int layer = FirstWarpSpriteLayer; layer < LayerCountInBank; ++layer)
    setWarpLayerImage(layer, nullptr);
}

// Follows the rules of ShowScreenSprite, but the place is a direction in the scene, given as yaw
// and pitch.
bool Engine::ShowWarpSprite(int channel, const char* spriteName, float yaw, float pitch,
                            int firstFrame, int lastFrame, int loop, float rate) {
  if (channel < 0 || channel >= WarpSpriteChannels || !renderer_) return false;
  const int layer = channel + FirstWarpSpriteLayer;
  if (!spriteName) {
    setWarpLayerImage(layer, nullptr);
    return true;
  }
  const Image* image = spriteImage(spriteName);
  if (!image) return false;
  setWarpLayerImage(layer, image);
  renderer_->SetWarpLayerPosition(layer, yaw, pitch);
  renderer_->SetWarpLayerAnimation(layer, firstFrame, lastFrame, loop, rate);
  return true;
}

void Engine::ClearCursorSprite() {
  setCursorLayerImage(nullptr);
}

// The cursor has a single layer and so no channel; x and y are an offset, not a screen position.
bool Engine::ShowCursorSprite(const char* spriteName, float x, float y, int firstFrame,
                              int lastFrame, int loop, float rate) {
  if (!renderer_) return false;
  if (!spriteName) {
    setCursorLayerImage(nullptr);
    return true;
  }
  const Image* image = spriteImage(spriteName);
  if (!image) return false;
  setCursorLayerImage(image);
  renderer_->SetCursorLayerOffset(x, y);
  renderer_->SetCursorLayerAnimation(firstFrame, lastFrame, loop, rate);
  return true;
}

// The blend mode is set on the layer, whether or not it shows a sprite; ShowScreenSprite does not
// pass one.
void Engine::SetScreenSpriteMode(int channel, int blendMode) {
  if (channel < 0 || channel >= ScreenSpriteChannels || !renderer_) return;
  renderer_->SetScreenLayerBlend(channel + FirstScreenSpriteLayer, blendMode);
}

void Engine::SetWarpSpriteMode(int channel, int blendMode) {
  if (channel < 0 || channel >= WarpSpriteChannels || !renderer_) return;
  renderer_->SetWarpLayerBlend(channel + FirstWarpSpriteLayer, blendMode);
}

void Engine::SetCursorSpriteMode(int blendMode) {
  if (renderer_) renderer_->SetCursorLayerBlend(blendMode);
}

// A null or unknown name leaves the present overlay as it is, unlike the Show methods, where null
// clears.
void Engine::SetOverlayImage(int halfWidth, int halfHeight, const char* spriteName,
                             uint16_t borderColour) {
  const Image* image = spriteImage(spriteName);
  if (!image || !renderer_) return;
  // Kept so that forgetImage can withdraw the picture later while passing the same sizes and
  // border colour.
  overlay_ = {halfWidth, halfHeight, image, borderColour};
  renderer_->SetOverlayImage(halfWidth, halfHeight, image, borderColour);
}
