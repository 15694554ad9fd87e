#pragma once
// The 8 x 8 bitmap font of the diagnostic text, shared by both display back-ends (the
// OpenGL one turns it into a texture). One byte a row, top row first, bit 7 the leftmost
// pixel; the glyphs are 5 x 7, in columns 1-5 (bits 6 to 2) and rows 0-6 of the cell.
// Characters are Windows-1252 codes: printable ASCII, the Latin-1 letters and signs, and
// the typographic signs of 128-159.

#include <array>
#include <cstdint>

using GlyphRows = std::array<uint8_t, 8>;
constexpr int GlyphCells = 256;
constexpr int GlyphSize = 8;  // a cell is 8 x 8 pixels

// Entry 0 is blank; entry c + 1 is the glyph of character code c (0 to 254). Codes 0, 32,
// 160 and the control codes are blank.
extern const std::array<GlyphRows, GlyphCells> GlyphTable;

// The glyph of a character code. Code 255 has no entry of its own: the index wraps to the
// blank entry 0.
inline const GlyphRows& GlyphFor(unsigned char code) {
  return GlyphTable[static_cast<uint8_t>(code + 1)];
}
