/*
 * Draws the game's small pictures and the uncle's note, and holds the list of captions. Each
 * function paints a fresh canvas from back to front, shadows and outlines first and highlights
 * last, so the order of the calls is part of the picture. drawKey() serves both the sprite on the
 * desk and the icon, at different scales. The caption and flare lists are built on first use and
 * handed out by reference.
 */
#include "tools/demo/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/demo/font.h"
#include "tools/demo/materials.h"

namespace demo {

namespace {

constexpr int kCaptionScale = 2, kCaptionLineHeight = 18, kCaptionPadding = 10;
const Rgb kInk = rgb8(36, 40, 92), kOutline = rgb8(40, 26, 10), kBrass = rgb8(214, 172, 72);

// The key: ring on the left, shaft to the right, two bits hanging from its end. (x, y) is
// the top-left corner of its 60 x 24 box at scale 1. A shadow is the outline in one dark tone.
void drawKey(Canvas& canvas, double x, double y, double scale, double cover, bool asShadow) {
  // Draws the whole key with every part widened by grow. The outline is this shape 1.2 pixels
  // larger, and the brass painted over it leaves a dark rim: at scale 1 the ring covers radii 3.8
  // to 11.2 and then 5 to 10.
  const auto shapes = [&](double grow, Rgb colour) {
    canvas.fillRing(x + 12 * scale, y + 12 * scale, 5 * scale - grow, 10 * scale + grow, colour,
                    cover);
    canvas.fillRect(static_cast<int>(x + 20 * scale - grow), static_cast<int>(y + 9 * scale - grow),
                    static_cast<int>(x + 58 * scale + grow),
                    static_cast<int>(y + 15 * scale + grow), colour, cover);
    for (const double bit : {42.0, 50.0})
      canvas.fillRect(static_cast<int>(x + bit * scale - grow),
                      static_cast<int>(y + 14 * scale - grow),
                      static_cast<int>(x + (bit + 5) * scale + grow),
                      static_cast<int>(y + 22 * scale + grow), colour, cover);
  };
  // A shadow is one widened pass in a single tone, so it stops before the brass and the
  // highlights.
  if (asShadow) {
    shapes(1.2, {0.05, 0.04, 0.02});
    return;
  }
  shapes(1.2, kOutline);
  shapes(0, kBrass);
  // A highlight along the top of the shaft and the ring.
  canvas.fillRect(static_cast<int>(x + 21 * scale), static_cast<int>(y + 9 * scale),
                  static_cast<int>(x + 57 * scale), static_cast<int>(y + 11 * scale),
                  rgb8(252, 230, 150), cover * 0.8);
  canvas.fillRing(x + 12 * scale, y + 12 * scale, 8 * scale, 9.5 * scale, rgb8(252, 230, 150),
                  cover * 0.5);
}

// A four-pointed glint centred on (x, y).
void drawGlint(Canvas& canvas, double x, double y, double size) {
  for (int dy = -static_cast<int>(size); dy <= size; ++dy) {
    for (int dx = -static_cast<int>(size); dx <= size; ++dx) {
      const double ax = std::fabs(dx) / size, ay = std::fabs(dy) / size;
      // On the axes the product is 0, so the rays reach the full size. On a diagonal the light
      // ends at a quarter of it: with ax = ay = 0.25 the sum is 0.75 + 0.25 = 1. size must be
      // above zero, as it divides.
      const double star = std::max(0.0, 1 - (ax * ay * 12 + std::max(ax, ay)));
      canvas.blend(static_cast<int>(x) + dx, static_cast<int>(y) + dy, {1, 1, 0.9}, star);
    }
  }
}

// A soft round spot: alpha falls from `peak` at the centre to 0 at the edge.
Canvas radialSpot(int size, Rgb colour, double peak, double power) {
  // The clear background already has the spot's own colour, so the soft edge has no other colour
  // to pick up.
  Canvas canvas(size, size, colour, 0);
  const double half = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
      // In the canvas's corners r exceeds 1. The max has to come before pow, which gives no number
      // for a negative base with a fractional power.
      canvas.blend(x, y, colour, peak * std::pow(std::max(0.0, 1 - r), power));
    }
  return canvas;
}

Canvas hexagon(int size, Rgb colour, double cover) {
  Canvas canvas(size, size, colour, 0);
  const double half = size / 2.0, pi = std::acos(-1.0);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x + 0.5 - half, dy = y + 0.5 - half;
      double inside = 1e9;
      for (int side = 0; side < 6; ++side) {
        const double angle = side * pi / 3;
        // The hexagon is the overlap of six half-planes whose normals are 60 degrees apart. The
        // smallest distance to a side is positive inside and negative outside. The factor 0.86
        // keeps the corners on the canvas: for size 64 the sides are 27.5 from the centre and the
        // corners 31.8.
        inside = std::min(inside, half * 0.86 - (dx * std::cos(angle) + dy * std::sin(angle)));
      }
      // Cover rises from nothing to full over the 3 pixels inside the edge, which smooths the
      // outline.
      canvas.blend(x, y, colour, cover * std::clamp(inside / 3, 0.0, 1.0));
    }
  return canvas;
}

// Three rooms of the house in ink, with the sundial marked.
void drawMap(Canvas& canvas, int x, int y) {
  const auto box = [&](int x0, int y0, int x1, int y1) {
    canvas.fillRect(x0, y0, x1, y0 + 2, kInk, 0.8);
    canvas.fillRect(x0, y1 - 2, x1, y1, kInk, 0.8);
    canvas.fillRect(x0, y0, x0 + 2, y1, kInk, 0.8);
    canvas.fillRect(x1 - 2, y0, x1, y1, kInk, 0.8);
  };
  // The rooms meet at x + 70 and x + 150, so these boxes must be moved together. The whole plan
  // takes 220 x 110 pixels.
  box(x, y + 60, x + 70, y + 110);
  drawText(canvas, x + 6, y + 80, "STUDY", 1, kInk, 0.9);
  box(x + 70, y + 70, x + 150, y + 100);
  drawText(canvas, x + 98, y + 82, "HALL", 1, kInk, 0.9);
  box(x + 150, y, x + 220, y + 110);
  drawText(canvas, x + 166, y + 90, "GARDEN", 1, kInk, 0.9);
  drawText(canvas, x + 178, y + 30, "X", 3, rgb8(150, 30, 30), 0.9);
}

}  // namespace

// A null second line marks a caption of one line, and drawCaption() sizes its panel by that. The
// first line is always needed.
const std::vector<Caption>& captions() {
  static const std::vector<Caption> list = {
      {"msg_welcome", {"MOVE THE MOUSE TO LOOK AROUND.", "CLICK ON THINGS TO USE THEM."}},
      {"cap_key", {"A SMALL BRASS KEY.", nullptr}},
      {"msg_key", {"YOU TAKE THE BRASS KEY.", nullptr}},
      {"cap_door", {"A HEAVY OAK DOOR.", nullptr}},
      {"msg_locked", {"IT IS LOCKED.", "THE KEY MUST BE SOMEWHERE IN THIS ROOM."}},
      {"msg_hint", {"STILL LOCKED. UNCLE ALWAYS KEPT", "HIS KEYS ON THE DESK."}},
      {"cap_window", {"THE GARDEN LIES OUTSIDE, SUNNY AND QUIET.", nullptr}},
      {"cap_note", {"A FOLDED NOTE.", nullptr}},
      {"cap_shelves", {"OLD ALMANACS AND SEED CATALOGUES.", nullptr}},
      {"cap_painting", {"HILLS AT DUSK, PAINTED BY UNCLE TOBIAS.", nullptr}},
      {"msg_note", {"CLICK TO PUT THE NOTE DOWN.", nullptr}},
      {"cap_garden_door", {"THE GARDEN DOOR.", nullptr}},
      {"cap_study_door", {"BACK TO THE STUDY.", nullptr}},
      {"cap_portrait", {"UNCLE TOBIAS, WHO PLANTED THE GARDEN.", nullptr}},
      {"cap_house", {"BACK INTO THE HOUSE.", nullptr}},
      {"cap_sundial", {"AN OLD BRONZE SUNDIAL.", nullptr}},
      {"msg_sundial",
       {"'I COUNT ONLY THE SUNNY HOURS.'", "YOU FOUND UNCLE'S SUNDIAL. THE END - THANK YOU!"}},
      {"msg_sundial_unread", {"A WORN INSCRIPTION. PERHAPS THE NOTE", "IN THE STUDY EXPLAINS IT."}},
      {"cap_roses", {"ROSES, STILL IN BLOOM.", nullptr}},
      {"msg_rose_race", {"THE SHADOW MOVES ON! PICK A ROSE", "BEFORE THE CLOCK RUNS OUT."}},
      {"msg_rose", {"YOU PICK A ROSE JUST IN TIME.", "UNCLE TOBIAS WOULD BE PLEASED."}},
      {"msg_too_late", {"TOO LATE - THE SHADOW HAS MOVED ON.", "READ THE SUNDIAL TO TRY AGAIN."}},
  };
  return list;
}

Canvas drawCaption(const Caption& caption) {
  const int lines = caption.lines[1] ? 2 : 1;
  int width = 0;
  for (int i = 0; i < lines; ++i)
    width = std::max(width, textWidth(caption.lines[i], kCaptionScale));
  // The panel fits the wider of the lines. One line gives a height of 34 pixels and two give 52.
  width += 2 * kCaptionPadding + 4;
  const int height = lines * kCaptionLineHeight + 2 * kCaptionPadding - 4;
  Canvas canvas(width, height, rgb8(20, 16, 12), 0);
  canvas.fillRoundedRect(0, 0, width, height, 8, rgb8(20, 16, 12), 0.78);
  canvas.fillRoundedRect(2, 2, width - 2, height - 2, 6, rgb8(30, 24, 18), 0.6);
  for (int i = 0; i < lines; ++i) {
    const int x = (width - textWidth(caption.lines[i], kCaptionScale)) / 2;
    const int y = kCaptionPadding + i * kCaptionLineHeight;
    // The dark copy, one pixel down and to the right, goes first so that the letters lie on top
    // and stay readable over the half-clear panel.
    drawText(canvas, x + 1, y + 1, caption.lines[i], kCaptionScale, {0, 0, 0}, 0.8);
    drawText(canvas, x, y, caption.lines[i], kCaptionScale, rgb8(250, 238, 206));
  }
  return canvas;
}

Canvas drawCursor() {
  Canvas canvas(32, 32);
  // The dark ring reaches past the white one on both sides, so the cursor shows against light and
  // dark scenes alike.
  canvas.fillRing(16, 16, 3.5, 8, {0, 0, 0}, 0.6);
  canvas.fillRing(16, 16, 4.5, 6.8, {1, 1, 1});
  canvas.fillDisc(16, 16, 1.6, {1, 1, 1});
  return canvas;
}

Canvas drawCursorOverZone() {
  Canvas canvas(32, 32);
  canvas.fillRing(16, 16, 8, 14, {0, 0, 0}, 0.55);
  canvas.fillRing(16, 16, 9.3, 12.5, kBrass);
  // One mark in each direction, 7 pixels out from the centre. Where dx is not 0 the mark is 7
  // pixels wide and 3 high, and otherwise the other way round, so all four point at the middle.
  for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    const int cx = 16 + dx * 7, cy = 16 + dy * 7;
    canvas.fillRect(cx - (dx ? 3 : 1), cy - (dy ? 3 : 1), cx + (dx ? 3 : 1) + 1,
                    cy + (dy ? 3 : 1) + 1, rgb8(255, 240, 190));
  }
  canvas.fillDisc(16, 16, 2, {1, 1, 1});
  return canvas;
}

Canvas drawKeySprite() {
  Canvas canvas(64, 32);
  // Drawn first and set 2 pixels right and 3 down from the key. With it the 60 x 24 box ends at
  // (64, 31), so it just fits the canvas.
  drawKey(canvas, 4, 7, 1, 0.35, true);  // its shadow on the desk
  drawKey(canvas, 2, 4, 1, 1, false);
  return canvas;
}

Canvas drawKeyIcon(int frame) {
  Canvas canvas(56, 56);
  canvas.fillDisc(28, 28, 27, rgb8(190, 150, 60));
  canvas.fillDisc(28, 28, 24.5, rgb8(24, 20, 30), 0.9);
  drawKey(canvas, 8, 20, 0.68, 1, false);
  // The glint steps 12 pixels to the right each frame, from x = 16. The last frame has none, which
  // leaves the icon at rest without a sparkle.
  if (frame < kKeyIconFrames - 1) drawGlint(canvas, 16 + frame * 12.0, 27 - (frame == 0) * 2, 6);
  return canvas;
}

const std::vector<FlareElement>& flareElements() {
  // The order has to match the cases of drawFlareElement(), which knows an element by its index
  // here.
  static const std::vector<FlareElement> list = {
      {"flare_glow", 0.0},
      {"flare_disc", 0.45},
      {"flare_ring", 1.25},
      {"flare_hex", 1.7},
  };
  return list;
}

Canvas drawFlareElement(int index) {
  switch (index) {
    case 0:
      return radialSpot(128, rgb8(255, 244, 214), 0.9, 2.2);
    case 1:
      return radialSpot(40, rgb8(200, 240, 220), 0.45, 0.8);
    case 2: {
      Canvas ring(96, 96, rgb8(255, 210, 160), 0);
      ring.fillRing(48, 48, 34, 44, rgb8(255, 210, 160), 0.3);
      return ring;
    }
    // Index 3, the hexagon, lands here, and so would any index outside the list.
    default:
      return hexagon(64, rgb8(210, 190, 255), 0.3);
  }
}

Canvas drawNote() {
  Canvas canvas(640, 480);
  // The desk under the note.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      canvas.blend(x, y, planks(x / 160.0, y / 160.0, 0.8, rgb8(110, 64, 34), rgb8(70, 40, 20)), 1);
  // Lies 8 pixels right and down from the sheet and is drawn before it, so a strip shows along two
  // sides.
  canvas.fillRoundedRect(78, 30, 578, 468, 4, {0, 0, 0}, 0.45);  // shadow
  for (int y = 22; y < 460; ++y)
    for (int x = 70; x < 570; ++x) {
      // Paper, slightly yellowed towards the edges, with a fold across the middle.
      const double edge = std::min({x - 70, 570 - x, y - 22, 460 - y}) / 60.0;
      Rgb paper = mix(rgb8(222, 208, 170), rgb8(244, 238, 218), std::min(edge, 1.0));
      paper = paper * (0.96 + 0.04 * valueNoise(x / 6.0, y / 6.0, 101));
      // Darkens rows 240 to 242, around the middle of a sheet that runs from 22 to 460.
      if (std::abs(y - 241) < 2) paper = paper * 0.9;
      canvas.blend(x, y, paper, 1);
    }
  static const char* const kLetter[] = {
      "MY DEAR NIECE,",
      "",
      "IF YOU READ THIS, THE HOUSE IS YOURS.",
      "THE BRASS KEY ON MY DESK OPENS THE",
      "STUDY DOOR. WALK DOWN THE HALL, OUT",
      "INTO THE GARDEN, AND VISIT MY OLD",
      "SUNDIAL. IT COUNTS ONLY THE SUNNY",
      "HOURS - AND SO SHOULD YOU.",
  };
  // Eight entries at 26 pixels each put the last at y = 230, clear of the signature at 300. A
  // longer letter would need the signature and the map moved down.
  int y = 48;
  for (const char* line : kLetter) {
    drawText(canvas, 96, y, line, 2, kInk, 0.92);
    y += 26;
  }
  drawText(canvas, 96, 300, "YOUR LOVING UNCLE,", 2, kInk, 0.92);
  drawText(canvas, 96, 328, "TOBIAS", 3, kInk, 0.92);
  // The map spans x = 320 to 540 and y = 300 to 410, inside the paper and to the right of the
  // signature.
  drawMap(canvas, 320, 300);
  return canvas;
}

}  // namespace demo
