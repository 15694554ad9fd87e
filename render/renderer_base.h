#pragma once
// RendererBase: what the software and OpenGL back-ends share: the camera and its
// projection, the scene buffers the decoders write into, the layer banks, the screen effects
// state, picture frames. The back-ends implement the display, the scene drawing and the
// two drawing primitives declared at the end.

#include <array>
#include <cstdint>
#include <memory>

#include "render/renderer.h"

// One drawable picture placement: a screen sprite, a warp sprite or the cursor's sprite.
struct Layer {
  int32_t blendMode = 0;  // 0 alpha, 1 average, 2 additive
  float x = 0;  // screen: anchor pixel column; warp: yaw; cursor: offset from the cursor point
  float y = 0;  // screen: anchor pixel row; warp: pitch; cursor: vertical offset
  float scaleX = 1.0f;  // moves the anchor only; pictures are drawn at their own size
  float scaleY = 1.0f;
  const Image* image = nullptr;  // borrowed; null = the layer is off
  float frameTime = 0;           // seconds per frame
  int32_t firstFrame = 0;
  int32_t lastFrame = 0;
  int32_t loopFrame = 0;  // frame after lastFrame; negative = not animated
  float currentFrame = 0;
};

constexpr int LayerCount = 128;  // layers in the screen bank and in the warp bank

// The screen effects' state; the back-ends apply it in ApplyEffects.
struct EffectsState {
  int32_t effectsOrder = 0;  // 0: after screen layers 0-15; 1: after everything
  bool underwaterOn = false;
  float underwaterPhase = 0;
  float underwaterSpeed = 20.0f;  // phase units per second
  bool fadeOn = false;
  bool fadeIn = true;   // true: from black to the picture
  float fadeLevel = 0;  // 0 black, 1 full picture
  float fadeRate = 0;   // 1 / duration per second; 0 once the fade has finished
  bool overlayEnabled = false;
  int16_t overlayHalfWidth = 0;
  int16_t overlayHalfHeight = 0;
  Pixel16 overlayBorderColour = 0;
  const Image* overlayImage = nullptr;  // borrowed
};

// The camera built by SetCamera. Matrices are 3 x 4 floats: rows 0-2 hold the weights of
// world x, y, z for camera x', y', z' (columns), row 3 a translation that stays 0.
struct Camera {
  float viewMatrix[4][3] = {};
  float inverseRotation[4][3] = {};  // the transpose of the rotation: camera to world
  float focalLength = 0;             // pixels
};

// Camera-space position of a world point through a 3 x 4 matrix.
struct Vec3 {
  float x, y, z;
};
inline Vec3 TransformPoint(const float m[4][3], float x, float y, float z) {
  return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
          x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
          x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
}

namespace layers {
struct LayerBanks;
}  // namespace layers

// Rounds half away from zero, as every pixel position of the renderer is rounded; values
// beyond the int range (degenerate cameras) are clamped.
int RoundHalfAway(float value);

class RendererBase : public Renderer {
 public:
  RendererBase();
  ~RendererBase() override;

  void SetSize(int width, int height, int bits) override;
  void SetCamera(float yaw, float pitch, float roll, float fov) override;
  bool ProjectAngles(float yaw, float pitch, int& x, int& y, float& inverseDepth) override;
  void ScreenToAngles(float nx, float ny, float& yaw, float& pitch) override;
  void SetSceneMode(int mode) override;
  Pixel16* GetFlatImageBuffer() override;
  Pixel16* GetCubeTileBuffer() override;
  void DrawAngleLine(float yaw1, float pitch1, float yaw2, float pitch2, Pixel16 colour) override;
  void DrawZoneBox(int number, float yaw1, float pitch1, float yaw2, float pitch2,
                   Pixel16 colour) override;
  void DrawTextAtAngles(float yaw, float pitch, const char* text, Pixel16 colour, bool opaque,
                        Pixel16 backColour) override;
  void AdvanceAnimations(float seconds) override;
  void ComposeLayers(float seconds, float cursorYaw, float cursorPitch) override;
  bool LoadImageFrame(Image* image, int frameIndex, Stream* stream) override;
  bool SetImageFrame(Image* image, int frameIndex, const void* pixels, int width, int height,
                     int bits) override;
  void FreeImageFrame(Image* image, int frameIndex) override;
  void FreeImage(Image* image) override;
  void SetWarpLayerImage(int index, const Image* image) override;
  void SetWarpLayerPosition(int index, float yaw, float pitch) override;
  void SetWarpLayerScale(int index, float scaleX, float scaleY) override;
  void SetWarpLayerBlend(int index, int mode) override;
  void SetWarpLayerAnimation(int index, int first, int last, int loop, float rate) override;
  bool HitWarpLayer(int index, float yaw, float pitch) override;
  void SetScreenLayerImage(int index, const Image* image) override;
  void SetScreenLayerPosition(int index, float x, float y) override;
  void SetScreenLayerScale(int index, float scaleX, float scaleY) override;
  void SetScreenLayerBlend(int index, int mode) override;
  void SetScreenLayerAnimation(int index, int first, int last, int loop, float rate) override;
  void SetCursorLayerImage(const Image* image) override;
  void SetCursorLayerOffset(float x, float y) override;
  void SetCursorLayerScale(float scaleX, float scaleY) override;
  void SetCursorLayerBlend(int mode) override;
  void SetCursorLayerAnimation(int first, int last, int loop, float rate) override;
  void SetEffectsOrder(int order) override;
  void SetUnderwater(float speed) override;
  void SetFade(float duration, bool fadeIn) override;
  float GetFadeRate() override;
  void SetOverlayImage(int halfWidth, int halfHeight, const Image* image,
                       Pixel16 borderColour) override;
  void EnableOverlayImage(bool on) override;

  // 60: a line between two camera-space points, in the frame.
  virtual void DrawCameraLine(float x1, float y1, float z1, float x2, float y2, float z2,
                              Pixel16 colour) = 0;
  // 61: one layer's current frame with its top-left pixel at (x, y).
  virtual void DrawLayer(const Layer& layer, int x, int y) = 0;

 protected:
  // The Viewport for a drawing area of width x height (the filtered pass doubles it).
  void SetViewportSize(int width, int height);
  // The camera-space point of a view direction, 1000 units away (the probe of ProjectAngles).
  Vec3 CameraPoint(float yaw, float pitch) const;
  // The three layer banks, for composition.
  layers::LayerBanks Banks();

  void* instance_ = nullptr;              // given to OpenDisplay
  platform::Window* window_ = nullptr;    // given to OpenDisplay
  std::array<char, 256> describeText_{};  // what Describe returns
  Viewport viewport_;
  Camera camera_;
  bool fullScreen_ = false;
  int32_t width_ = 0, height_ = 0, bits_ = 0;  // as given to SetSize
  bool directFrameActive_ = false;
  int32_t directWidth_ = 0, directHeight_ = 0;  // as given to BeginDirectFrame
  int32_t sceneMode_ = 0;                       // 0 flat picture, 1 cube
  std::unique_ptr<Pixel16[]> cubeTiles_;        // CubeTileCount tiles of CubeTilePixels
  std::unique_ptr<Pixel16[]> flatImage_;        // FlatImageWidth x FlatImageHeight
  std::array<Layer, LayerCount> screenLayers_{};
  std::array<Layer, LayerCount> warpLayers_{};
  Layer cursorLayer_;
  EffectsState effects_;
};
