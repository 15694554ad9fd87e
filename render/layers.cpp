/*
 * Keeps the layer records up to date and turns them into draw calls. The setters write plain
 * fields and check only for a null record, so unusable values are dealt with later, when the layer
 * is animated or drawn. Composition finds each layer's pixel position from its own coordinates or
 * from a projected view direction, subtracts the scaled anchor and hands the result to
 * LayerCanvas. Composing does not step the animations: AdvanceAnimations is a separate call, and
 * the seconds given to ComposeLayers reach the effects alone.
 */
#include "render/layers.h"

#include <cmath>

namespace layers {
namespace {

// Picture sizes are authored for a 640 x 480 screen.
constexpr float AuthoredWidthScale = 0.0015625f;      // 1 / 640
constexpr float AuthoredHeightScale = 0.0020833334f;  // 1 / 480

constexpr int FirstUpperScreenLayer = 16;  // screen layers 0-15 lie under the effects (order 0)

// A layer whose picture has at least one frame of a real size.
bool Drawable(const Layer& layer) {
  // This has to pass before AnchorOffsetOf runs, because that function dereferences the image and
  // divides by its width and height.
  const Image* image = layer.image;
  return image && image->frames && image->width > 0 && image->height > 0;
}

void DrawScreenLayer(const Layer& layer, const Viewport& viewport, LayerCanvas& canvas) {
  if (!Drawable(layer)) return;
  const AnchorOffset offset = AnchorOffsetOf(layer, viewport);
  canvas.DrawLayer(layer, RoundHalfAway(layer.x - offset.x), RoundHalfAway(layer.y - offset.y));
}

void DrawWarpLayer(const Layer& layer, const Viewport& viewport, LayerCanvas& canvas) {
  if (!Drawable(layer)) return;
  int px = 0, py = 0;
  float inverseDepth = 0;
  // A warp layer's x and y are a yaw and a pitch, so the camera decides its pixel position and
  // there is none to use when the projection fails.
  if (!canvas.ProjectAngles(layer.x, layer.y, px, py, inverseDepth)) return;
  const AnchorOffset offset = AnchorOffsetOf(layer, viewport);
  canvas.DrawLayer(layer, RoundHalfAway(px - offset.x), RoundHalfAway(py - offset.y));
}

void DrawCursorLayer(const Layer& layer, const Viewport& viewport, LayerCanvas& canvas,
                     float cursorYaw, float cursorPitch) {
  if (!Drawable(layer)) return;
  int px = 0, py = 0;
  float inverseDepth = 0;
  if (!canvas.ProjectAngles(cursorYaw, cursorPitch, px, py, inverseDepth)) return;
  const AnchorOffset offset = AnchorOffsetOf(layer, viewport);
  // For the cursor layer, x and y are a pixel offset from the projected cursor direction, neither
  // angles nor a screen position.
  canvas.DrawLayer(layer, RoundHalfAway(px + layer.x - offset.x),
                   RoundHalfAway(py + layer.y - offset.y));
}

}  // namespace

Layer* LayerAt(std::array<Layer, LayerCount>& bank, int index) {
  return index >= 0 && index < LayerCount ? &bank[static_cast<size_t>(index)] : nullptr;
}

void SetLayerImage(Layer* layer, const Image* image) {
  if (layer) layer->image = image;
}

void SetLayerPosition(Layer* layer, float x, float y) {
  if (!layer) return;
  layer->x = x;
  layer->y = y;
}

void SetLayerScale(Layer* layer, float scaleX, float scaleY) {
  if (!layer) return;
  layer->scaleX = scaleX;
  layer->scaleY = scaleY;
}

void SetLayerBlend(Layer* layer, int mode) {
  if (layer) layer->blendMode = mode;
}

void SetLayerAnimation(Layer* layer, int first, int last, int loop, float rate) {
  if (!layer) return;
  layer->firstFrame = first;
  layer->lastFrame = last;
  layer->loopFrame = loop;
  layer->currentFrame = static_cast<float>(first);
  // A rate of 0 gives an infinite frame time in IEEE arithmetic, so each later step adds 0 and the
  // frame stays put.
  layer->frameTime = 1.0f / rate;
}

void AdvanceAnimation(Layer& layer, float seconds) {
  // A zero or negative frame time would stall on NaN or run the frames backwards past the
  // first one, off the frame array.
  if (!layer.image || layer.loopFrame < 0 || !(layer.frameTime > 0)) return;
  layer.currentFrame += seconds / layer.frameTime;
  // The rounding matches ShownFrame: with lastFrame 3, a value of 3.4 still shows frame 3, while
  // 3.5 rounds to 4 and loops. The excess is dropped, not carried into the loop.
  if (RoundHalfAway(layer.currentFrame) > layer.lastFrame)
    layer.currentFrame = static_cast<float>(layer.loopFrame);
}

void AdvanceAnimations(const LayerBanks& banks, float seconds) {
  for (Layer& layer : banks.warp) AdvanceAnimation(layer, seconds);
  for (Layer& layer : banks.screen) AdvanceAnimation(layer, seconds);
  AdvanceAnimation(banks.cursor, seconds);
}

int ShownFrame(const Layer& layer) {
  const Image* image = layer.image;
  if (!image || !image->frames) return -1;
  const int frame = RoundHalfAway(layer.currentFrame);
  if (frame < 0 || frame >= image->frameCount || !image->frames[frame].pixels) return -1;
  return frame;
}

AnchorOffset AnchorOffsetOf(const Layer& layer, const Viewport& viewport) {
  const Image& image = *layer.image;
  // On a 1280-wide Viewport a picture with displayWidth 100 and scale 1 is 200 wide; with anchorX
  // 50 of width 100 the offset is 200 x 0.5 = 100.
  const float drawnWidth =
      std::trunc(viewport.width * AuthoredWidthScale * image.displayWidth * layer.scaleX);
  const float drawnHeight =
      std::trunc(viewport.height * AuthoredHeightScale * image.displayHeight * layer.scaleY);
  return {drawnWidth * (static_cast<float>(image.anchorX) / image.width),
          drawnHeight * (static_cast<float>(image.anchorY) / image.height)};
}

void ComposeLayers(const LayerBanks& banks, const Viewport& viewport, int effectsOrder,
                   LayerCanvas& canvas, float seconds, float cursorYaw, float cursorPitch) {
  // Lower indices end up in front. The loop stops at 1 because warp layer 0 is held back until the
  // screen layers are down.
  for (int i = LayerCount - 1; i >= 1; --i) DrawWarpLayer(banks.warp[i], viewport, canvas);
  for (int i = FirstUpperScreenLayer - 1; i >= 0; --i)
    DrawScreenLayer(banks.screen[i], viewport, canvas);
  if (effectsOrder == 0) canvas.ApplyEffects(seconds);
  for (int i = LayerCount - 1; i >= FirstUpperScreenLayer; --i)
    DrawScreenLayer(banks.screen[i], viewport, canvas);
  DrawWarpLayer(banks.warp[0], viewport, canvas);
  DrawCursorLayer(banks.cursor, viewport, canvas, cursorYaw, cursorPitch);
  if (effectsOrder == 1) canvas.ApplyEffects(seconds);
}

bool HitWarpLayer(const Layer* layer, LayerCanvas& canvas, float yaw, float pitch) {
  if (!layer || !layer->image) return false;
  int qx = 0, qy = 0, lx = 0, ly = 0;
  float inverseDepth = 0;
  if (!canvas.ProjectAngles(yaw, pitch, qx, qy, inverseDepth)) return false;
  if (!canvas.ProjectAngles(layer->x, layer->y, lx, ly, inverseDepth)) return false;
  const Image& image = *layer->image;
  const int left = lx - image.anchorX, top = ly - image.anchorY;
  // With the layer at 300, anchorX 50 and displayWidth 100, columns 250 to 350 count as hits, both
  // ends included.
  return qx >= left && qx <= left + image.displayWidth && qy >= top &&
         qy <= top + image.displayHeight;
}

}  // namespace layers
