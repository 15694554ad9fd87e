#pragma once
// Screen effects: the operations on the effects state RendererBase keeps (fade, underwater
// ripple, effects order, overlay picture) and the software back-end's application of the fade
// and the ripple to its frame.

#include "render/renderer_base.h"
#include "render/software/draw_layer.h"

namespace effects {

// 0: effects after screen layers 0-15, before the others; 1: effects last; others: none.
void SetEffectsOrder(EffectsState& state, int order);
// speed != 0 restarts the ripple at phase 0 with that speed; 0 switches it off.
void SetUnderwater(EffectsState& state, float speed);
// duration != 0 starts a fade over |duration| seconds (fadeIn: from black to the picture,
// otherwise to black); 0 switches fading off and leaves the rate as it was.
void SetFade(EffectsState& state, float duration, bool fadeIn);
// The running fade's rate; 0 once it has reached its end.
float GetFadeRate(const EffectsState& state);
// Stores the overlay's half size, picture (borrowed) and border colour.
void SetOverlayImage(EffectsState& state, int halfWidth, int halfHeight, const Image* image,
                     Pixel16 borderColour);
// Switches the overlay on or off (the back-end builds what it needs to draw it).
void EnableOverlayImage(EffectsState& state, bool on);

// Moves the fade level on by seconds, stopping it (rate 0) at 1 when fading in and at 0 when
// fading out. Both back-ends run it as their fade step.
void AdvanceFade(EffectsState& state, float seconds);

// Scales every channel of the frame by trunc(level x 255) / 256 (level clamped to 0..1).
void DarkenFrame(const software::FrameSurface& frame, float level);

// Ripples the frame vertically by up to three rows for the given phase; scratch must hold
// width x height pixels (the frame is copied there first). Source rows are kept inside the
// frame.
void RippleFrame(const software::FrameSurface& frame, Pixel16* scratch, float phase);

// The software back-end's ApplyEffects: when the ripple is on, its phase moves on by seconds
// and the frame ripples (through scratch, skipped when scratch is null); then, when a fade is
// on, AdvanceFade and DarkenFrame at the new level.
void ApplySoftwareEffects(EffectsState& state, float seconds, const software::FrameSurface& frame,
                          Pixel16* scratch);

}  // namespace effects
