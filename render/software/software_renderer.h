#pragma once
// The software back-end: composes every frame itself in a 16-bit frame buffer in ordinary
// memory (the cube panorama by perspective-correct spans, the flat picture by a copy) and
// presents it through the platform's 16-bit display.

#include <memory>

#include "render/renderer.h"

namespace platform {
class Platform;
}  // namespace platform

// A new software renderer that opens its displays through platform (borrowed: it must
// outlive the renderer). Call Prepare and SetSize before drawing; a display (OpenDisplay)
// is needed only to present: RenderScene and ReadFrame work without one. The scene is drawn
// in bands by threads threads (the caller's included; 0 takes DefaultRenderThreads).
std::unique_ptr<Renderer> createSoftwareRenderer(platform::Platform& platform, int threads = 0);

// A software renderer without a platform, for drawing frames that are never shown (tools,
// benchmarks): OpenDisplay always fails, everything else works as above.
std::unique_ptr<Renderer> createOffscreenSoftwareRenderer(int threads = 0);
