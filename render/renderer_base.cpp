/*
 * Turns view angles into pixels and back for the renderer back-ends, and forwards layer, picture
 * and effect calls to the free functions that work on the state held here. The viewport size feeds
 * SetCamera, whose matrices and focal length every projection then reads, so size and scene mode
 * must be set before the camera. Line, box and label drawing goes through those matrices to the
 * primitives of the back-end. Composition runs the other way: it gets the layer banks and a small
 * adapter through which it calls back for projection, drawing and effects.
 */
#include "render/renderer_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/effects.h"
#include "render/image_frames.h"
#include "render/layers.h"

namespace {

constexpr float HalfPi = 1.5707964f;
constexpr float Pi = 3.1415927f;
constexpr float FlatSceneFov = 1.4835299f;  // 85 degrees: the flat picture's fixed view
constexpr float DirectionLength = 1000.0f;  // length of the probe direction of projections
constexpr float TwoPi = 6.2831855f;
constexpr Pixel16 White = 0xFFFF;

// The smaller and the larger of two angles; a pair more than half a turn apart is taken the
// short way round, from the larger to the smaller one turn on.
void ShortWayRound(float a, float b, float& low, float& high) {
  // Example: 0.1 and 6.2 differ by 6.1, more than Pi, so low becomes 6.2 and high 0.1 + TwoPi =
  // 6.38. The inputs must lie within one turn of each other, or high could end up below low.
  low = std::min(a, b);
  high = std::max(a, b);
  if (high - low > Pi) {
    const float wrapped = low + TwoPi;
    low = high;
    high = wrapped;
  }
}

// Composition's view of the renderer: projection, layer drawing and effects.
class Canvas final : public layers::LayerCanvas {
 public:
  explicit Canvas(RendererBase& renderer) : renderer_(renderer) {}
  bool ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) override {
    return renderer_.ProjectAngles(yaw, pitch, x, y, inverseDepth);
  }
  void DrawLayer(const Layer& layer, int x, int y) override { renderer_.DrawLayer(layer, x, y); }
  void ApplyEffects(float seconds) override { renderer_.ApplyEffects(seconds); }

 private:
  // Not owned; a Canvas is built on the stack for one call and must not outlive its renderer.
  RendererBase& renderer_;
};

}  // namespace

int RoundHalfAway(float value) {
  constexpr float Limit = 1073741824.0f;  // 2^30
  // The negated comparison is also true for NaN, which becomes 0. The clamps keep the casts below
  // defined, since converting a float outside the int range is not.
  if (!(value > -Limit)) return value != value ? 0 : -static_cast<int>(Limit);
  if (!(value < Limit)) return static_cast<int>(Limit);
  // The cast cuts towards zero, so the half is added with the sign of the value: 2.5 gives 3 and
  // -2.5 gives -3.
  return value >= 0 ? static_cast<int>(value + 0.5f) : static_cast<int>(value - 0.5f);
}

// Both buffers start uninitialised, so their pixels mean nothing until they have been written.
RendererBase::RendererBase()
    : cubeTiles_(std::make_unique_for_overwrite<Pixel16[]>(CubeTileCount * CubeTilePixels)),
      flatImage_(std::make_unique_for_overwrite<Pixel16[]>(FlatImageWidth * FlatImageHeight)) {}

RendererBase::~RendererBase() = default;

// Leaves width_ and height_ alone, so a drawing area may differ from the size given to SetSize.
// The camera's scales and focal length come from these values and are not updated here; they hold
// the old size until the next SetCamera.
void RendererBase::SetViewportSize(int width, int height) {
  viewport_.left = 0;
  viewport_.top = 0;
  viewport_.right = static_cast<float>(width);
  viewport_.bottom = static_cast<float>(height);
  viewport_.width = static_cast<float>(width);
  viewport_.height = static_cast<float>(height);
  viewport_.centreX = viewport_.halfWidth = viewport_.width * 0.5f;
  viewport_.centreY = viewport_.halfHeight = viewport_.height * 0.5f;
  viewport_.rowBytes = width * 2;
}

void RendererBase::SetSize(int width, int height, int bits) {
  width_ = width;
  height_ = height;
  bits_ = bits;
  SetViewportSize(width, height);
}

// World z points up and pitch runs from 0 straight down to Pi straight up. With yaw and pitch both
// HalfPi and no roll, depth is world x, right is -y and up is z; a larger yaw lies further right.
void RendererBase::SetCamera(float yaw, float pitch, float roll, float fov) {
  const float a = yaw - HalfPi, b = pitch, c = roll;
  const float sa = std::sin(a), ca = std::cos(a);
  const float sb = std::sin(b), cb = std::cos(b);
  const float sc = std::sin(c), cc = std::cos(c);
  const float rotation[3][3] = {
      // weights of world x, y, z for camera right, up, depth
      {-cc * sa - sc * cb * ca, cb * ca * cc - sc * sa, sb * ca},
      {cb * sa * sc - ca * cc, -sc * ca - cb * sa * cc, -sb * sa},
      {-sb * sc, sb * cc, -cb},
  };
  // The mode is read only here, so a change of scene mode alters the view at the next SetCamera.
  const float fovUsed = sceneMode_ != 0 ? fov : FlatSceneFov;
  const float t = std::tan(fovUsed / 2);
  // Scaled this way, a point on the right edge of the picture has x equal to its depth, and one on
  // the top edge has y equal to it. With a 90 degree view at 640 x 480, t is 1, rightScale 1 and
  // upScale 1.33. The angle must lie between 0 and Pi, as t is a divisor.
  const float rightScale = 1.0f / t;
  const float upScale = viewport_.width / (viewport_.height * t);
  for (int axis = 0; axis < 3; ++axis) {
    camera_.viewMatrix[axis][0] = rotation[axis][0] * rightScale;
    camera_.viewMatrix[axis][1] = rotation[axis][1] * upScale;
    camera_.viewMatrix[axis][2] = rotation[axis][2];
    // The inverse takes the unscaled rotation, because only a pure rotation is undone by its
    // transpose.
    for (int column = 0; column < 3; ++column)
      camera_.inverseRotation[column][axis] = rotation[axis][column];
  }
  for (int column = 0; column < 3; ++column) {
    camera_.viewMatrix[3][column] = 0;
    camera_.inverseRotation[3][column] = 0;
  }
  camera_.focalLength = viewport_.halfWidth / t;
}

Vec3 RendererBase::CameraPoint(float yaw, float pitch) const {
  // The same quarter turn as in SetCamera; the two must stay equal or directions drift away from
  // the view.
  const float a = yaw - HalfPi;
  const float sp = std::sin(pitch);
  return TransformPoint(camera_.viewMatrix, sp * std::cos(a) * DirectionLength,
                        -sp * std::sin(a) * DirectionLength, -std::cos(pitch) * DirectionLength);
}

bool RendererBase::ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) {
  const Vec3 d = CameraPoint(yaw, pitch);
  // Depth is 1000 times the cosine of the angle off the view axis, so this refuses directions
  // behind the camera or almost square to it, and NaN too. The outputs are then left unset.
  // Success does not mean that the pixel is inside the viewport.
  if (!(d.z >= 1.0f)) return false;
  inverseDepth = 1.0f / d.z;
  x = RoundHalfAway(inverseDepth * viewport_.halfWidth * d.x + viewport_.centreX);
  // Subtracted because camera y points up while rows count downwards.
  y = RoundHalfAway(viewport_.centreY - viewport_.halfHeight * inverseDepth * d.y);
  return true;
}

void RendererBase::ScreenToAngles(float nx, float ny, float& yaw, float& pitch) {
  // nx and ny run from -1 to 1, left to right and top to bottom. The offsets from the centre are
  // in pixels, the unit of focalLength, so the three form one direction: at 640 wide, nx 0.5 gives
  // 160.
  const float vx = (nx + 1) * viewport_.halfWidth - viewport_.centreX;
  const float vy = -((ny + 1) * viewport_.halfHeight - viewport_.centreY);
  const Vec3 w = TransformPoint(camera_.inverseRotation, vx, vy, camera_.focalLength);
  const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  // Undoes the negated sine and the quarter turn of CameraPoint. The yaw lies between -HalfPi and
  // 3 * HalfPi, not 0 and TwoPi, so compare it with other yaws modulo a full turn.
  yaw = -std::atan2(w.y / length, w.x / length) + HalfPi;
  pitch = std::acos(-(w.z / length));
}

void RendererBase::SetSceneMode(int mode) {
  sceneMode_ = mode;
}
Pixel16* RendererBase::GetFlatImageBuffer() {
  return flatImage_.get();
}
Pixel16* RendererBase::GetCubeTileBuffer() {
  return cubeTiles_.get();
}

void RendererBase::DrawAngleLine(float yaw1, float pitch1, float yaw2, float pitch2,
                                 Pixel16 colour) {
  // No depth test is made here, so either end may reach DrawCameraLine with a z of zero or less.
  const Vec3 first = CameraPoint(yaw1, pitch1), second = CameraPoint(yaw2, pitch2);
  DrawCameraLine(first.x, first.y, first.z, second.x, second.y, second.z, colour);
}

void RendererBase::DrawZoneBox(int number, float yaw1, float pitch1, float yaw2, float pitch2,
                               Pixel16 colour) {
  float y0, y1, p0, p1;
  // y1 may pass TwoPi, which is harmless because the corners only go through sine and cosine.
  ShortWayRound(yaw1, yaw2, y0, y1);
  ShortWayRound(pitch1, pitch2, p0, p1);
  DrawAngleLine(y0, p0, y1, p0, colour);
  DrawAngleLine(y1, p0, y1, p1, colour);
  DrawAngleLine(y1, p1, y0, p1, colour);
  DrawAngleLine(y0, p1, y0, p0, colour);
  char label[16];
  std::snprintf(label, sizeof label, "%d", number);
  // A white number on the zone's colour at the box's upper left corner.
  DrawTextAtAngles(y0, p1, label, White, true, colour);
}

void RendererBase::DrawTextAtAngles(float yaw, float pitch, const char* text, Pixel16 colour,
                                    bool opaque, Pixel16 backColour) {
  int x, y;
  float inverseDepth;
  // Text whose anchor cannot be projected is skipped silently.
  if (ProjectAngles(yaw, pitch, x, y, inverseDepth))
    DrawText(x, y, text, colour, opaque, backColour);
}

void RendererBase::AdvanceAnimations(float seconds) {
  layers::AdvanceAnimations(Banks(), seconds);
}

void RendererBase::ComposeLayers(float seconds, float cursorYaw, float cursorPitch) {
  Canvas canvas(*this);
  layers::ComposeLayers(Banks(), viewport_, effects_.effectsOrder, canvas, seconds, cursorYaw,
                        cursorPitch);
}

bool RendererBase::LoadImageFrame(Image* image, int frameIndex, Stream* stream) {
  return frames::LoadImageFrame(image, frameIndex, stream, viewport_.bits);
}

bool RendererBase::SetImageFrame(Image* image, int frameIndex, const void* pixels, int width,
                                 int height, int bits) {
  return frames::SetImageFrame(image, frameIndex, pixels, width, height, bits, viewport_.bits);
}

void RendererBase::FreeImageFrame(Image* image, int frameIndex) {
  frames::FreeImageFrame(image, frameIndex);
}

// Layers and the overlay borrow their images and are not passed on here, so detach the image from
// them before its memory goes away.
void RendererBase::FreeImage(Image* image) {
  frames::FreeImage(image);
}

void RendererBase::SetWarpLayerImage(int index, const Image* image) {
  layers::SetLayerImage(layers::LayerAt(warpLayers_, index), image);
}
void RendererBase::SetWarpLayerPosition(int index, float yaw, float pitch) {
  layers::SetLayerPosition(layers::LayerAt(warpLayers_, index), yaw, pitch);
}
void RendererBase::SetWarpLayerScale(int index, float scaleX, float scaleY) {
  layers::SetLayerScale(layers::LayerAt(warpLayers_, index), scaleX, scaleY);
}
void RendererBase::SetWarpLayerBlend(int index, int mode) {
  layers::SetLayerBlend(layers::LayerAt(warpLayers_, index), mode);
}
void RendererBase::SetWarpLayerAnimation(int index, int first, int last, int loop, float rate) {
  layers::SetLayerAnimation(layers::LayerAt(warpLayers_, index), first, last, loop, rate);
}

bool RendererBase::HitWarpLayer(int index, float yaw, float pitch) {
  // The hit test projects through the camera last set, so its answer belongs to that view.
  Canvas canvas(*this);
  return layers::HitWarpLayer(layers::LayerAt(warpLayers_, index), canvas, yaw, pitch);
}

void RendererBase::SetScreenLayerImage(int index, const Image* image) {
  layers::SetLayerImage(layers::LayerAt(screenLayers_, index), image);
}
void RendererBase::SetScreenLayerPosition(int index, float x, float y) {
  layers::SetLayerPosition(layers::LayerAt(screenLayers_, index), x, y);
}
void RendererBase::SetScreenLayerScale(int index, float scaleX, float scaleY) {
  layers::SetLayerScale(layers::LayerAt(screenLayers_, index), scaleX, scaleY);
}
void RendererBase::SetScreenLayerBlend(int index, int mode) {
  layers::SetLayerBlend(layers::LayerAt(screenLayers_, index), mode);
}
void RendererBase::SetScreenLayerAnimation(int index, int first, int last, int loop, float rate) {
  layers::SetLayerAnimation(layers::LayerAt(screenLayers_, index), first, last, loop, rate);
}

void RendererBase::SetCursorLayerImage(const Image* image) {
  // There is a single cursor layer, so it is passed directly, without the index lookup of the
  // banks.
  layers::SetLayerImage(&cursorLayer_, image);
}
void RendererBase::SetCursorLayerOffset(float x, float y) {
  layers::SetLayerPosition(&cursorLayer_, x, y);
}
void RendererBase::SetCursorLayerScale(float scaleX, float scaleY) {
  layers::SetLayerScale(&cursorLayer_, scaleX, scaleY);
}
void RendererBase::SetCursorLayerBlend(int mode) {
  layers::SetLayerBlend(&cursorLayer_, mode);
}
void RendererBase::SetCursorLayerAnimation(int first, int last, int loop, float rate) {
  layers::SetLayerAnimation(&cursorLayer_, first, last, loop, rate);
}

void RendererBase::SetEffectsOrder(int order) {
  effects::SetEffectsOrder(effects_, order);
}
void RendererBase::SetUnderwater(float speed) {
  effects::SetUnderwater(effects_, speed);
}
void RendererBase::SetFade(float duration, bool fadeIn) {
  effects::SetFade(effects_, duration, fadeIn);
}
float RendererBase::GetFadeRate() {
  return effects::GetFadeRate(effects_);
}

void RendererBase::SetOverlayImage(int halfWidth, int halfHeight, const Image* image,
                                   Pixel16 borderColour) {
  effects::SetOverlayImage(effects_, halfWidth, halfHeight, image, borderColour);
}

void RendererBase::EnableOverlayImage(bool on) {
  effects::EnableOverlayImage(effects_, on);
}

layers::LayerBanks RendererBase::Banks() {
  // The screen and warp banks have the same type, so the compiler may not notice if these two are
  // swapped.
  return {screenLayers_, warpLayers_, cursorLayer_};
}
