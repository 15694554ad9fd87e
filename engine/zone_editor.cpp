// The zone editor: entering it with a backup of the warp's shapes, dragging new shapes with
// the mouse, removing shapes, saving them as the warp's zone file, and leaving it with the
// shapes put back as they were when it was entered or last saved.

#include "engine/zone_editor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "data/stream.h"
#include "engine/angles.h"
#include "engine/engine.h"
#include "engine/zone_file.h"

using namespace angles;

namespace zone_editor {

namespace {

// The distance between two angles the way the hit test reads a pair of edges: more than
// half a turn apart is the rest of the circle.
float ShortExtent(float a, float b) {
  const float distance = std::fabs(a - b);
  return distance > Pi ? TwoPi - distance : distance;
}

}  // namespace

bool MakesAShape(float startYaw, float startPitch, float endYaw, float endPitch) {
  if (startYaw == endYaw && startPitch == endPitch) return false;
  return ShortExtent(startYaw, endYaw) >= SmallestExtent &&
         ShortExtent(startPitch, endPitch) >= SmallestExtent;
}

}  // namespace zone_editor

namespace {

// Any mouse button starts and holds a drag, whatever the click mask says.
constexpr int AnyButton = platform::MkLButton | platform::MkRButton | platform::MkMButton;

}  // namespace

std::vector<script::ZoneShape>* Engine::shapesOf(int warpIndex) {
  if (warpIndex < 0 || warpIndex >= static_cast<int>(script_.warps().size())) return nullptr;
  return &script_.warps()[static_cast<size_t>(warpIndex)].shapes;
}

void Engine::enterZoneEditor() {
  zoneEditor_ = 1;
  takeZoneBackup();
}

void Engine::takeZoneBackup() {
  ZoneEditorState& editor = zoneEditorState_;
  const std::vector<script::ZoneShape>* shapes = shapesOf(currentWarp_);
  editor.backup = shapes ? *shapes : std::vector<script::ZoneShape>();
  editor.backupCount = shapes ? static_cast<int>(shapes->size()) : -1;
  editor.backupWarp = currentWarp_;
}

void Engine::leaveZoneEditor() {
  ZoneEditorState& editor = zoneEditorState_;
  zoneEditor_ = 0;
  editor.dragging = false;
  editor.rubberBand.shown = false;
  // The backup goes back to the warp it was taken from, even after a switch to another.
  std::vector<script::ZoneShape>* shapes = shapesOf(editor.backupWarp);
  if (editor.backupCount >= 0 && shapes) *shapes = editor.backup;
  editor.backup.clear();
  editor.backupCount = 0;
}

void Engine::saveZoneFile() {
  std::vector<script::ZoneShape>* shapes = shapesOf(currentWarp_);
  if (!shapes) return;
  const std::string name = script_.warps()[static_cast<size_t>(currentWarp_)].zoneFileName;
  if (name.empty()) {
    Log("!!Unable to save the zones: the warp has no zone file");
    return;
  }
  // A loose file in the current directory (the level's), not a package entry.
  std::unique_ptr<Stream> stream = createFileStream(name.c_str());
  if (!stream->open(ModeWrite | ModeCreate)) {
    Log("!!Unable to create the zone file '%s'", name.c_str());
    return;
  }
  const std::vector<uint8_t> records = zone_file::serialiseShapes(*shapes);
  const auto size = static_cast<uint32_t>(records.size());
  const bool written = stream->write(records.data(), size) == size;
  stream->close();
  if (!written) {
    // The backup stays the one of the last good save, so Escape still brings that back.
    Log("!!Unable to write the zone file '%s' in full", name.c_str());
    return;
  }
  Log(" Zone file '%s' saved (%d shapes)", name.c_str(), static_cast<int>(shapes->size()));
  takeZoneBackup();
}

void Engine::clearZoneShapes() {
  if (std::vector<script::ZoneShape>* shapes = shapesOf(currentWarp_)) shapes->clear();
}

void Engine::removeShapeUnderCursor(bool last) {
  std::vector<script::ZoneShape>* shapes = shapesOf(currentWarp_);
  if (!shapes) return;
  const auto underCursor = [this](const script::ZoneShape& shape) {
    return hitTest(shape, cursorYaw_, cursorPitch_);
  };
  if (last) {
    const auto found = std::find_if(shapes->rbegin(), shapes->rend(), underCursor);
    if (found != shapes->rend()) shapes->erase(std::next(found).base());
  } else {
    const auto found = std::find_if(shapes->begin(), shapes->end(), underCursor);
    if (found != shapes->end()) shapes->erase(found);
  }
}

void Engine::dragZoneShape(float yaw, float pitch) {
  std::vector<script::ZoneShape>* shapes = shapesOf(currentWarp_);
  if (!shapes) return;
  ZoneEditorState& editor = zoneEditorState_;
  if ((mouseButtons_ & AnyButton) != 0) {
    if (!editor.dragging) {
      editor.dragging = true;
      editor.startYaw = yaw;
      editor.startPitch = pitch;
    }
    ZoneEditorState::RubberBand& band = editor.rubberBand;
    band.shown = true;
    band.number = static_cast<int>(shapes->size());
    band.yawMin = std::min(editor.startYaw, yaw);
    band.yawMax = std::max(editor.startYaw, yaw);
    band.pitchMin = std::min(editor.startPitch, pitch);
    band.pitchMax = std::max(editor.startPitch, pitch);
    return;
  }
  if (!editor.dragging) return;
  editor.dragging = false;
  editor.rubberBand.shown = false;
  if (!zone_editor::MakesAShape(editor.startYaw, editor.startPitch, yaw, pitch)) return;
  script::ZoneShape shape;
  shape.yawA = editor.startYaw;
  shape.yawB = yaw;
  shape.pitchA = editor.startPitch;
  shape.pitchB = pitch;
  shapes->push_back(shape);
}
