// The OpenGL back-end's drawing over the scene: layers, text, the editor's marker, lines
// between camera points, the fade and the overlay picture. All of it is drawn in the
// frame's own 640 x 480 coordinates.

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "render/glyph_table.h"
#include "render/opengl/gl_layer_textures.h"
#include "render/opengl/gl_quads.h"
#include "render/opengl/gl_renderer.h"

using namespace gl_quads;

namespace {

constexpr int AtlasCells = 16;  // the font texture is 16 x 16 cells of 8 x 8 pixels
constexpr int AtlasSize = AtlasCells * GlyphSize;
// One sixteenth is exact in binary, so cell edges fall exactly on texel boundaries.
constexpr float CellStep = 1.0f / AtlasCells;
constexpr unsigned char MarkerCharacter = 'X';

// Draws the atlas cell of one character on the 8 x 8 square at (x, y).
void GlyphQuad(unsigned char code, float x, float y) {
  // The shift by one follows GlyphTable, where entry c + 1 holds code c, and the cast wraps 255 to
  // the blank cell 0. For 'X' (88) the cell is 89: column 9, row 5, so s is 0.5625 and t is
  // 0.3125.
  const int cell = static_cast<uint8_t>(code + 1);
  const float s = static_cast<float>(cell % AtlasCells) * CellStep;
  const float t = static_cast<float>(cell / AtlasCells) * CellStep;
  TexturedRect(x, y, x + GlyphSize, y + GlyphSize, s, t, s + CellStep, t + CellStep);
}

// Blending of a layer picture. Average weighs the picture by one half (and its alpha),
// additive adds it weighted by its alpha: the same results as the software back-end.
void SetLayerBlend(int mode) {
  // Blending is left enabled for the quad that follows, so the caller has to disable it again. Any
  // mode other than 1 and 2 is drawn as mode 0; DrawLayer has already turned away values outside 0
  // to 2.
  glEnable(GL_BLEND);
  if (mode == 2) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 1);
  } else {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, mode == 1 ? 0.5f : 1.0f);
  }
}

}  // namespace

// The glyphs are white on a transparent ground (alpha is the glyph's bit), so that text
// takes its colour from the vertex colour and an opaque text's ground is drawn beneath it.
void GlRenderer::BuildFontTexture() {
  // Starting from zeros makes every texel transparent, so only the set bits need writing below.
  std::vector<uint8_t> atlas(static_cast<size_t>(AtlasSize) * AtlasSize * 4, 0);
  for (int cell = 0; cell < GlyphCells; ++cell) {
    const GlyphRows& rows = GlyphTable[static_cast<size_t>(cell)];
    for (int row = 0; row < GlyphSize; ++row) {
      for (int bit = 0; bit < GlyphSize; ++bit) {
        if (!(rows[static_cast<size_t>(row)] & (0x80 >> bit))) continue;
        const int x = (cell % AtlasCells) * GlyphSize + bit;
        const int y = (cell / AtlasCells) * GlyphSize + row;
        // All four bytes become 255, giving opaque white. For cell 89 the square starts at x = 72,
        // y = 40, the same column 9 and row 5 that GlyphQuad looks up.
        std::fill_n(atlas.begin() + (static_cast<ptrdiff_t>(y) * AtlasSize + x) * 4, 4, 0xFF);
      }
    }
  }
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, AtlasSize, AtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               atlas.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void GlRenderer::DrawText(int x, int y, const char* text, Pixel16 colour, bool opaque,
                          Pixel16 backColour) {
  if (!context_ || text == nullptr || text[0] == '\0') return;
  const auto length = static_cast<float>(std::strlen(text));
  if (opaque) {
    glDisable(GL_TEXTURE_2D);
    Rgb565Colour(backColour);
    FilledRect(static_cast<float>(x), static_cast<float>(y),
               static_cast<float>(x) + length * GlyphSize, static_cast<float>(y + GlyphSize));
    glEnable(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Rgb565Colour(colour);
  for (int i = 0; text[i] != '\0'; ++i)
    GlyphQuad(static_cast<unsigned char>(text[i]), static_cast<float>(x + GlyphSize * i),
              static_cast<float>(y));
  glDisable(GL_BLEND);
}

void GlRenderer::DrawAngleMarker(float yaw, float pitch) {
  int x = 0, y = 0;
  float inverseDepth;
  if (!context_ || !ProjectAngles(yaw, pitch, x, y, inverseDepth)) return;
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColor4f(1, 1, 1, 1);
  GlyphQuad(MarkerCharacter, static_cast<float>(x - 4), static_cast<float>(y - 4));
  glDisable(GL_BLEND);
}

void GlRenderer::DrawCameraLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                Pixel16 colour) {
  if (!context_ || (z1 < 1 && z2 < 1)) return;
  // Cut at the near plane z' = 1.
  if (z1 < 1) {
    const float t = (1 - z1) / (z2 - z1);
    x1 += (x2 - x1) * t;
    y1 += (y2 - y1) * t;
    z1 = 1;
  }
  if (z2 < 1) {
    const float t = (1 - z2) / (z1 - z2);
    x2 += (x1 - x2) * t;
    y2 += (y1 - y2) * t;
    z2 = 1;
  }
  const auto project = [this](float x, float y, float z, int& sx, int& sy) {
    sx = static_cast<int>((x / z + 1) * viewport_.centreX);
    sy = static_cast<int>(viewport_.centreY - (y / z) * viewport_.centreY);
  };
  int sx1, sy1, sx2, sy2;
  project(x1, y1, z1, sx1, sy1);
  project(x2, y2, z2, sx2, sy2);
  glDisable(GL_TEXTURE_2D);
  if (bits_ == 15) {
    glColor4f(static_cast<float>((colour >> 10) & 31) / 31.0f,
              static_cast<float>((colour >> 5) & 31) / 31.0f,
              static_cast<float>(colour & 31) / 31.0f, 1);
  } else if (bits_ == 16) {
    Rgb565Colour(colour);
  } else {
    glColor4f(1, 1, 1, 1);
  }
  // Pixel centres, so that the line covers the pixels the software walk writes.
  glBegin(GL_LINES);
  glVertex2f(static_cast<float>(sx1) + 0.5f, static_cast<float>(sy1) + 0.5f);
  glVertex2f(static_cast<float>(sx2) + 0.5f, static_cast<float>(sy2) + 0.5f);
  glEnd();
  glEnable(GL_TEXTURE_2D);
}

void GlRenderer::DrawLayer(const Layer& layer, int x, int y) {
  const Image* image = layer.image;
  if (!context_ || image == nullptr || image->frames == nullptr || image->width <= 0 ||
      image->height <= 0 || layer.blendMode < 0 || layer.blendMode > 2)
    return;
  const int frame = RoundHalfAway(layer.currentFrame);
  if (frame < 0 || frame >= image->frameCount) return;
  if (image->frames[static_cast<size_t>(frame)].pixels == nullptr) return;
  const gl_layers::PictureTexture shown = layerTextures_.Texture(*image, frame);
  glBindTexture(GL_TEXTURE_2D, shown.texture);
  SetLayerBlend(layer.blendMode);
  TexturedRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + image->width),
               static_cast<float>(y + image->height), 0, 0, shown.extentX, shown.extentY);
  glDisable(GL_BLEND);
}

void GlRenderer::DrawFade() {
  if (effects_.fadeLevel == 1.0f) return;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, 1.0f - effects_.fadeLevel);
  FilledRect(0, 0, static_cast<float>(width_), static_cast<float>(height_));
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
}

void GlRenderer::BuildOverlayTexture() {
  const Image* image = effects_.overlayImage;
  if (!context_ || image == nullptr || image->frames == nullptr || image->frameCount < 1 ||
      image->frames[0].pixels == nullptr || image->width <= 0 || image->height <= 0)
    return;
  if (overlayTexture_ == 0) glGenTextures(1, &overlayTexture_);
  glBindTexture(GL_TEXTURE_2D, overlayTexture_);
  const int size = gl_layers::PowerOfTwoAtLeast(std::max(image->width, image->height));
  std::vector<uint8_t> buffer;
  gl_layers::UploadPicture(image->frames[0].pixels.get(), image->frames[0].alpha.get(),
                           image->width, image->height, size, buffer);
  overlayExtentX_ = static_cast<float>(image->width) / static_cast<float>(size);
  overlayExtentY_ = static_cast<float>(image->height) / static_cast<float>(size);
}

// Nothing once the picture is gone (its sprite unloaded, as at the end of a level): the
// texture would still show it.
void GlRenderer::DrawOverlay() {
  if (overlayTexture_ == 0 || effects_.overlayImage == nullptr) return;
  const float width = static_cast<float>(width_), height = static_cast<float>(height_);
  const float e = static_cast<float>(width_ / 2 - effects_.overlayHalfWidth);
  const float f = static_cast<float>(height_ / 2 - effects_.overlayHalfHeight);
  glBindTexture(GL_TEXTURE_2D, overlayTexture_);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  TexturedRect(e, f, width - e, height - f, 0, 0, overlayExtentX_, overlayExtentY_);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  const Pixel16 border = effects_.overlayBorderColour;
  glColor4f(static_cast<float>(border & 0xF800) / 63488.0f,
            static_cast<float>(border & 0x07E0) / 2016.0f,
            static_cast<float>(border & 0x001F) / 31.0f, 1);
  FilledRect(0, 0, e, height - f);
  FilledRect(e, 0, width, f);
  FilledRect(width - e, f, width, height);
  FilledRect(0, height - f, width - e, height);
  glEnable(GL_TEXTURE_2D);
}
