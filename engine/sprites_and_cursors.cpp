// What the engine shows over the scene each frame: the cursor picture, the lens flare and the
// renderer's layers composed over the scene. The engine remembers which picture each layer
// shows, so that no layer is left showing a picture that is freed.

#include "data/stream.h"
#include "engine/engine.h"
#include "render/image_frames.h"

void Engine::composeSprites() {
  if (!renderer_) return;
  const uint32_t start = GetTicks();
  placeCursor(chooseCursorPicture());
  layOutLensFlare();
  const uint32_t now = GetTicks();
  if (!zoneEditor_) {
    const float seconds = TicksToSeconds(now - lastComposition_);
    renderer_->AdvanceAnimations(seconds);
    renderer_->ComposeLayers(seconds, cursorYaw_, cursorPitch_);
  }
  lastComposition_ = now;
  spriteTimeMs_ = TicksToSeconds(GetTicks() - start) * 1000.0f;
}

std::unique_ptr<Stream> Engine::openPicture(const char* fileName) {
  if (!fileName) return nullptr;
  std::unique_ptr<Stream> stream = openByName(fileName);
  // A loose file comes back not yet open: one that does not open is not there. The
  // picture reader opens the stream itself.
  if (!stream || !stream->open(ModeRead)) return nullptr;
  stream->close();
  return stream;
}

void Engine::logPictureFault(const char* fileName, Stream* stream) {
  const std::string fault = frames::TgaFault(stream);
  if (!fault.empty()) Log("picture '%s' %s", fileName ? fileName : "", fault.c_str());
}

void Engine::setScreenLayerImage(int index, const Image* image) {
  screenLayerImages_[static_cast<size_t>(index)] = image;
  if (renderer_) renderer_->SetScreenLayerImage(index, image);
}

void Engine::setWarpLayerImage(int index, const Image* image) {
  warpLayerImages_[static_cast<size_t>(index)] = image;
  if (renderer_) renderer_->SetWarpLayerImage(index, image);
}

void Engine::setCursorLayerImage(const Image* image) {
  cursorLayerImage_ = image;
  if (renderer_) renderer_->SetCursorLayerImage(image);
}

void Engine::forgetImage(const Image* image) {
  if (!image) return;
  for (int index = 0; index < LayerSlots; ++index) {
    if (screenLayerImages_[static_cast<size_t>(index)] == image)
      setScreenLayerImage(index, nullptr);
    if (warpLayerImages_[static_cast<size_t>(index)] == image) setWarpLayerImage(index, nullptr);
  }
  if (cursorLayerImage_ == image) setCursorLayerImage(nullptr);
  for (LensElement& element : lensElements_) {
    if (element.image == image) element = {};
  }
  if (overlay_.image == image) {
    overlay_.image = nullptr;
    if (renderer_) {
      renderer_->SetOverlayImage(overlay_.halfWidth, overlay_.halfHeight, nullptr,
                                 overlay_.borderColour);
    }
  }
}

void Engine::releaseImage(std::unique_ptr<Image>& image) {
  forgetImage(image.get());
  if (image && renderer_) renderer_->FreeImage(image.get());
  image.reset();
}

void Engine::freeImages() {
  for (auto& image : sprites_) releaseImage(image);
  for (auto& name : spriteNames_) name.clear();
  spriteCount_ = 0;
  for (auto& image : cursors_) releaseImage(image);
}
