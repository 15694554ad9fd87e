#include "render/opengl/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/effects.h"
#include "render/opengl/gl_quads.h"
#include "render/software/cube_model.h"
#include "render/window_placement.h"

using namespace gl_quads;

namespace {

constexpr int FaceQuads = 4;
constexpr float SeamInset = 0.25f;  // faces move this far towards the centre: seams overlap
constexpr float DegreesPerRadian = 57.295776f;
constexpr int SixTextureColumns = 3;
constexpr int SixTextureCount = 6;
constexpr int MaxDirectSide = 4096;  // larger direct frames are refused

// The axis each face's plane is on (0 x, 1 y, 2 z), in face order front, right, left, back,
// up, down.
constexpr int FaceAxis[6] = {1, 0, 0, 1, 2, 2};

// Texture coordinates of the corners D, C, B, A: row 0 of the tile along edge A-B.
constexpr float CornerS[4] = {0, 1, 1, 0};
constexpr float CornerT[4] = {1, 1, 0, 0};

const char* GlText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Sets the bound texture's filters and wrapping. Edges clamp to the texture's own outer
// texels: GL_CLAMP would blend the border colour (black) into every tile's edge under
// linear filtering, drawing dark lines along the seams of the panorama.
void SetTextureParameters(bool linear) {
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A column-major matrix (as OpenGL keeps them) times the column (x, y, z, w).
std::array<float, 4> Transform(const std::array<float, 16>& m, const std::array<float, 4>& v) {
  std::array<float, 4> out{};
  for (size_t row = 0; row < 4; ++row)
    out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  return out;
}

// Whether all four corners of a quad lie beyond one plane of the view volume (x, y or z
// below -w or above w in clip coordinates): such a quad covers no pixel and is not sent.
bool OutsideTheView(const std::array<float, 16>& projection, const std::array<float, 16>& modelView,
                    const std::array<std::array<float, 3>, 4>& corners) {
  std::array<int, 6> beyond{};  // corners below -w and above w, per axis
  for (const std::array<float, 3>& corner : corners) {
    const std::array<float, 4> clip =
        Transform(projection, Transform(modelView, {corner[0], corner[1], corner[2], 1}));
    for (size_t axis = 0; axis < 3; ++axis) {
      beyond[axis * 2] += clip[axis] < -clip[3];
      beyond[axis * 2 + 1] += clip[axis] > clip[3];
    }
  }
  return std::any_of(beyond.begin(), beyond.end(), [](int corners) { return corners == 4; });
}

// The scene's texels are drawn as they are. With the colour white, modulating gives the
// same pixels, at the cost of a multiply per pixel in a software rasteriser.
void DrawTexelsAsTheyAre(bool on) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, on ? GL_REPLACE : GL_MODULATE);
}

// Copies piece i of the six-texture layout of a 640 x 480 picture into a 256 x 256 tile;
// the columns and rows beyond the piece repeat its last ones, so that filtering at the
// picture's right and bottom edges sees the picture, not stale memory.
void CopySixTexturePiece(const Pixel16* picture, int piece, Pixel16* tile) {
  const int left = (piece % SixTextureColumns) * CubeTileSize;
  const int top = (piece / SixTextureColumns) * CubeTileSize;
  const int columns = std::min(CubeTileSize, FlatImageWidth - left);
  const int rows = std::min(CubeTileSize, FlatImageHeight - top);
  for (int row = 0; row < CubeTileSize; ++row) {
    const Pixel16* source = picture + (top + std::min(row, rows - 1)) * FlatImageWidth + left;
    Pixel16* out = tile + row * CubeTileSize;
    std::memcpy(out, source, static_cast<size_t>(columns) * 2);
    std::fill(out + columns, out + CubeTileSize, source[columns - 1]);
  }
}

// Scales a width x height picture into the 640 x 480 frame, its proportions kept, centred
// with black around it (nearest pixels): the movie fills the screen as a display of its
// own size would.
void FitPicture(const Pixel16* picture, int width, int height, Pixel16* frame) {
  const double scale = std::min(static_cast<double>(FlatImageWidth) / width,
                                static_cast<double>(FlatImageHeight) / height);
  const int fittedWidth = std::clamp(static_cast<int>(width * scale), 1, FlatImageWidth);
  const int fittedHeight = std::clamp(static_cast<int>(height * scale), 1, FlatImageHeight);
  const int left = (FlatImageWidth - fittedWidth) / 2, top = (FlatImageHeight - fittedHeight) / 2;
  std::fill_n(frame, FlatImageWidth * FlatImageHeight, Pixel16{0});
  for (int row = 0; row < fittedHeight; ++row) {
    const Pixel16* source = picture + static_cast<ptrdiff_t>(row * height / fittedHeight) * width;
    Pixel16* out = frame + (top + row) * FlatImageWidth + left;
    for (int column = 0; column < fittedWidth; ++column)
      out[column] = source[column * width / fittedWidth];
  }
}

}  // namespace

GlRenderer::GlRenderer(platform::Platform& platform) : platform_(platform) {
  effects_.overlayHalfWidth = 128;
  effects_.overlayHalfHeight = 128;
}

GlRenderer::~GlRenderer() {
  ReleaseBuffers();
}

bool GlRenderer::Prepare() {
  return true;
}

void GlRenderer::ReleaseBuffers() {
  screenshot_.clear();
  screenshot_.shrink_to_fit();
  CloseDisplay();
}

const char* GlRenderer::Describe(int kind) {
  char* text = describeText_.data();
  const size_t size = describeText_.size();
  if (kind == 1) {
    std::snprintf(text, size, "[HARDWARE] - %d x %d (%d bits)", width_, height_, bits_);
  } else if (kind == 2 && context_) {
    std::snprintf(text, size, "%s %s", GlText(GL_VENDOR), GlText(GL_RENDERER));
  } else if (kind == 3 && context_) {
    std::snprintf(text, size, "OpenGL %s", GlText(GL_VERSION));
  } else {
    text[0] = '\0';
  }
  return text;
}

bool GlRenderer::OpenDisplay(void* instance, platform::Window* window, bool fullScreen) {
  if (context_ || window == nullptr) return false;
  BuildQuadCorners();
  instance_ = instance;
  window_ = window;
  // Full screen is the desktop's, never a mode change.
  if (window->isFullScreen() != fullScreen) window->setFullScreen(fullScreen);
  if (!fullScreen) CentreWindowInWorkArea(platform_, *window);
  context_ = platform_.createGlContext(*window);
  if (!context_) return false;
  fullScreen_ = fullScreen;
  InitialState();
  window->warpPointer(width_ >> 1, height_ >> 1);
  return true;
}

void GlRenderer::InitialState() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  ApplyViewport();
  LoadScreenSpace();
  glClearColor(0, 0, 0, 0);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CCW);
  glDisable(GL_DEPTH_TEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_TEXTURE_2D);
  glGenTextures(CubeTileCount, tileTextures_.data());
  BuildFontTexture();
  sceneDirty_ = true;
}

void GlRenderer::CloseDisplay() {
  if (!context_) return;
  context_->makeCurrent();
  glDeleteTextures(1, &fontTexture_);
  glDeleteTextures(CubeTileCount, tileTextures_.data());
  if (overlayTexture_ != 0) glDeleteTextures(1, &overlayTexture_);
  layerTextures_.Clear();
  fontTexture_ = overlayTexture_ = 0;
  tileTextures_.fill(0);
  context_.reset();
}

int GlRenderer::GetPixelBits() {
  return bits_;
}

void GlRenderer::Present() {
  if (!context_) return;
  context_->swapBuffers();
  layerTextures_.FramePresented();
}

// The direct frame has the size asked for, as the movie's display would have: a movie
// writes its picture at offsets that centre it in that size, and one larger than the
// frame would otherwise write past it.
bool GlRenderer::BeginDirectFrame(int width, int height) {
  if (directFrameActive_ || width <= 0 || height <= 0 || width > MaxDirectSide ||
      height > MaxDirectSide)
    return false;
  directFrame_ = std::make_unique<Pixel16[]>(static_cast<size_t>(width) * height);
  staging_ = std::make_unique_for_overwrite<Pixel16[]>(SixTextureCount * CubeTilePixels);
  if (width != FlatImageWidth || height != FlatImageHeight)
    fittedFrame_ =
        std::make_unique<Pixel16[]>(static_cast<size_t>(FlatImageWidth) * FlatImageHeight);
  directWidth_ = width;
  directHeight_ = height;
  directFrameActive_ = true;
  return true;
}

bool GlRenderer::EndDirectFrame() {
  directFrame_.reset();
  staging_.reset();
  fittedFrame_.reset();
  directFrameActive_ = false;
  // The movie's frames went into the first six tile textures.
  InvalidateScene();
  return true;
}

bool GlRenderer::LockDirectFrame(void*& pixels, int& pitchBytes, int& bits) {
  if (!directFrame_) return false;
  pixels = directFrame_.get();
  pitchBytes = directWidth_ * 2;
  bits = 16;
  return true;
}

void GlRenderer::UnlockDirectFrame(void*) {}

void GlRenderer::PresentDirectFrame() {
  if (!directFrame_ || !context_) return;
  ApplyViewport();
  const Pixel16* picture = directFrame_.get();
  if (fittedFrame_) {
    FitPicture(picture, directWidth_, directHeight_, fittedFrame_.get());
    picture = fittedFrame_.get();
  }
  UploadSixTextures(picture, staging_.get());
  DrawSixTextures();
  context_->swapBuffers();
}

void GlRenderer::SetSize(int width, int height, int bits) {
  // The direct frame and the six-texture layout assume the 640 x 480 frame the engine uses.
  RendererBase::SetSize(width, height, bits);
  screenshot_.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), 0);
  if (!context_) return;
  ApplyViewport();
  LoadScreenSpace();
}

void GlRenderer::SetCamera(float yaw, float pitch, float roll, float fov) {
  RendererBase::SetCamera(yaw, pitch, roll, fov);
  if (!context_) return;
  // The vertical angle is the one the base camera's projection has, so that the picture
  // lies where ProjectAngles and ScreenToAngles (zones, warp layers) expect it.
  const float aspect = viewport_.width / viewport_.height;
  const double vertical = 2.0 * std::atan(std::tan(fov / 2.0) / aspect) * DegreesPerRadian;
  // Worked out on the matrix stacks and kept for the cube; the screen-space matrices stay.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(vertical, aspect, 0.1, 512.0);
  glGetFloatv(GL_PROJECTION_MATRIX, cameraProjection_.data());
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(roll * DegreesPerRadian, 0, 0, 1);
  glRotatef(90.0f - pitch * DegreesPerRadian, 1, 0, 0);
  glRotatef(yaw * DegreesPerRadian, 0, 1, 0);
  glRotatef(-90.0f, 1, 0, 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, cameraModelView_.data());
  glPopMatrix();
}

void GlRenderer::InvalidateScene() {
  sceneDirty_ = true;
}

void GlRenderer::RenderScene(int) {
  if (!context_) return;
  ApplyViewport();
  if (sceneDirty_) UploadScene();
  glColor4f(1, 1, 1, 1);
  if (sceneMode_ == 0) {
    DrawSixTextures();
  } else {
    DrawCube();
  }
}

void GlRenderer::CopyFrameTo(void*, int) {}

Pixel16* GlRenderer::GetFramePixels() {
  return nullptr;
}

int GlRenderer::GetFramePitch() {
  return 0;
}

void GlRenderer::ApplyEffects(float seconds) {
  if (effects_.fadeOn) {
    effects::AdvanceFade(effects_, seconds);
    DrawFade();
  }
  if (effects_.overlayEnabled) DrawOverlay();
}

void GlRenderer::EnableOverlayImage(bool on) {
  RendererBase::EnableOverlayImage(on);
  if (on) BuildOverlayTexture();
}

// ---- Scene --------------------------------------------------------------------------

void GlRenderer::BuildQuadCorners() {
  const CubeModel model = BuildCubeModel(cubeTiles_.get());
  for (int quad = 0; quad < CubeTileCount; ++quad) {
    const int axis = FaceAxis[quad / FaceQuads];
    for (int corner = 0; corner < 4; ++corner) {
      // Stored D, C, B, A.
      Corner point = model.vertices[model.quads[quad][3 - corner]];
      point[axis] += point[axis] > 0 ? -SeamInset : SeamInset;
      quadCorners_[quad][corner] = point;
    }
  }
}

void GlRenderer::ApplyViewport() {
  int drawableWidth = 0, drawableHeight = 0;
  context_->drawableSize(drawableWidth, drawableHeight);
  const platform::Rect picture = context_->viewport();
  glViewport(picture.left, drawableHeight - picture.bottom, picture.width(), picture.height());
}

void GlRenderer::UploadTile(unsigned texture, const Pixel16* pixels, bool linear) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, CubeTileSize, CubeTileSize, 0, GL_RGB,
               GL_UNSIGNED_SHORT_5_6_5, pixels);
  SetTextureParameters(linear);
  ++tileUploads_;
}

void GlRenderer::UploadSixTextures(const Pixel16* picture, Pixel16* staging) {
  for (int piece = 0; piece < SixTextureCount; ++piece) {
    Pixel16* tile = staging + piece * CubeTilePixels;
    CopySixTexturePiece(picture, piece, tile);
    UploadTile(tileTextures_[piece], tile, true);
  }
}

void GlRenderer::UploadScene() {
  if (sceneMode_ == 0) {
    // The panorama's first six tiles are the staging: a flat scene has no panorama.
    UploadSixTextures(flatImage_.get(), cubeTiles_.get());
  } else {
    for (int tile = 0; tile < CubeTileCount; ++tile)
      UploadTile(tileTextures_[tile], cubeTiles_.get() + tile * CubeTilePixels, true);
  }
  sceneDirty_ = false;
}

void GlRenderer::DrawSixTextures() {
  glColor4f(1, 1, 1, 1);
  DrawTexelsAsTheyAre(true);
  for (int piece = 0; piece < SixTextureCount; ++piece) {
    const float left = static_cast<float>((piece % SixTextureColumns) * CubeTileSize);
    const float top = static_cast<float>((piece / SixTextureColumns) * CubeTileSize);
    glBindTexture(GL_TEXTURE_2D, tileTextures_[piece]);
    TexturedRect(left, top, left + CubeTileSize, top + CubeTileSize, 0, 0, 1, 1);
  }
  DrawTexelsAsTheyAre(false);
}

void GlRenderer::DrawCube() {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(cameraProjection_.data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(cameraModelView_.data());
  DrawTexelsAsTheyAre(true);
  for (int quad = 0; quad < CubeTileCount; ++quad) {
    if (OutsideTheView(cameraProjection_, cameraModelView_, quadCorners_[quad])) continue;
    glBindTexture(GL_TEXTURE_2D, tileTextures_[quad]);
    glBegin(GL_QUADS);
    for (int corner = 0; corner < 4; ++corner) {
      glTexCoord2f(CornerS[corner], CornerT[corner]);
      glVertex3fv(quadCorners_[quad][corner].data());
    }
    glEnd();
  }
  DrawTexelsAsTheyAre(false);
  LoadScreenSpace();
}

void GlRenderer::LoadScreenSpace() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width_, height_, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// ---- Read-back ------------------------------------------------------------------------

void GlRenderer::ReadFrame(void* dst, int pitchBytes) {
  if (dst == nullptr) return;
  const ptrdiff_t pitch = pitchBytes & ~1;
  int drawableWidth = 0, drawableHeight = 0;
  platform::Rect picture;
  if (context_) {
    context_->drawableSize(drawableWidth, drawableHeight);
    picture = context_->viewport();
  }
  if (screenshot_.empty() || picture.width() <= 0 || picture.height() <= 0) {
    for (int row = 0; row < height_; ++row)
      std::memset(static_cast<uint8_t*>(dst) + row * pitch, 0, static_cast<size_t>(width_) * 2);
    return;
  }
  screenshot_.resize(static_cast<size_t>(std::max(picture.width(), 0)) *
                     std::max(picture.height(), 0));
  while (glGetError() != GL_NO_ERROR) {
  }
  // The back buffer: it holds the frame being composed, as the software back-end's frame
  // does, and after a swap still the frame just shown on the drivers we know. A window's
  // front buffer is not readable everywhere (Mesa under Xvfb gives black).
  glPushAttrib(GL_PIXEL_MODE_BIT);
  glReadBuffer(GL_BACK);
  glReadPixels(picture.left, drawableHeight - picture.bottom, picture.width(), picture.height(),
               GL_RGB, GL_UNSIGNED_SHORT_5_6_5, screenshot_.data());
  glPopAttrib();
  if (glGetError() != GL_NO_ERROR) {
    platform_.messageBox("Unable to obtain a screenshot of from the framebuffer.", "");
    return;
  }
  CopyFlippedAndScaled(screenshot_.data(), picture.width(), picture.height(), dst, pitchBytes);
}

// OpenGL gives the bottom row first: destination row 0 takes the picture's last row. A
// picture of another size than the frame is resampled, each destination pixel averaging
// the picture pixels it covers.
void GlRenderer::CopyFlippedAndScaled(const Pixel16* picture, int pictureWidth, int pictureHeight,
                                      void* dst, int pitchBytes) const {
  const ptrdiff_t pitch = pitchBytes & ~1;
  for (int row = 0; row < height_; ++row) {
    auto* out = reinterpret_cast<Pixel16*>(static_cast<uint8_t*>(dst) + row * pitch);
    const int top = row * pictureHeight / height_;
    const int bottom = std::max(top + 1, (row + 1) * pictureHeight / height_);
    for (int column = 0; column < width_; ++column) {
      const int left = column * pictureWidth / width_;
      const int right = std::max(left + 1, (column + 1) * pictureWidth / width_);
      unsigned red = 0, green = 0, blue = 0, count = 0;
      for (int y = top; y < bottom; ++y) {
        const Pixel16* source =
            picture + static_cast<ptrdiff_t>(pictureHeight - 1 - y) * pictureWidth;
        for (int x = left; x < right; ++x) {
          red += source[x] >> 11;
          green += (source[x] >> 5) & 63;
          blue += source[x] & 31;
          ++count;
        }
      }
      out[column] =
          static_cast<Pixel16>(((red + count / 2) / count) << 11 |
                               ((green + count / 2) / count) << 5 | (blue + count / 2) / count);
    }
  }
}
