#pragma once
// The zone editor's state: the drag of a new shape with its rubber band, and the backup of
// a warp's shapes that Escape puts back.

#include <vector>

#include "script/script_records.h"

struct ZoneEditorState {
  // The box drawn while a shape is dragged.
  struct RubberBand {
    bool shown = false;
    int number = 0;  // the number the shape will get
    float yawMin = 0, yawMax = 0, pitchMax = 0, pitchMin = 0;
  };
  bool dragging = false;
  float startYaw = 0, startPitch = 0;
  RubberBand rubberBand;
  int backupCount = -1;  // -1: no backup
  int backupWarp = -1;   // the warp the backup was taken from
  std::vector<script::ZoneShape> backup;
};

namespace zone_editor {

// Shapes narrower than this (2/3 degree) in yaw or in pitch are not added.
constexpr float SmallestExtent = 0.011635529f;

// Whether a drag from (startYaw, startPitch) to (endYaw, endPitch) makes a shape: not when
// its two ends are equal or either extent, measured the short way round as the hit test
// reads the shape, is under SmallestExtent.
bool MakesAShape(float startYaw, float startPitch, float endYaw, float endPitch);

}  // namespace zone_editor
