#pragma once
// Layers over the scene: the operations on the screen, warp and cursor banks of Layer
// records, their animation, their composition back to front with the screen effects slotted
// in, and the hit test of warp layers. The records live in RendererBase; the drawing of one
// layer and the effects themselves belong to the back-end, reached through LayerCanvas.

#include <array>

#include "render/renderer_base.h"

namespace layers {

// The three banks as RendererBase holds them (borrowed).
struct LayerBanks {
  std::array<Layer, LayerCount>& screen;
  std::array<Layer, LayerCount>& warp;
  Layer& cursor;
};

// What composition needs from the renderer; the operations mean what the renderer's
// operations of the same names mean.
class LayerCanvas {
 public:
  virtual ~LayerCanvas() = default;
  // Screen position of a view direction; false (outputs untouched) when behind the camera.
  virtual bool ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) = 0;
  // Draws the layer's current frame with its top-left pixel at (x, y).
  virtual void DrawLayer(const Layer& layer, int x, int y) = 0;
  // Applies the active screen effects to the frame, advancing them by seconds.
  virtual void ApplyEffects(float seconds) = 0;
};

// The layer at index of a bank, or null outside 0-127 (the setters below then do nothing).
Layer* LayerAt(std::array<Layer, LayerCount>& bank, int index);

// The setters of every bank; a null layer is ignored.
void SetLayerImage(Layer* layer, const Image* image);  // null switches the layer off
void SetLayerPosition(Layer* layer, float x, float y);
void SetLayerScale(Layer* layer, float scaleX, float scaleY);
void SetLayerBlend(Layer* layer, int mode);
// Frames first..last at rate frames a second, then back to loop (negative: not animated);
// the layer shows frame first.
void SetLayerAnimation(Layer* layer, int first, int last, int loop, float rate);

// Moves one layer's animation on by seconds: an animated layer with an image steps at its
// frame time and goes back to its loop frame once past its last frame. A frame time that is
// not positive (rate 0 or negative, or never set) keeps the frame still.
void AdvanceAnimation(Layer& layer, float seconds);
// AdvanceAnimation for warp layers 0-127, screen layers 0-127, then the cursor layer.
void AdvanceAnimations(const LayerBanks& banks, float seconds);

// The frame a layer shows (its current frame rounded half away from zero), or -1 when that
// frame does not exist or holds no pixels.
int ShownFrame(const Layer& layer);

// How far the layer's picture is drawn up and left of its position: the anchor, scaled from
// the 640 x 480 the pictures are authored for to the Viewport and by the layer's scales.
struct AnchorOffset {
  float x;
  float y;
};
AnchorOffset AnchorOffsetOf(const Layer& layer, const Viewport& viewport);

// Draws every layer with a picture, back to front: warp layers 127-1, screen layers 15-0,
// the effects when effectsOrder is 0, screen layers 127-16, warp layer 0, the cursor layer at
// the cursor direction, the effects when effectsOrder is 1 (no effects for other orders).
// Warp layers behind the camera and layers whose picture has no frames are skipped.
void ComposeLayers(const LayerBanks& banks, const Viewport& viewport, int effectsOrder,
                   LayerCanvas& canvas, float seconds, float cursorYaw, float cursorPitch);

// Whether the view direction (yaw, pitch) falls on the warp layer's picture (its unscaled
// display rectangle around the anchor, edges included); false for a null layer, a layer
// without a picture or a direction or layer behind the camera.
bool HitWarpLayer(const Layer* layer, LayerCanvas& canvas, float yaw, float pitch);

}  // namespace layers
