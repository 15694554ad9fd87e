// Hot-spot zones: the warp's zone shapes from its zone file, the hit test, and the passes
// that compare the cursor's direction with the shapes and the warp sprite channels and run
// the script's OUT, IN and CLIC blocks.

#include <memory>
#include <vector>

#include "data/stream.h"
#include "engine/angles.h"
#include "engine/engine.h"
#include "engine/zone_file.h"

using namespace angles;

namespace {

// Whether angle (or angle one turn on) lies in low .. high; a range wider than half a turn
// is the rest of the circle.
bool angleInRange(float a, float b, float angle) {
  float low = a < b ? a : b, high = a < b ? b : a;
  if (high - low > Pi) {
    const float wrappedHigh = low + TwoPi;
    low = high;
    high = wrappedHigh;
  }
  return (low <= angle && angle <= high) || (low <= angle + TwoPi && angle + TwoPi <= high);
}

// 0 no change, 1 entered, 2 left.
int hitChange(int previousHit, int hit) {
  if (hit == previousHit) return 0;
  return hit > previousHit ? 1 : 2;
}

}  // namespace

bool Engine::hitTest(const script::ZoneShape& shape, float yaw, float pitch) {
  return angleInRange(shape.yawA, shape.yawB, yaw) &&
         angleInRange(shape.pitchA, shape.pitchB, pitch);
}

void Engine::loadZoneShapes(int warpIndex) {
  const std::string fileName = script_.warps()[static_cast<size_t>(warpIndex)].zoneFileName;
  if (fileName.empty()) return;
  std::unique_ptr<Stream> stream = openByName(fileName.c_str());
  if (!stream || !stream->open(ModeRead)) return;
  // Missing, empty and short files leave the warp without shapes (tried again next time).
  const uint32_t count = stream->size() / zone_file::RecordSize;
  std::vector<uint8_t> records(static_cast<size_t>(count) * zone_file::RecordSize);
  const bool complete =
      count > 0 && stream->read(records.data(), static_cast<uint32_t>(records.size())) ==
                       static_cast<uint32_t>(records.size());
  stream->close();
  if (!complete || warpIndex >= static_cast<int>(script_.warps().size())) return;
  script_.warps()[static_cast<size_t>(warpIndex)].shapes =
      zone_file::parseShapes(records.data(), records.size());
}

void Engine::runZonePasses() {
  const float yaw = cursorYaw_, pitch = cursorPitch_;
  spriteZonePass(yaw, pitch);
  if (currentWarp_ >= 0) zonePass(yaw, pitch);
}

void Engine::zonePass(float yaw, float pitch) {
  const int warpIndex = currentWarp_;
  if (warpIndex < 0 || warpIndex >= static_cast<int>(script_.warps().size())) return;
  auto shapes = [this, warpIndex]() -> std::vector<script::ZoneShape>& {
    return script_.warps()[static_cast<size_t>(warpIndex)].shapes;
  };
  bool anyHit = false;
  for (script::ZoneShape& shape : shapes()) {
    shape.previousHit = shape.hit;
    shape.hit = hitTest(shape, yaw, pitch) ? 1 : 0;
    shape.hitState = hitChange(shape.previousHit, shape.hit);
    anyHit = anyHit || shape.hit == 1;
  }
  if (anyHit) overZone_ = true;
  if (zoneEditor_) {
    dragZoneShape(yaw, pitch);
    return;
  }

  // A block that switched warps (or entered this one again, or compiled another script)
  // leaves the rest of the pass to the shapes and zones of the warp now shown.
  const unsigned entries = warpEntries_;
  auto warpStillShown = [this, entries, warpIndex]() {
    return warpEntries_ == entries && currentWarp_ == warpIndex &&
           warpIndex < static_cast<int>(script_.warps().size());
  };
  // The OUT and IN passes: each stops at the first block that stops.
  const struct {
    int hitState;
    int script::TestZone::*line;
    int script::TestZone::*end;
  } changePasses[] = {{2, &script::TestZone::outLine, &script::TestZone::outEnd},
                      {1, &script::TestZone::inLine, &script::TestZone::inEnd}};
  for (const auto& pass : changePasses) {
    for (size_t k = 0; k < shapes().size(); ++k) {
      if (shapes()[k].hitState != pass.hitState) continue;
      const script::TestZone* found = script_.findZone(warpIndex, static_cast<int>(k));
      if (!found || found->*pass.line == 0) continue;
      const script::TestZone zone = *found;  // the table may change while the block runs
      const int result = script_.runBlock(*this, zone.*pass.line, zone.*pass.end);
      if (!warpStillShown()) return;
      if (result == 1) break;
    }
  }

  const int mask = buttonMask_;
  if ((mouseButtons_ & mask) == 0) return;
  for (size_t k = 0; k < shapes().size(); ++k) {
    if (!hitTest(shapes()[k], yaw, pitch)) continue;
    // The click is used up by any shape under the cursor, even one no zone belongs to.
    mouseButtons_ &= ~mask;
    const script::TestZone* found = script_.findZone(warpIndex, static_cast<int>(k));
    if (!found) continue;
    const int result = script_.runClickBlock(*this, *found);
    if (!warpStillShown() || result == 1 || !zonesClickMode_) return;
  }
}

void Engine::spriteZonePass(float yaw, float pitch) {
  bool anyHit = false;
  for (int channel = 0; channel < SpriteZoneCount; ++channel) {
    SpriteZoneState& state = spriteZoneStates_[static_cast<size_t>(channel)];
    state.previousHit = state.hit;
    state.hit = renderer_ && renderer_->HitWarpLayer(channel + 1, yaw, pitch) ? 1 : 0;
    state.hitState = hitChange(state.previousHit, state.hit);
    anyHit = anyHit || state.hit == 1;
  }
  if (zoneEditor_) return;

  // The OUT and IN passes run every changed channel whatever the blocks return. A block
  // that switches warps resets the states, so the rest of the pass then finds nothing.
  for (const int wanted : {2, 1}) {
    for (int channel = 0; channel < SpriteZoneCount; ++channel) {
      if (spriteZoneStates_[static_cast<size_t>(channel)].hitState != wanted) continue;
      const script::TestZone* found =
          script_.findZone(currentWarp_, script::SpriteZoneBase + channel);
      if (!found) continue;
      const script::TestZone zone = *found;
      if (wanted == 2 && zone.outLine != 0) script_.runBlock(*this, zone.outLine, zone.outEnd);
      if (wanted == 1 && zone.inLine != 0) script_.runBlock(*this, zone.inLine, zone.inEnd);
    }
  }

  const int mask = buttonMask_;
  if ((mouseButtons_ & mask) != 0) {
    for (int channel = 0; channel < SpriteZoneCount; ++channel) {
      if (spriteZoneStates_[static_cast<size_t>(channel)].hit != 1) continue;
      const script::TestZone* found =
          script_.findZone(currentWarp_, script::SpriteZoneBase + channel);
      if (!found) continue;
      // A sprite click is used up only by a channel that has a zone.
      mouseButtons_ &= ~mask;
      if (script_.runClickBlock(*this, *found) == 1 || !spritesClickMode_) break;
    }
  }
  if (anyHit) overZone_ = true;
}

int Engine::FireZoneEvent(int zoneIndex, int event) {
  if (currentWarp_ < 0) return 0;
  return script_.fireZoneEvent(*this, currentWarp_, zoneIndex, event);
}
