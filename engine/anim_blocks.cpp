// Animation blocks: the named "ANWP" blocks of the current warp file repaint squares of the
// warp's image at their rate while the main loop goes on; when a block that does not loop
// has shown its last frame, its variable receives its value.

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "media/dct_image.h"

namespace {

constexpr size_t MaxVariableLength = 34;

}  // namespace

void Engine::loadAnimationList() {
  animNames_.clear();
  animBlocks_.clear();
  if (!warpStream_) return;
  const int count = media::CountAnimationBlocks(*warpStream_, nullptr);
  if (count <= 0) return;
  animNames_.resize(static_cast<size_t>(count));
  // The names of the second count; a file cannot hold fewer blocks the second time round.
  animNames_.resize(static_cast<size_t>(
      std::max(0, media::CountAnimationBlocks(*warpStream_, animNames_.data()))));
  animBlocks_.resize(animNames_.size());
}

int Engine::findAnimBlock(const char* name) const {
  if (!name) return -1;
  for (size_t k = 0; k < animNames_.size(); ++k) {
    if (std::strncmp(animNames_[k].data(), name, media::kAnimBlockNameLength) == 0) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

bool Engine::showNextAnimFrame(AnimBlock& block) {
  if (!renderer_ || !warpStream_) return false;
  const bool flat = currentWarpIsFlat();
  Pixel16* target = flat ? renderer_->GetFlatImageBuffer() : renderer_->GetCubeTileBuffer();
  const int pitch = flat ? media::kPictureWidth : media::kCubeWidth;
  const size_t pixels = flat ? size_t{media::kPictureWidth} * media::kPictureHeight
                             : size_t{media::kCubeWidth} * media::kCubeHeight;
  const bool going = media::DecodeNextAnimationFrame(*warpStream_, block.position, target, pixels,
                                                     pitch, renderer_->GetPixelBits());
  renderer_->InvalidateScene();
  return going;
}

void Engine::endAnimBlock(AnimBlock& block) {
  block.playing = false;
  media::CloseAnimationBlock(block.position);
  SetVariable(block.variable.c_str(), block.value);
}

void Engine::PlayAnimBlock(const char* name, const char* variable, float value, float rate) {
  if (animBlocks_.empty()) return;
  const int index = findAnimBlock(name);
  if (index >= 0 && !animBlocks_[static_cast<size_t>(index)].playing && warpStream_) {
    AnimBlock& block = animBlocks_[static_cast<size_t>(index)];
    if (media::OpenAnimationBlock(*warpStream_, animNames_[static_cast<size_t>(index)].data(),
                                  block.position)) {
      block.playing = true;
      block.variable = std::string(variable ? variable : "").substr(0, MaxVariableLength);
      block.value = value;
      if (rate != 0) block.interval = 1.0f / rate;
      block.last = TicksToSeconds(GetTicks());
      if (!showNextAnimFrame(block)) endAnimBlock(block);
    }
  }
  UpdateAnimBlocks();
}

void Engine::UpdateAnimBlocks() {
  if (animBlocks_.empty() || !currentWarpHasScene()) return;
  for (AnimBlock& block : animBlocks_) {
    if (!block.playing) continue;
    const float now = TicksToSeconds(GetTicks());
    if (now - block.last < block.interval) continue;
    if (!showNextAnimFrame(block)) {
      // The blocks after it wait for the next update.
      endAnimBlock(block);
      return;
    }
    block.last = now;
  }
}

void Engine::StopAnimBlock(const char* name, int flag) {
  const int index = findAnimBlock(name);
  if (index < 0) return;
  // With the flag set the block goes on playing.
  if (!flag) {
    AnimBlock& block = animBlocks_[static_cast<size_t>(index)];
    block.playing = false;
    media::CloseAnimationBlock(block.position);
  }
}
