#pragma once
// The software back-end's diagnostic drawing into the 16-bit frame: 8 x 8 text from the
// glyph table, lines between camera-space points, and the zone editor's marker. Nothing
// here allocates; every pixel written lies inside the frame.

#include "render/renderer_base.h"
#include "render/software/draw_layer.h"

namespace software {

// Text with its first cell's top-left pixel at (x, y): nothing when that cell does not fit
// the frame or the text is empty; a text that runs past the right edge is cut there. Set
// glyph pixels get colour, clear ones backColour when opaque and stay as they are otherwise.
void DrawText(const FrameSurface& frame, int x, int y, const char* text, Pixel16 colour,
              bool opaque, Pixel16 backColour);

// The segment between two camera-space points, cut at the near plane z' = 1, projected
// through viewport and clipped to it; the second end itself is not written.
void DrawCameraLine(const FrameSurface& frame, const Viewport& viewport, Vec3 first, Vec3 second,
                    Pixel16 colour);

// The marker: a white plus sign outlined in black, centred on column x - 1, row y + 1,
// after (x, y) is clamped so that the whole sign lies inside a width x height frame.
void DrawAngleMarker(const FrameSurface& frame, int x, int y);

}  // namespace software
