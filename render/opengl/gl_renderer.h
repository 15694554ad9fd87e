#pragma once
// The OpenGL back-end: the panorama as 24 textured quads, the flat picture and movie frames
// as six screen-aligned textures, layers, text and effects as blended quads over the scene,
// all through an OpenGL 1.1 context that the platform makes on the engine's window. The
// scene is drawn at the window's own resolution into the picture's letterboxed rectangle;
// layers, text and effects keep the frame's 640 x 480 coordinates.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "render/opengl/gl_layer_textures.h"
#include "render/renderer_base.h"

class GlRenderer final : public RendererBase {
 public:
  // Contexts come from platform (borrowed: it must outlive the renderer).
  explicit GlRenderer(platform::Platform& platform);
  ~GlRenderer() override;

  bool Prepare() override;
  void ReleaseBuffers() override;
  const char* Describe(int kind) override;
  // False when a display is open already, there is no window, or no OpenGL context can be
  // made on it (the platform's glContextError says why).
  bool OpenDisplay(void* instance, platform::Window* window, bool fullScreen) override;
  void CloseDisplay() override;
  int GetPixelBits() override;
  void Present() override;
  bool BeginDirectFrame(int width, int height) override;
  bool EndDirectFrame() override;
  bool LockDirectFrame(void*& pixels, int& pitchBytes, int& bits) override;
  void UnlockDirectFrame(void* pixels) override;
  void PresentDirectFrame() override;
  void SetSize(int width, int height, int bits) override;
  void SetCamera(float yaw, float pitch, float roll, float fov) override;
  void InvalidateScene() override;
  void RenderScene(int filter) override;
  void CopyFrameTo(void* dst, int pitchBytes) override;
  Pixel16* GetFramePixels() override;
  int GetFramePitch() override;
  void ReadFrame(void* dst, int pitchBytes) override;
  void DrawAngleMarker(float yaw, float pitch) override;
  void DrawText(int x, int y, const char* text, Pixel16 colour, bool opaque,
                Pixel16 backColour) override;
  void ApplyEffects(float seconds) override;
  void EnableOverlayImage(bool on) override;
  void DrawCameraLine(float x1, float y1, float z1, float x2, float y2, float z2,
                      Pixel16 colour) override;
  void DrawLayer(const Layer& layer, int x, int y) override;

  // Tiles uploaded into textures since construction (a scene upload of a panorama counts
  // 24, of a flat picture 6; direct frames count 6 each).
  uint64_t tileUploads() const { return tileUploads_; }

 private:
  using Corner = std::array<float, 3>;

  void BuildQuadCorners();
  void InitialState();
  void ApplyViewport();
  void UploadScene();
  void UploadTile(unsigned texture, const Pixel16* pixels, bool linear);
  void UploadSixTextures(const Pixel16* picture, Pixel16* staging);
  void DrawSixTextures();
  void DrawCube();
  void DrawFade();
  void DrawOverlay();
  void BuildFontTexture();
  void BuildOverlayTexture();
  // Orthographic 640 x 480 drawing with the top-left origin: the matrices everything but the
  // cube is drawn in, loaded at all other times (layers, text and effects follow one another
  // without a change of matrices between them).
  void LoadScreenSpace();
  void CopyFlippedAndScaled(const Pixel16* picture, int pictureWidth, int pictureHeight, void* dst,
                            int pitchBytes) const;

  platform::Platform& platform_;
  std::unique_ptr<platform::GlContext> context_;
  std::array<std::array<Corner, 4>, CubeTileCount> quadCorners_{};  // D, C, B, A
  std::array<unsigned, CubeTileCount> tileTextures_{};
  using Matrix = std::array<float, 16>;  // column-major, as OpenGL keeps them
  static constexpr Matrix Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Matrix cameraProjection_ = Identity, cameraModelView_ = Identity;  // made by SetCamera
  unsigned fontTexture_ = 0;
  unsigned overlayTexture_ = 0;
  float overlayExtentX_ = 0, overlayExtentY_ = 0;
  bool sceneDirty_ = false;
  std::unique_ptr<Pixel16[]> directFrame_;  // the size asked for, direct-frame mode only
  std::unique_ptr<Pixel16[]> staging_;      // six tiles, direct-frame mode only
  std::unique_ptr<Pixel16[]> fittedFrame_;  // 640 x 480, a direct frame of another size
  std::vector<Pixel16> screenshot_;         // what ReadFrame reads back
  gl_layers::LayerTextures layerTextures_;
  uint64_t tileUploads_ = 0;
};
