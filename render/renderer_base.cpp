#include "render/renderer_base.h"

#include <cmath>

namespace {

constexpr float HalfPi = 1.5707964f;
constexpr float FlatSceneFov = 1.4835299f;  // 85 degrees: the flat picture's fixed view
constexpr float DirectionLength = 1000.0f;  // length of the probe direction of projections

// The layer at index, or null outside the bank (callers never pass such indices).
Layer* BankLayer(std::array<Layer, LayerCount>& bank, int index) {
  return index >= 0 && index < LayerCount ? &bank[static_cast<size_t>(index)] : nullptr;
}

void SetAnimation(Layer& layer, int first, int last, int loop, float rate) {
  layer.firstFrame = first;
  layer.lastFrame = last;
  layer.loopFrame = loop;
  layer.currentFrame = static_cast<float>(first);
  layer.frameTime = 1.0f / rate;
}

}  // namespace

int RoundHalfAway(float value) {
  constexpr float Limit = 1073741824.0f;  // 2^30
  if (!(value > -Limit)) return value != value ? 0 : -static_cast<int>(Limit);
  if (!(value < Limit)) return static_cast<int>(Limit);
  return value >= 0 ? static_cast<int>(value + 0.5f) : static_cast<int>(value - 0.5f);
}

RendererBase::RendererBase()
    : cubeTiles_(std::make_unique_for_overwrite<Pixel16[]>(CubeTileCount * CubeTilePixels)),
      flatImage_(std::make_unique_for_overwrite<Pixel16[]>(FlatImageWidth * FlatImageHeight)) {}

RendererBase::~RendererBase() = default;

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
  const float fovUsed = sceneMode_ != 0 ? fov : FlatSceneFov;
  const float t = std::tan(fovUsed / 2);
  const float rightScale = 1.0f / t;
  const float upScale = viewport_.width / (viewport_.height * t);
  for (int axis = 0; axis < 3; ++axis) {
    camera_.viewMatrix[axis][0] = rotation[axis][0] * rightScale;
    camera_.viewMatrix[axis][1] = rotation[axis][1] * upScale;
    camera_.viewMatrix[axis][2] = rotation[axis][2];
    for (int column = 0; column < 3; ++column)
      camera_.inverseRotation[column][axis] = rotation[axis][column];
  }
  for (int column = 0; column < 3; ++column) {
    camera_.viewMatrix[3][column] = 0;
    camera_.inverseRotation[3][column] = 0;
  }
  camera_.focalLength = viewport_.halfWidth / t;
}

bool RendererBase::ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) {
  const float a = yaw - HalfPi;
  const float sp = std::sin(pitch);
  const Vec3 d =
      TransformPoint(camera_.viewMatrix, sp * std::cos(a) * DirectionLength,
                     -sp * std::sin(a) * DirectionLength, -std::cos(pitch) * DirectionLength);
  if (!(d.z >= 1.0f)) return false;
  inverseDepth = 1.0f / d.z;
  x = RoundHalfAway(inverseDepth * viewport_.halfWidth * d.x + viewport_.centreX);
  y = RoundHalfAway(viewport_.centreY - viewport_.halfHeight * inverseDepth * d.y);
  return true;
}

void RendererBase::ScreenToAngles(float nx, float ny, float& yaw, float& pitch) {
  const float vx = (nx + 1) * viewport_.halfWidth - viewport_.centreX;
  const float vy = -((ny + 1) * viewport_.halfHeight - viewport_.centreY);
  const Vec3 w = TransformPoint(camera_.inverseRotation, vx, vy, camera_.focalLength);
  const float length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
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

// Diagnostic drawing between view directions comes with the diagnostics overlay.
void RendererBase::DrawAngleLine(float, float, float, float, Pixel16) {}
void RendererBase::DrawZoneBox(int, float, float, float, float, Pixel16) {}
void RendererBase::DrawTextAtAngles(float, float, const char*, Pixel16, bool, Pixel16) {}

// Layer animation and composition come with the sprite layers.
void RendererBase::AdvanceAnimations(float) {}
void RendererBase::ComposeLayers(float, float, float) {}

// Picture frames from files and memory come with the sprites; until then no frame is stored.
bool RendererBase::LoadImageFrame(Image*, int, Stream*) {
  return false;
}
bool RendererBase::SetImageFrame(Image*, int, const void*, int, int, int) {
  return false;
}

void RendererBase::FreeImageFrame(Image* image, int frameIndex) {
  if (image == nullptr || image->frames == nullptr) return;
  if (frameIndex < 0 || frameIndex >= image->frameCount) return;
  image->frames[frameIndex].pixels.reset();
  image->frames[frameIndex].alpha.reset();
}

void RendererBase::FreeImage(Image* image) {
  if (image == nullptr) return;
  for (int frame = 0; frame < image->frameCount; ++frame) FreeImageFrame(image, frame);
  image->frames.reset();
}

void RendererBase::SetWarpLayerImage(int index, const Image* image) {
  if (Layer* layer = BankLayer(warpLayers_, index)) layer->image = image;
}
void RendererBase::SetWarpLayerPosition(int index, float yaw, float pitch) {
  if (Layer* layer = BankLayer(warpLayers_, index)) layer->x = yaw, layer->y = pitch;
}
void RendererBase::SetWarpLayerScale(int index, float scaleX, float scaleY) {
  if (Layer* layer = BankLayer(warpLayers_, index)) layer->scaleX = scaleX, layer->scaleY = scaleY;
}
void RendererBase::SetWarpLayerBlend(int index, int mode) {
  if (Layer* layer = BankLayer(warpLayers_, index)) layer->blendMode = mode;
}
void RendererBase::SetWarpLayerAnimation(int index, int first, int last, int loop, float rate) {
  if (Layer* layer = BankLayer(warpLayers_, index)) SetAnimation(*layer, first, last, loop, rate);
}

bool RendererBase::HitWarpLayer(int index, float yaw, float pitch) {
  const Layer* layer = BankLayer(warpLayers_, index);
  if (layer == nullptr || layer->image == nullptr) return false;
  int qx = 0, qy = 0, lx = 0, ly = 0;
  float depth = 0;
  if (!ProjectAngles(yaw, pitch, qx, qy, depth)) return false;
  if (!ProjectAngles(layer->x, layer->y, lx, ly, depth)) return false;
  const Image& image = *layer->image;
  const int left = lx - image.anchorX, top = ly - image.anchorY;
  return qx >= left && qx <= left + image.displayWidth && qy >= top &&
         qy <= top + image.displayHeight;
}

void RendererBase::SetScreenLayerImage(int index, const Image* image) {
  if (Layer* layer = BankLayer(screenLayers_, index)) layer->image = image;
}
void RendererBase::SetScreenLayerPosition(int index, float x, float y) {
  if (Layer* layer = BankLayer(screenLayers_, index)) layer->x = x, layer->y = y;
}
void RendererBase::SetScreenLayerScale(int index, float scaleX, float scaleY) {
  if (Layer* layer = BankLayer(screenLayers_, index))
    layer->scaleX = scaleX, layer->scaleY = scaleY;
}
void RendererBase::SetScreenLayerBlend(int index, int mode) {
  if (Layer* layer = BankLayer(screenLayers_, index)) layer->blendMode = mode;
}
void RendererBase::SetScreenLayerAnimation(int index, int first, int last, int loop, float rate) {
  if (Layer* layer = BankLayer(screenLayers_, index)) SetAnimation(*layer, first, last, loop, rate);
}

void RendererBase::SetCursorLayerImage(const Image* image) {
  cursorLayer_.image = image;
}
void RendererBase::SetCursorLayerOffset(float x, float y) {
  cursorLayer_.x = x;
  cursorLayer_.y = y;
}
void RendererBase::SetCursorLayerScale(float scaleX, float scaleY) {
  cursorLayer_.scaleX = scaleX;
  cursorLayer_.scaleY = scaleY;
}
void RendererBase::SetCursorLayerBlend(int mode) {
  cursorLayer_.blendMode = mode;
}
void RendererBase::SetCursorLayerAnimation(int first, int last, int loop, float rate) {
  SetAnimation(cursorLayer_, first, last, loop, rate);
}

void RendererBase::SetEffectsOrder(int order) {
  effects_.effectsOrder = order;
}

void RendererBase::SetUnderwater(float speed) {
  if (speed != 0) {
    effects_.underwaterPhase = 0;
    effects_.underwaterSpeed = speed;
    effects_.underwaterOn = true;
  } else {
    effects_.underwaterOn = false;
  }
}

void RendererBase::SetFade(float duration, bool fadeIn) {
  if (duration != 0) {
    effects_.fadeIn = fadeIn;
    effects_.fadeLevel = fadeIn ? 0.0f : 1.0f;
    effects_.fadeOn = true;
    effects_.fadeRate = 1.0f / duration;
  } else {
    effects_.fadeOn = false;
  }
}

float RendererBase::GetFadeRate() {
  return effects_.fadeRate;
}

void RendererBase::SetOverlayImage(int halfWidth, int halfHeight, const Image* image,
                                   Pixel16 borderColour) {
  effects_.overlayHalfWidth = static_cast<int16_t>(halfWidth);
  effects_.overlayHalfHeight = static_cast<int16_t>(halfHeight);
  effects_.overlayImage = image;
  effects_.overlayBorderColour = borderColour;
}

void RendererBase::EnableOverlayImage(bool on) {
  effects_.overlayEnabled = on;
}
