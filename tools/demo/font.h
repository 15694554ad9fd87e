#pragma once
// The demo game's lettering: a 5 x 7 pixel font of capitals, digits and punctuation,
// drawn at any whole-number scale with soft edges.

#include <string_view>

#include "tools/demo/canvas.h"

namespace demo {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7, kGlyphAdvance = 6;

// Width in pixels of `text` at `scale` (lower-case letters are drawn as capitals).
int textWidth(std::string_view text, int scale);

// Draws `text` with its top-left corner at (x, y). Characters without a glyph are blanks.
void drawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgb colour,
              double cover = 1);

}  // namespace demo
