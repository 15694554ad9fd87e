/*
 * Builds the whole intro in memory: the hall is ray-traced once into a strip wider than the
 * picture, and each frame is a window on it with the title drawn over, encoded together with its
 * slice of the chime. Frames have to be made in order, because the two picture buffers and the
 * sound encoder's state carry over from one to the next. Nothing here depends on time or chance,
 * so the pictures and sound samples handed to the encoders are the same on every run.
 */
#include "tools/demo/intro.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "movie/block_offsets.h"
#include "movie/frame_encoders.h"
#include "movie/intra_frame.h"
#include "movie/movie_writer.h"
#include "movie/predicted_frame.h"
#include "tools/demo/font.h"
#include "tools/demo/scenes.h"

namespace demo {

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The pan moves the view two pixels a frame across a strip rendered once, so that the
// predicted frames are motion copies.
constexpr int kPanStep = 2;
// 640 + 2 * 29 = 698 columns, so the last frame starts at column 58 and ends on the strip's last
// column.
constexpr int kStripWidth = kWidth + kPanStep * (kIntroFrames - 1);
constexpr int kQuality = 70;
constexpr int kKeyframeInterval = 15;
constexpr uint32_t kSoundRate = 22050;
const double kPi = std::acos(-1.0);

// The hall seen from its eye through a flat strip: the viewer faces the garden door (yaw 0),
// 70 degrees across the picture's width.
Canvas renderHallStrip() {
  const std::unique_ptr<Scene> hall = makeHall();
  Canvas strip(kStripWidth, kHeight);
  // The distance to the picture plane in pixels, about 457. It is taken from kWidth, not from the
  // strip, so the 70 degrees span one frame and the extra columns see a little further round.
  const double focal = (kWidth / 2.0) / std::tan(35 * kPi / 180);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kStripWidth; ++x) {
      // The half pixel aims at pixel centres. Rows count downwards while z points up, hence the
      // reversed sign for y.
      const Vec3 direction =
          normalise({(x + 0.5 - kStripWidth / 2.0), focal, (kHeight / 2.0 - y - 0.5)});
      strip.blend(x, y, hall->radiance(direction), 1);
    }
  return strip;
}

// Frame k: the strip's part at k * kPanStep, with the title fading in over the first second
// and a line beneath it after that.
Canvas introFrame(const Canvas& strip, int k) {
  Canvas frame(kWidth, kHeight);
  const imageio::RgbImage pixels = strip.toImage(false);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Three bytes a pixel. k must stay below kIntroFrames, or the window runs past the end of
      // the row.
      const uint8_t* p = pixels.row(y) + static_cast<size_t>(x + k * kPanStep) * 3;
      frame.blend(x, y, rgb8(p[0], p[1], p[2]), 1);
    }
  // At ten frames a second, k = 5 gives half strength and k = 10 full strength.
  const double fade = std::min(1.0, k / 10.0);
  const char* title = "THE SUNDIAL";
  const int titleScale = 8;
  frame.fillRect(0, 150, kWidth, 250, rgb8(0, 0, 0), 0.5 * fade);
  drawText(frame, (kWidth - textWidth(title, titleScale)) / 2, 172, title, titleScale,
           rgb8(255, 220, 120), fade);
  if (k >= 12) {
    const char* line = "A PANOPLAY DEMO";
    drawText(frame, (kWidth - textWidth(line, 3)) / 2, 232, line, 3, rgb8(230, 230, 230),
             std::min(1.0, (k - 12) / 6.0));
  }
  return frame;
}

// A soft chime: three bell partials that ring out, struck at the start and again when the
// title is complete.
std::vector<uint8_t> synthesiseChime(double seconds) {
  const auto samples = static_cast<size_t>(seconds * kSoundRate);
  std::vector<uint8_t> pcm(samples * 2);
  const double partials[] = {523.25, 659.25, 783.99};
  const double strikes[] = {0.0, 1.0};
  for (size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    double v = 0;
    for (double strike : strikes) {
      if (t < strike) continue;
      const double since = t - strike;
      // The second factor rises from 0 to 1 in 5 ms, so a strike does not begin with a click; the
      // first then lets it die away.
      const double envelope = std::exp(-since * 2.5) * std::min(1.0, since * 200);
      for (size_t p = 0; p < 3; ++p)
        v += std::sin(2 * kPi * partials[p] * since) * envelope / (p + 2);
    }
    // The weights 1/2, 1/3 and 1/4 add up to more than 1, and the second strike overlaps the
    // first, so the sum is clamped. The peak of 14000 fits 16 bits.
    const auto sample = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 14000));
    std::memcpy(&pcm[2 * i], &sample, 2);
  }
  return pcm;
}

movie::RgbPicture pictureOf(const Canvas& canvas) {
  return {canvas.width(), canvas.height(), canvas.toImage(false).pixels};
}

}  // namespace

std::vector<uint8_t> introMovie() {
  movie::MovieWriter writer(kIntroFramesPerSecond, "The Sundial", "intro of the panoplay demo");
  writer.AddVideoTrack({1, kWidth, kHeight, kWidth, kHeight, "video"});
  const movie::SoundFormat format{movie::CodecAdpcm4, 1, 16};
  writer.AddSoundTrack({2, format.codec, 1, kSoundRate, 16, "chime"});
  const std::vector<uint8_t> sound = synthesiseChime(kIntroFrames / kIntroFramesPerSecond);
  const Canvas strip = renderHallStrip();
  std::vector<uint16_t> current(static_cast<size_t>(kWidth) * kHeight), back = current;
  std::vector<uint8_t> symbols;
  const auto offsets = movie::BlockOffsets(kWidth);
  // Bytes of sound in a frame: 2205 samples of two bytes, 4410. Thirty such slices make 132300
  // bytes, exactly the chime's three seconds, so the last slice ends where the buffer does.
  const auto soundPerFrame = static_cast<uint32_t>(kSoundRate / kIntroFramesPerSecond) * 2;
  movie::AdpcmEncoderState soundState;
  for (int k = 0; k < kIntroFrames; ++k) {
    const movie::RgbPicture picture = pictureOf(introFrame(strip, k));
    std::vector<movie::MediaChunk> chunks;
    // Frame 0 comes this way, so a predicted frame always has a decoded picture to build on.
    if (k % kKeyframeInterval == 0) {
      const auto payload = movie::EncodeIntraFrame(picture, kQuality);
      // Decoding our own payload leaves in back what a player will show. Later frames are
      // predicted from that and not from the original, which keeps coding losses from piling up
      // unseen.
      movie::DecodeIntraPayload(payload.data(), payload.size(), back.data(), kWidth, kHeight,
                                symbols);
      chunks.push_back(movie::IntraChunk(1, payload));
    } else {
      const std::vector<uint16_t> target = movie::ToRgb565(picture);
      const auto payload =
          movie::EncodePredictedFrame(target.data(), current.data(), back.data(), kWidth, kHeight,
                                      movie::PredictedTolerance(kQuality));
      movie::DecodePredictedPayload(payload.data(), payload.size(), current.data(), back.data(),
                                    kWidth, kHeight, offsets.data());
      chunks.push_back(movie::PredictedChunk(1, payload));
    }
    // Both branches leave the new picture in back. After the swap it is current, and back holds
    // the picture before it, as the next prediction expects.
    std::swap(current, back);
    chunks.push_back(movie::SoundChunk(
        2, soundPerFrame,
        movie::EncodeSoundPayload(format, sound.data() + static_cast<size_t>(k) * soundPerFrame,
                                  soundPerFrame, soundState)));
    writer.AddFrame(std::move(chunks));
  }
  return writer.Build();
}

}  // namespace demo
