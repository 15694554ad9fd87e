/*
 * Encodes a 5-6-5 picture as a predicted frame that DecodePredictedPayload can read.
 * PredictedEncoder visits 8 x 8 blocks row by row, and Shape picks for each the first action whose
 * error stays within the tolerance, or halves the block and tries again. Choices go to three
 * separate streams: prefix codes, 16-bit words and motion index bytes. Payload joins them behind a
 * header once Encode has run. Shapes, code tables, motion check and correction arithmetic must
 * stay in step with the decoder.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "movie/block_offsets.h"
#include "movie/frame_encoders.h"
#include "movie/predicted_frame.h"

namespace movie {

namespace {

// The largest difference of the three channels of two 5-6-5 pixels, in 8-bit units.
int PixelError(uint16_t a, uint16_t b) {
  // Five-bit channels are scaled by 8 and the six-bit green by 4, so one step of red or blue costs
  // 8 and one step of green 4.
  const int red = std::abs((a >> 11) - (b >> 11)) << 3;
  const int green = std::abs((a >> 5 & 63) - (b >> 5 & 63)) << 2;
  const int blue = std::abs((a & 31) - (b & 31)) << 3;
  return std::max({red, green, blue});
}

// Packs bits from the top of each 32-bit word down and stores the words little-endian, the order
// in which the decoder takes them.
class CodeWriter {
 public:
  void Bit(uint32_t bit) {
    word_ = word_ << 1 | bit;
    if (++used_ == 32) Flush();
  }
  // A prefix code: `ones` 1 bits, then a 0 unless the code has the most ones.
  void Code(int ones, int most) {
    for (int i = 0; i < ones; ++i) Bit(1);
    if (ones < most) Bit(0);
  }
  std::vector<uint8_t> Finish() {
    if (used_ != 0) {
      // Moves the last bits to the top of the word and fills up with zeros. After the bits 1 and 0
      // the word is 2, shifted by 30 to 0x80000000. Since used_ is 1 to 31 here, the shift stays
      // below 32.
      word_ <<= 32 - used_;
      used_ = 32;
      Flush();
    }
    return bytes_;
  }

 private:
  void Flush() {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(word_ >> (8 * i)));
    word_ = 0;
    used_ = 0;
  }
  std::vector<uint8_t> bytes_;
  uint32_t word_ = 0;
  int used_ = 0;
};

// The values index the tables in WriteAction, so a change of order here needs the same change in
// all three.
enum Action { Copy, SplitTopBottom, SplitLeftRight, Keep, Correct, Fill, TwoPixels };

class PredictedEncoder {
 public:
  PredictedEncoder(const uint16_t* target, const uint16_t* current, const uint16_t* back, int width,
                   int height, int tolerance)
      : target_(target),
        current_(current),
        back_(back),
        width_(width),
        pixels_(static_cast<ptrdiff_t>(width) * height),
        tolerance_(tolerance),
        offsets_(BlockOffsets(width)) {}

  void Encode() {
    for (ptrdiff_t top = 0; top * width_ < pixels_; top += 8)
      for (int left = 0; left < width_; left += 8) Shape(8, 8, top * width_ + left);
  }

  std::vector<uint8_t> Payload() {
    // Finish must come before the sizes are taken, because it flushes the last partial word.
    const std::vector<uint8_t> codes = codes_.Finish();
    std::vector<uint8_t> payload;
    payload.reserve(PredictedHeaderBytes + codes.size() + words_.size() + indexes_.size());
    const auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The decoder reads just the two lengths, at bytes 8 and 12. The index stream has no length
    // field: it is whatever follows the words.
    put(0);
    put(0);
    put(static_cast<uint32_t>(codes.size()));
    put(static_cast<uint32_t>(words_.size()));
    put(0);
    payload.insert(payload.end(), codes.begin(), codes.end());
    payload.insert(payload.end(), words_.begin(), words_.end());
    payload.insert(payload.end(), indexes_.begin(), indexes_.end());
    return payload;
  }

 private:
  // A half must keep at least two pixels. A 2 x 2 block can still be split, while 2 x 1 and 1 x 2
  // cannot.
  static bool CanSplitTopBottom(int w, int h) { return h >= 2 && w * (h / 2) >= 2; }
  static bool CanSplitLeftRight(int w, int h) { return w >= 2 && (w / 2) * h >= 2; }

  void Word(uint16_t w) {
    words_.push_back(static_cast<uint8_t>(w));
    words_.push_back(static_cast<uint8_t>(w >> 8));
  }

  void WriteAction(int w, int h, Action action) {
    // The number of 1 bits for an action depends on which splits the shape allows; -1 marks an
    // action the shape doesn't have. Keep is 1110 for 8 x 8, 110 for 8 x 1 and 10 for 2 x 1.
    const bool tb = CanSplitTopBottom(w, h), lr = CanSplitLeftRight(w, h);
    if (tb && lr) {
      static constexpr int ones[] = {0, 1, 2, 3, 4, 5, -1};
      codes_.Code(ones[action], 5);
    } else if (tb || lr) {
      static constexpr int ones[] = {0, 1, 1, 2, 3, 4, -1};
      codes_.Code(ones[action], 4);
    } else {
      static constexpr int ones[] = {0, -1, -1, 1, 2, 3, 4};
      codes_.Code(ones[action], 4);
    }
  }

  // Largest error of a block of the source picture at `source` against the target at `at`.
  int BlockError(const uint16_t* source, ptrdiff_t at, int w, int h, int stopAbove) const {
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const ptrdiff_t i = static_cast<ptrdiff_t>(y) * width_ + x;
        worst = std::max(worst, PixelError(source[i], target_[at + i]));
        // Past the limit the exact error no longer matters, so the result then means just "more
        // than stopAbove".
        if (worst > stopAbove) return worst;
      }
    return worst;
  }

  bool SourceInside(ptrdiff_t source, int w, int h) const {
    // Tests the linear range from the first to the last pixel, not the columns, so a source may
    // run over a row's edge. In a 16 x 16 picture an 8 x 8 source at 136 ends at 136 + 112 + 8 =
    // 256 and fits; one at 137 does not. The decoder applies the same test.
    return source >= 0 && source + static_cast<ptrdiff_t>(h - 1) * width_ + w <= pixels_;
  }

  // The table index whose motion source is nearest to the target; -1 when none is inside.
  int BestMotion(ptrdiff_t at, int w, int h, int& error) const {
    int best = -1;
    // Larger than any pixel error, so the first source inside the picture is taken. The error
    // found so far is also the limit for the next comparison, and on a tie the lower index stays.
    error = 1 << 30;
    for (int t = 0; t < BlockOffsetCount && error > 0; ++t) {
      const ptrdiff_t source = at + offsets_[static_cast<size_t>(t)];
      if (!SourceInside(source, w, h)) continue;
      const int e = BlockError(current_ + source, at, w, h, error);
      if (e < error) {
        error = e;
        best = t;
      }
    }
    return best;
  }

  // The correction word for copying from `source`: the channels' mean differences.
  uint16_t CorrectionWord(const uint16_t* source, ptrdiff_t at, int w, int h) const {
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const ptrdiff_t i = static_cast<ptrdiff_t>(y) * width_ + x;
        const uint16_t a = source[i], b = target_[at + i];
        red += (b >> 11) - (a >> 11);
        green += (b >> 5 & 63) - (a >> 5 & 63);
        blue += (b & 31) - (a & 31);
      }
    const int n = w * h;
    // Adds the channels instead of joining them with OR, since a mean can be negative and must
    // borrow from the bits above. Red -1, green 0 and blue 2 give -2048 + 2 = -2046, stored as
    // 63490; added to a pixel modulo 65536 it has the wanted effect.
    return static_cast<uint16_t>((red / n) * 2048 + (green / n) * 32 + blue / n);
  }

  int CorrectedError(const uint16_t* source, ptrdiff_t at, int w, int h, uint16_t word) const {
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; x += 2) {
        const ptrdiff_t i = static_cast<ptrdiff_t>(y) * width_ + x;
        if (w == 1) {
          worst =
              std::max(worst, PixelError(static_cast<uint16_t>(source[i] + word), target_[at + i]));
          continue;
        }
        // Repeats the decoder's pair sum, carry included, so that the error measured is that of
        // the decoded pixels. With the word 0xFFFF two pixels of 5 become 4 and 5: the carry out
        // of the left one cancels the subtraction in the right one.
        const uint32_t pair =
            (source[i] | static_cast<uint32_t>(source[i + 1]) << 16) + word * 0x10001u;
        worst = std::max({worst, PixelError(static_cast<uint16_t>(pair), target_[at + i]),
                          PixelError(static_cast<uint16_t>(pair >> 16), target_[at + i + 1])});
      }
    return worst;
  }

  uint16_t MeanColour(ptrdiff_t at, int w, int h) const {
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint16_t p = target_[at + static_cast<ptrdiff_t>(y) * width_ + x];
        red += p >> 11;
        green += p >> 5 & 63;
        blue += p & 31;
      }
    const int n = w * h;
    // Adding n / 2 rounds to nearest: a channel sum of 5 over 2 pixels gives 3.
    return static_cast<uint16_t>((red + n / 2) / n << 11 | (green + n / 2) / n << 5 |
                                 (blue + n / 2) / n);
  }

  int FillError(ptrdiff_t at, int w, int h, uint16_t colour) const {
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        worst = std::max(worst,
                         PixelError(colour, target_[at + static_cast<ptrdiff_t>(y) * width_ + x]));
    return worst;
  }

  // Tries the actions by the bytes they add besides the code: Keep none, Copy one, Fill two,
  // Correct three. Splitting comes last.
  void Shape(int w, int h, ptrdiff_t at) {
    // Keep is measured against back_, not current_, because the decoder writes nothing for it and
    // the block shows what the picture decoded into already held.
    if (BlockError(back_ + at, at, w, h, tolerance_) <= tolerance_) {
      WriteAction(w, h, Keep);
      return;
    }
    int motionError;
    const int motion = BestMotion(at, w, h, motionError);
    if (motion >= 0 && motionError <= tolerance_) {
      WriteAction(w, h, Copy);
      indexes_.push_back(static_cast<uint8_t>(motion));
      return;
    }
    const uint16_t colour = MeanColour(at, w, h);
    if (FillError(at, w, h, colour) <= tolerance_) {
      WriteAction(w, h, Fill);
      Word(colour);
      return;
    }
    // The nearest source was too far off for a plain copy but may do once its mean difference is
    // added. No source inside the picture leaves motion at -1.
    if (motion >= 0) {
      const uint16_t* source = current_ + at + offsets_[static_cast<size_t>(motion)];
      const uint16_t word = CorrectionWord(source, at, w, h);
      if (CorrectedError(source, at, w, h, word) <= tolerance_) {
        WriteAction(w, h, Correct);
        indexes_.push_back(static_cast<uint8_t>(motion));
        Word(word);
        return;
      }
    }
    // Top/bottom is preferred, so from 8 x 8 the shapes run 8 x 4, 8 x 2, 8 x 1, then 4 x 1 and 2
    // x 1. The halves must be written in the order the decoder visits them.
    if (CanSplitTopBottom(w, h)) {
      WriteAction(w, h, SplitTopBottom);
      Shape(w, h / 2, at);
      Shape(w, h / 2, at + static_cast<ptrdiff_t>(h / 2) * width_);
    } else if (CanSplitLeftRight(w, h)) {
      WriteAction(w, h, SplitLeftRight);
      Shape(w / 2, h, at);
      Shape(w / 2, h, at + w / 2);
    } else {
      // Stores both pixels exactly, which ends the recursion whatever the tolerance.
      WriteAction(w, h, TwoPixels);
      Word(target_[at]);
      Word(target_[at + (w == 2 ? 1 : width_)]);
    }
  }

  const uint16_t* target_;
  const uint16_t* current_;
  const uint16_t* back_;
  int width_;
  ptrdiff_t pixels_;
  int tolerance_;
  std::array<int32_t, BlockOffsetCount> offsets_;
  CodeWriter codes_;
  std::vector<uint8_t> words_, indexes_;
};

}  // namespace

int PredictedTolerance(int quality) {
  // Quality 100 gives 0, 50 gives 12 and 0 gives 24; values above 100 also give 0, and negative
  // ones reach at most 32. A tolerance of 12 admits one step of red or blue (8) but not two (16).
  return std::clamp((100 - quality) * 24 / 100, 0, 32);
}

std::vector<uint8_t> EncodePredictedFrame(const uint16_t* target, const uint16_t* current,
                                          const uint16_t* back, int width, int height,
                                          int tolerance) {
  // The streams accumulate in the encoder, so each frame needs a new one. The result starts at the
  // payload header; PredictedChunk puts the track id before it.
  PredictedEncoder encoder(target, current, back, width, height, tolerance);
  encoder.Encode();
  return encoder.Payload();
}

}  // namespace movie
