#pragma once
// Small drawing helpers of the OpenGL back-end: rectangles in the current matrices and
// Pixel16 colours as OpenGL colours.

#include <GL/gl.h>

#include "render/renderer.h"

namespace gl_quads {

// An RGB565 colour as the current colour.
inline void Rgb565Colour(Pixel16 colour, float alpha = 1.0f) {
  glColor4f(static_cast<float>((colour >> 11) & 31) / 31.0f,
            static_cast<float>((colour >> 5) & 63) / 63.0f, static_cast<float>(colour & 31) / 31.0f,
            alpha);
}

inline void FilledRect(float left, float top, float right, float bottom) {
  glBegin(GL_QUADS);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
}

// A rectangle showing the texture from (s0, t0) at its top-left to (s1, t1).
inline void TexturedRect(float left, float top, float right, float bottom, float s0, float t0,
                         float s1, float t1) {
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t0);
  glVertex2f(left, top);
  glTexCoord2f(s1, t0);
  glVertex2f(right, top);
  glTexCoord2f(s1, t1);
  glVertex2f(right, bottom);
  glTexCoord2f(s0, t1);
  glVertex2f(left, bottom);
  glEnd();
}

}  // namespace gl_quads
