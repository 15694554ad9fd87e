#pragma once
// Renderer: the engine's only way to the screen. One abstract table of operations in a
// fixed slot order (never reorder), implemented by the software back-end and the OpenGL
// back-end, both on top of RendererBase. Angles are radians (yaw 0 along +y, yaw pi/2
// along +x; pitch 0 straight down, pi/2 the horizon, pi straight up), times are seconds,
// colours are Pixel16 values. Every call comes from the engine's thread.

#include <cstdint>
#include <memory>

namespace platform {
class Window;
}  // namespace platform
class Stream;

// A 16-bit pixel word: RGB565 (red 11-15, green 5-10, blue 0-4), or RGB555 (red 10-14,
// green 5-9, blue 0-4) for scene pictures when GetPixelBits reports 15.
using Pixel16 = uint16_t;

// One frame of an Image: width x height pixels and, optionally, as many alpha bytes
// (0 transparent, 255 opaque). An empty slot has neither.
struct ImageFrame {
  std::unique_ptr<Pixel16[]> pixels;
  std::unique_ptr<uint8_t[]> alpha;
};

// A picture with frames, owned by the engine's sprite and cursor tables. The renderer fills
// and frees the frames (LoadImageFrame, SetImageFrame, FreeImage) but never the record.
struct Image {
  int32_t anchorX = 0;                   // hot spot; width / 2 when the first frame arrives
  int32_t anchorY = 0;                   // height / 2 likewise
  int32_t width = 0;                     // pixels per row of every frame
  int32_t height = 0;                    // rows of every frame
  int32_t displayWidth = 0;              // width once the first frame arrives; anchoring, hit tests
  int32_t displayHeight = 0;             // height likewise
  int32_t frameCount = 0;                // entries in frames
  std::unique_ptr<ImageFrame[]> frames;  // null for a new Image
  int32_t alphaBits = 0;                 // 8 when the most recently stored frame has alpha, else 0
};

// The drawing area the projection works in (floats unless said otherwise).
struct Viewport {
  float left = 0, top = 0, right = 0, bottom = 0;
  float width = 0, height = 0;
  float centreX = 0, centreY = 0;
  float halfWidth = 0, halfHeight = 0;
  int32_t rowBytes = 0;  // width x 2
  int32_t bits = 0;
};

// Sizes of the scene buffers every scene decoder writes into.
constexpr int CubeTileSize = 256;  // a tile is 256 x 256 pixels
constexpr int CubeTileCount = 24;  // 6 faces of 4 tiles
constexpr int CubeTilePixels = CubeTileSize * CubeTileSize;
constexpr int FlatImageWidth = 640, FlatImageHeight = 480;

class Renderer {
 public:
  /* 0 */ virtual ~Renderer() = default;  // closes the display if open, frees all buffers
  // One-time set-up after construction (software: builds the cube model); false fails start-up.
  /* 1 */ virtual bool Prepare() = 0;
  // Frees the frame-sized buffers (software: frame, double-size, scanline table).
  /* 2 */ virtual void ReleaseBuffers() = 0;
  // Statistics text for kind 1..3 (empty for others); the text belongs to the renderer.
  /* 3 */ virtual const char* Describe(int kind) = 0;
  // Takes over the window (the engine's WindowHandle) and opens the display at the SetSize
  // size; false when a display is already open or it cannot be created.
  /* 4 */ virtual bool OpenDisplay(void* instance, platform::Window* window, bool fullScreen) = 0;
  // Releases the display; harmless when none is open.
  /* 5 */ virtual void CloseDisplay() = 0;
  // 16 for RGB565, 15 for RGB555: the format scene decoders must produce.
  /* 6 */ virtual int GetPixelBits() = 0;
  // Shows the composed frame; a failure drops the frame silently.
  /* 7 */ virtual void Present() = 0;
  // Enters direct-frame mode (movies) at width x height; false when already active or the
  // display cannot be re-created at that size (then no display is open).
  /* 8 */ virtual bool BeginDirectFrame(int width, int height) = 0;
  // Leaves direct-frame mode, restoring the SetSize size; false when re-creation fails.
  /* 9 */ virtual bool EndDirectFrame() = 0;
  // Gives the writable display surface (its own format and pitch); false when it fails.
  /* 10 */ virtual bool LockDirectFrame(void*& pixels, int& pitchBytes, int& bits) = 0;
  // Releases what LockDirectFrame gave.
  /* 11 */ virtual void UnlockDirectFrame(void* pixels) = 0;
  // Shows the direct frame.
  /* 12 */ virtual void PresentDirectFrame() = 0;
  // Stores the frame size (the engine passes 640, 480, 16) and sizes the frame buffers;
  // may come before OpenDisplay.
  /* 13 */ virtual void SetSize(int width, int height, int bits) = 0;
  // Builds the camera for a view; with the flat scene the fov is fixed at 85 degrees.
  /* 14 */ virtual void SetCamera(float yaw, float pitch, float roll, float fov) = 0;
  // Screen position and 1/depth of a view direction; false (outputs untouched) behind.
  /* 15 */ virtual bool ProjectAngles(float yaw, float pitch, int& x, int& y,
                                      float& inverseDepth) = 0;
  // View direction of a screen point given in -1..+1 (left/top -1, right/bottom +1).
  /* 16 */ virtual void ScreenToAngles(float nx, float ny, float& yaw, float& pitch) = 0;
  // 0: the scene is the flat picture, 1: the cube panorama.
  /* 17 */ virtual void SetSceneMode(int mode) = 0;
  // The 640 x 480 flat picture buffer the decoders write into; owned by the renderer.
  /* 18 */ virtual Pixel16* GetFlatImageBuffer() = 0;
  // The 24 x 256 x 256 cube tile buffer the decoders write into; owned by the renderer.
  /* 19 */ virtual Pixel16* GetCubeTileBuffer() = 0;
  // Tells the renderer the scene buffers were rewritten.
  /* 20 */ virtual void InvalidateScene() = 0;
  // Draws the current scene into the frame: filter 0 plain, 1 smoothed, others nothing.
  /* 21 */ virtual void RenderScene(int filter) = 0;
  // Copies the frame to dst, rows pitchBytes apart.
  /* 22 */ virtual void CopyFrameTo(void* dst, int pitchBytes) = 0;
  // The composed frame (null without one); valid until the next SetSize or ReleaseBuffers.
  /* 23 */ virtual Pixel16* GetFramePixels() = 0;
  // Bytes per row of GetFramePixels (0 without one).
  /* 24 */ virtual int GetFramePitch() = 0;
  // Copies the current frame, top row first, rows pitchBytes apart (screen captures).
  /* 25 */ virtual void ReadFrame(void* dst, int pitchBytes) = 0;
  // Draws the zone editor's marker at a view direction.
  /* 26 */ virtual void DrawAngleMarker(float yaw, float pitch) = 0;
  // Draws 8 x 8 text with its top-left at (x, y); nothing when it starts outside the frame.
  /* 27 */ virtual void DrawText(int x, int y, const char* text, Pixel16 colour, bool opaque,
                                 Pixel16 backColour) = 0;
  // Straight line between two view directions.
  /* 28 */ virtual void DrawAngleLine(float yaw1, float pitch1, float yaw2, float pitch2,
                                      Pixel16 colour) = 0;
  // Outline of a zone (the short way round) with its number at the upper left.
  /* 29 */ virtual void DrawZoneBox(int number, float yaw1, float pitch1, float yaw2, float pitch2,
                                    Pixel16 colour) = 0;
  // Text anchored at a view direction; nothing when it is behind the camera.
  /* 30 */ virtual void DrawTextAtAngles(float yaw, float pitch, const char* text, Pixel16 colour,
                                         bool opaque, Pixel16 backColour) = 0;
  // Moves every layer animation on by seconds.
  /* 31 */ virtual void AdvanceAnimations(float seconds) = 0;
  // Draws all layers over the scene, back to front, and runs the effects at their point.
  /* 32 */ virtual void ComposeLayers(float seconds, float cursorYaw, float cursorPitch) = 0;
  // Stores frame frameIndex of image from an uncompressed TGA stream (borrowed); false for a
  // null image, an unreadable stream or a size that differs from the image's.
  /* 33 */ virtual bool LoadImageFrame(Image* image, int frameIndex, Stream* stream) = 0;
  // Stores frame frameIndex from memory (16-bit words, or 4 bytes a pixel for 24 and 32);
  // false for a null image or a size that differs from the image's.
  /* 34 */ virtual bool SetImageFrame(Image* image, int frameIndex, const void* pixels, int width,
                                      int height, int bits) = 0;
  // Frees one frame's pixels and alpha; the slot stays.
  /* 35 */ virtual void FreeImageFrame(Image* image, int frameIndex) = 0;
  // Frees every frame and the frame array; the record itself stays the owner's.
  /* 36 */ virtual void FreeImage(Image* image) = 0;
  // Warp layers 0-127: pictures fixed to a view direction. Layers borrow their Image; null
  // switches the layer off.
  /* 37 */ virtual void SetWarpLayerImage(int index, const Image* image) = 0;
  /* 38 */ virtual void SetWarpLayerPosition(int index, float yaw, float pitch) = 0;
  /* 39 */ virtual void SetWarpLayerScale(int index, float scaleX, float scaleY) = 0;
  // 0 alpha, 1 average, 2 additive.
  /* 40 */ virtual void SetWarpLayerBlend(int index, int mode) = 0;
  // Frames first..last at rate frames a second, then back to loop (negative: still).
  /* 41 */ virtual void SetWarpLayerAnimation(int index, int first, int last, int loop,
                                              float rate) = 0;
  // Whether the view direction lies on the warp layer's picture.
  /* 42 */ virtual bool HitWarpLayer(int index, float yaw, float pitch) = 0;
  // Screen layers 0-127: pictures at screen pixel positions.
  /* 43 */ virtual void SetScreenLayerImage(int index, const Image* image) = 0;
  /* 44 */ virtual void SetScreenLayerPosition(int index, float x, float y) = 0;
  /* 45 */ virtual void SetScreenLayerScale(int index, float scaleX, float scaleY) = 0;
  /* 46 */ virtual void SetScreenLayerBlend(int index, int mode) = 0;
  /* 47 */ virtual void SetScreenLayerAnimation(int index, int first, int last, int loop,
                                                float rate) = 0;
  // The cursor layer: a picture that follows the cursor at an offset.
  /* 48 */ virtual void SetCursorLayerImage(const Image* image) = 0;
  /* 49 */ virtual void SetCursorLayerOffset(float x, float y) = 0;
  /* 50 */ virtual void SetCursorLayerScale(float scaleX, float scaleY) = 0;
  /* 51 */ virtual void SetCursorLayerBlend(int mode) = 0;
  /* 52 */ virtual void SetCursorLayerAnimation(int first, int last, int loop, float rate) = 0;
  // 0: effects after screen layers 0-15, before the rest; 1: effects last.
  /* 53 */ virtual void SetEffectsOrder(int order) = 0;
  // Starts the underwater ripple at speed (phase units a second); 0 stops it.
  /* 54 */ virtual void SetUnderwater(float speed) = 0;
  // Starts a fade over duration seconds (in: from black); duration 0 switches fading off.
  /* 55 */ virtual void SetFade(float duration, bool fadeIn) = 0;
  // Applies the active screen effects to the frame, advancing them by seconds.
  /* 56 */ virtual void ApplyEffects(float seconds) = 0;
  // Rate of the running fade; 0 once it has finished.
  /* 57 */ virtual float GetFadeRate() = 0;
  // The overlay picture (borrowed) centred in a halfWidth x halfHeight box, border colour
  // outside it.
  /* 58 */ virtual void SetOverlayImage(int halfWidth, int halfHeight, const Image* image,
                                        Pixel16 borderColour) = 0;
  // Switches the overlay picture on or off.
  /* 59 */ virtual void EnableOverlayImage(bool on) = 0;
};
