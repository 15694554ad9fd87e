// Cursor pictures: the 64 slots with their hot spots, the choice between the normal and the
// over-zone picture, and where the chosen picture is shown in each cursor display mode.

#include <array>
#include <cstdint>

#include "data/stream.h"
#include "engine/engine.h"

namespace {

// Cursor display modes: 0 the system pointer, 1 static and 2 bound (the cursor moves over a
// still or scrolling view), 3 follow (the cursor stays at the centre of the screen).
constexpr int PointerMode = 0, StaticMode = 1, BoundMode = 2, FollowMode = 3;
constexpr float FollowCursorX = 320.0f, FollowCursorY = 240.0f;

// The picture shown where the cursor is, in every mode that hides the system pointer, while
// the game gives no picture for it (none loaded in the chosen slot), so that the player
// always sees the cursor: a white cross with a dark outline, 15 x 15 pixels. A game that
// wants no visible cursor loads a transparent picture.
constexpr int MarkSize = 15, MarkCentre = MarkSize / 2;

std::array<uint8_t, MarkSize * MarkSize * 4> cursorMarkPixels() {
  std::array<uint8_t, MarkSize * MarkSize * 4> pixels{};  // blue, green, red, alpha
  for (int y = 0; y < MarkSize; ++y) {
    for (int x = 0; x < MarkSize; ++x) {
      const int dx = x - MarkCentre, dy = y - MarkCentre;
      const bool core = dx == 0 || dy == 0;
      const bool outline = !core && ((dx >= -1 && dx <= 1) || (dy >= -1 && dy <= 1));
      if (!core && !outline) continue;
      uint8_t* pixel = &pixels[static_cast<size_t>((y * MarkSize + x) * 4)];
      const uint8_t level = core ? 255 : 0;
      pixel[0] = pixel[1] = pixel[2] = level;
      pixel[3] = core ? 255 : 160;
    }
  }
  return pixels;
}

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

const Image* Engine::cursorMark() {
  if (!cursorMark_ && renderer_) {
    const auto pixels = cursorMarkPixels();
    auto mark = std::make_unique<Image>();
    if (renderer_->SetImageFrame(mark.get(), 0, pixels.data(), MarkSize, MarkSize, 32))
      cursorMark_ = std::move(mark);
  }
  return cursorMark_.get();
}

void Engine::placeCursor(const Image* picture) {
  switch (cursorDisplayMode_) {
    case StaticMode:
    case BoundMode:
      setScreenLayerImage(0, nullptr);
      setWarpLayerImage(0, picture ? picture : cursorMark());
      renderer_->SetWarpLayerPosition(0, cursorYaw_, cursorPitch_);
      break;
    case FollowMode:
      setWarpLayerImage(0, nullptr);
      setScreenLayerImage(0, picture ? picture : cursorMark());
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
