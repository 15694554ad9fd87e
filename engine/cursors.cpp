// Cursor pictures: the 64 slots with their hot spots, the choice between the normal and the
// over-zone picture, and where the chosen picture is shown in each cursor display mode.

#include "data/stream.h"
#include "engine/engine.h"

namespace {

// Cursor display modes: 0 the system pointer, 1 static and 2 bound (the cursor moves over a
// still or scrolling view), 3 follow (the cursor stays at the centre of the screen).
constexpr int PointerMode = 0, StaticMode = 1, BoundMode = 2, FollowMode = 3;
constexpr float FollowCursorX = 320.0f, FollowCursorY = 240.0f;

// A slot whose loading failed keeps an empty record, or one whose first frame has no pixels.
bool holdsPicture(const Image* image) {
  return image && image->frames && image->frameCount > 0 && image->frames[0].pixels;
}

}  // namespace

int Engine::LoadCursorImage(int slot, const char* fileName) {
  if (slot < 0 || slot >= CursorSlotCount || !renderer_) return 0;
  std::unique_ptr<Image>& image = cursors_[static_cast<size_t>(slot)];
  // A slot keeps its record (layers may show it); only the frames are replaced.
  if (image) {
    renderer_->FreeImage(image.get());
  } else {
    image = std::make_unique<Image>();
  }
  std::unique_ptr<Stream> stream = openPicture(fileName);
  if (!stream || !renderer_->LoadImageFrame(image.get(), 0, stream.get())) {
    Log(" Cursor image not found ('%s')", fileName ? fileName : "");
    if (stream) logPictureFault(fileName, stream.get());
    return 0;
  }
  return 1;
}

void Engine::CloseCursorImage(int slot) {
  if (slot < 0 || slot >= CursorSlotCount) return;
  std::unique_ptr<Image>& image = cursors_[static_cast<size_t>(slot)];
  if (image) releaseImage(image);
}

void Engine::SelectCursor(int which, int slot) {
  cursorChoice_[which != 0 ? 1 : 0] = slot;
}

void Engine::SetCursorHotSpot(int slot, int x, int y) {
  if (slot < 0 || slot >= CursorSlotCount) return;
  Image* image = cursors_[static_cast<size_t>(slot)].get();
  if (!image) return;
  image->anchorX = x;
  image->anchorY = y;
}

const Image* Engine::cursorPicture(int slot) const {
  if (slot < 0 || slot >= CursorSlotCount) return nullptr;
  const Image* image = cursors_[static_cast<size_t>(slot)].get();
  return holdsPicture(image) ? image : nullptr;
}

const Image* Engine::chooseCursorPicture() {
  const int overZoneSlot = cursorChoice_[1];
  shownCursor_ = overZone_ && cursorPicture(overZoneSlot) ? overZoneSlot : cursorChoice_[0];
  overZone_ = false;
  return cursorPicture(shownCursor_);
}

// Without a picture in the shown slot the cursor layer gets none: games hide the cursor so,
// and the engine starts in the follow mode with every slot empty.
void Engine::placeCursor(const Image* picture) {
  switch (cursorDisplayMode_) {
    case StaticMode:
    case BoundMode:
      setScreenLayerImage(0, nullptr);
      setWarpLayerImage(0, picture);
      renderer_->SetWarpLayerPosition(0, cursorYaw_, cursorPitch_);
      break;
    case FollowMode:
      setWarpLayerImage(0, nullptr);
      setScreenLayerImage(0, picture);
      renderer_->SetScreenLayerPosition(0, FollowCursorX, FollowCursorY);
      break;
    case PointerMode:
      // The system pointer shows the cursor: no picture may stay where a mode left it.
      setScreenLayerImage(0, nullptr);
      setWarpLayerImage(0, nullptr);
      break;
    default:
      break;
  }
}
