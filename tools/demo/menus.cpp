/*
 * Draws the title, the save menu, the countdown's faces and the hall's light in code, each as a
 * new canvas. Both menus paint the same background first, with the frames for the thumbnails, and
 * then their text and the slot numbers on top. The slots' places come from kThumbnailSpots, so
 * moving one there moves its frame and number in both menus.
 */
#include "tools/demo/menus.h"

#include <algorithm>
#include <cmath>

#include "tools/demo/font.h"
#include "tools/demo/materials.h"

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
const Rgb kPaper = rgb8(236, 226, 196), kTitleInk = rgb8(60, 40, 24), kGold = rgb8(214, 172, 72);

void centredText(Canvas& canvas, int y, const char* text, int scale, Rgb colour) {
  drawText(canvas, (canvas.width() - textWidth(text, scale)) / 2, y, text, scale, colour);
}

// A dusky garden sky fading into green, behind both menus.
Canvas menuBackground() {
  Canvas canvas(640, 480);
  for (int y = 0; y < 480; ++y) {
    const double t = y / 479.0;
    const Rgb sky = mix(rgb8(44, 52, 96), rgb8(224, 150, 96), std::min(1.0, t * 1.6));
    // Worked out for every row but used from t = 0.62 down, where the weight runs from 0 to 1;
    // above that it would be negative. The sky's gradient is complete at t = 0.625, just about
    // where the ground takes over.
    const Rgb ground = mix(rgb8(64, 96, 48), rgb8(28, 48, 24), (t - 0.62) / 0.38);
    for (int x = 0; x < 640; ++x) {
      const double grain = 0.94 + 0.06 * valueNoise(x / 9.0, y / 9.0, 5);
      canvas.blend(x, y, (t < 0.62 ? sky : ground) * grain, 1);
    }
  }
  // The three frames the thumbnails are shown in.
  for (const ThumbnailSpot& spot : kThumbnailSpots) {
    // A margin of 6 pixels all round the 128 x 96 thumbnail: 134 = 128 + 6 and 102 = 96 + 6.
    canvas.fillRoundedRect(spot.x - 6, spot.y - 6, spot.x + 134, spot.y + 102, 4, rgb8(20, 16, 12),
                           0.7);
  }
  return canvas;
}

void slotNumbers(Canvas& canvas) {
  const char* numbers[3] = {"1", "2", "3"};
  for (int i = 0; i < 3; ++i) {
    const ThumbnailSpot& spot = kThumbnailSpots[i];
    drawText(canvas, spot.x + 58, spot.y + 110, numbers[i], 3, kPaper);
  }
}

}  // namespace

Canvas drawTitle() {
  Canvas canvas = menuBackground();
  centredText(canvas, 50, "THE SUNDIAL", 7, kGold);
  centredText(canvas, 120, "A PANOPLAY DEMO GAME", 2, kPaper);
  centredText(canvas, 170, "CLICK OR PRESS N FOR A NEW GAME", 2, kPaper);
  centredText(canvas, 198, "C CONTINUES FROM SLOT 1", 2, kPaper);
  centredText(canvas, 226, "1, 2, 3 LOAD A SAVED GAME - Q QUITS", 2, kPaper);
  slotNumbers(canvas);
  return canvas;
}

Canvas drawSaveMenu() {
  Canvas canvas = menuBackground();
  centredText(canvas, 60, "SAVE THE GAME", 6, kGold);
  centredText(canvas, 150, "PRESS 1, 2 OR 3 TO SAVE IN THAT SLOT", 2, kPaper);
  centredText(canvas, 178, "BACKSPACE RETURNS TO THE GAME", 2, kPaper);
  centredText(canvas, 206, "F5 QUICK-SAVES AND F6 QUICK-LOADS AT ANY TIME", 2, kPaper);
  slotNumbers(canvas);
  return canvas;
}

Canvas drawTimerFace(int tenths) {
  Canvas canvas(64, 64);
  canvas.fillDisc(32, 32, 30, rgb8(20, 16, 12), 0.8);
  canvas.fillDisc(32, 32, 27, kPaper);
  // The time gone is the shadow sweeping round clockwise from twelve o'clock.
  const double gone = 2 * kPi * tenths / kTimerSteps;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
      if (dx * dx + dy * dy > 26.0 * 26.0) continue;
      // With the arguments in this order, and y pointing down, the angle is 0 at twelve o'clock
      // and grows clockwise. The left half comes out negative and is moved up by a full turn.
      double angle = std::atan2(dx, -dy);
      if (angle < 0) angle += 2 * kPi;
      if (angle < gone) canvas.blend(x, y, rgb8(60, 40, 24), 0.85);
    }
  }
  canvas.fillDisc(32, 32, 3, kGold);
  return canvas;
}

Canvas drawHallLight() {
  Canvas canvas(640, 480);
  const Rgb warm = rgb8(255, 214, 150);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const double dx = (x - 320) / 260.0, dy = (y - 150) / 220.0;
      const double strength = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy));
      // A little noise spreads the steps between the light's 32 levels.
      const double dither = (hash(x, y, 17) - 0.5) * 0.03;
      // The pool peaks at 0.45 in its centre. The dither can take the sum below zero where the
      // light has faded, hence the clamp. It comes from hash(), so the picture is the same each
      // time.
      canvas.blend(x, y, warm, std::clamp(0.45 * strength * strength + dither, 0.0, 1.0));
    }
  }
  return canvas;
}

}  // namespace demo
