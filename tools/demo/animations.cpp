#include "tools/demo/animations.h"

#include <cmath>

#include "media/dct_encoder.h"
#include "media/warp_writer.h"
#include "tools/demo/canvas.h"
#include "tools/demo/pictures.h"

namespace demo {

namespace {

using Bytes = std::vector<uint8_t>;

// A rectangle of whole 8 x 8 squares of the 640 x 480 picture.
struct Squares {
  int x0, y0, x1, y1;
};
// The flame above the candle on the desk right of the note, and the seal below the map.
constexpr Squares kFlame{584, 352, 632, 408}, kSeal{224, 384, 288, 448};
constexpr int kFlameFrames = 6, kSealFrames = 4;
constexpr double kPi = 3.14159265358979323846;

void drawCandle(Canvas& canvas) {
  canvas.fillRoundedRect(596, 446, 626, 480, 4, rgb8(60, 36, 18), 0.5);  // its shadow
  canvas.fillRoundedRect(594, 408, 618, 478, 3, rgb8(236, 226, 196));
  canvas.fillRect(605, 400, 607, 410, rgb8(40, 30, 20));  // the wick
}

// Frame `frame` of the flame's flicker: it sways and stretches a little.
void drawFlame(Canvas& canvas, int frame) {
  const double phase = 2 * kPi * frame / kFlameFrames;
  const double sway = 2.5 * std::sin(phase), height = 30 + 5 * std::sin(2 * phase + 1);
  canvas.fillDisc(606, 388, 20, rgb8(255, 190, 90), 0.18);  // the glow
  for (int i = 0; i < 12; ++i) {
    const double t = i / 11.0;  // from the bottom of the flame to its tip
    const double radius = 7 * (1 - t * t) + 1;
    const double x = 606 + sway * t * t, y = 402 - height * t;
    canvas.fillDisc(x, y, radius, mix(rgb8(255, 140, 30), rgb8(255, 230, 120), t), 0.9);
  }
  canvas.fillDisc(606 + sway * 0.1, 396, 3, rgb8(255, 250, 220));  // the hot core
}

// Frame `frame` of pressing the seal: red wax spreading, then the uncle's initial in it.
void drawSeal(Canvas& canvas, int frame) {
  const double radius = 8 + 22.0 * (frame + 1) / kSealFrames;
  canvas.fillDisc(256, 416, std::min(radius, 26.0), rgb8(150, 20, 24), 0.95);
  if (frame + 1 < kSealFrames) return;
  canvas.fillRing(256, 416, 17, 20, rgb8(100, 10, 14), 0.8);
  canvas.fillRect(246, 405, 266, 409, rgb8(100, 10, 14), 0.9);  // a T
  canvas.fillRect(254, 405, 258, 428, rgb8(100, 10, 14), 0.9);
}

// The squares of a picture in the rectangle, as one frame.
Bytes frameOf(const Canvas& canvas, Squares area, int quality) {
  const imageio::RgbImage image = canvas.toImage(false);
  std::vector<uint32_t> positions;
  std::vector<media::RgbSquare> squares;
  for (int y = area.y0; y < area.y1; y += 8)
    for (int x = area.x0; x < area.x1; x += 8) {
      positions.push_back(static_cast<uint32_t>(y * image.width + x));
      media::RgbSquare square;
      for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 24; ++i)
          square[static_cast<size_t>(r * 24 + i)] =
              image.pixels[(static_cast<size_t>(y + r) * image.width + x) * 3 + i];
      squares.push_back(square);
    }
  return media::MakeFrameChunk(positions, quality, media::EncodeDctBlocks(squares, quality));
}

Canvas noteWithCandle(int flameFrame) {
  Canvas canvas = drawNote();
  drawCandle(canvas);
  drawFlame(canvas, flameFrame);
  return canvas;
}

}  // namespace

Canvas drawNoteWithCandle() {
  return noteWithCandle(0);
}

Bytes addNoteAnimations(Bytes warp, int quality) {
  const Canvas still = noteWithCandle(0);
  std::vector<Bytes> flame, seal;
  for (int frame = 0; frame < kFlameFrames; ++frame)
    flame.push_back(frameOf(noteWithCandle((frame + 1) % kFlameFrames), kFlame, quality));
  for (int frame = 0; frame < kSealFrames; ++frame) {
    Canvas canvas = still;
    drawSeal(canvas, frame);
    seal.push_back(frameOf(canvas, kSeal, quality));
  }
  for (const Bytes& chunk : {media::MakeAnimationBlockChunk("candle", flame, 0),
                             media::MakeAnimationBlockChunk("seal", seal, -1)})
    warp.insert(warp.end(), chunk.begin(), chunk.end());
  // The "HEAD" header's size counts the whole file.
  for (int i = 0; i < 4; ++i) warp[4 + i] = static_cast<uint8_t>(warp.size() >> (8 * i));
  return warp;
}

std::vector<std::string> noteAnimationLines() {
  return {"PLAY_ANIMBLOC(candle, CandleOut, 1, 8)   ; loops: CandleOut is never set",
          "PLAY_ANIMBLOC(seal, NoteRead, 1, 10)   ; pressed once; then the note counts as read"};
}

}  // namespace demo
