/*
 * Rebuilds a predicted picture from a payload of three streams: prefix codes, 16-bit words and
 * motion index bytes. DecodePredictedPayload checks the stream lengths and runs DecodeShape over
 * the 8 x 8 blocks in row order. DecodeShape reads an action, then either writes its block or
 * recurses into two halves, with the shape as template arguments. FrameState holds the read
 * positions shared by all blocks, and a flag that records a stream running out or a motion source
 * outside the reference.
 */
#include "movie/predicted_frame.h"

#include <cstddef>
#include <cstring>

namespace movie {

namespace {

uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The three streams and the pictures of one frame.
class FrameState {
 public:
  FrameState(const uint8_t* codes, size_t codeBytes, const uint8_t* words, size_t wordBytes,
             const uint8_t* indexes, size_t indexBytes, const uint16_t* reference, uint16_t* target,
             int width, int height, const int32_t* offsets)
      : codes_(codes),
        codeWords_(codeBytes / 4),
        words_(words),
        wordCount_(wordBytes / 2),
        indexes_(indexes),
        indexCount_(indexBytes),
        reference_(reference),
        target_(target),
        width_(width),
        pixels_(static_cast<ptrdiff_t>(width) * height),
        offsets_(offsets) {}

  // Counts 1 bits up to `most`, ending at the first 0 bit.
  int CountOnes(int most) {
    // The limit is tested before a bit is read, so the longest code has no closing 0. With a limit
    // of 5, 1110 gives 3 after four bits and 11111 gives 5 after five.
    int ones = 0;
    while (ones < most && NextBit() == 1) ++ones;
    return ones;
  }
  uint16_t NextWord() {
    if (wordIndex_ >= wordCount_) {
      // Reading past the end yields 0 and sets the flag; the caller goes on until the whole 8 x 8
      // block is done.
      damaged_ = true;
      return 0;
    }
    const uint8_t* w = words_ + 2 * wordIndex_++;
    return static_cast<uint16_t>(w[0] | w[1] << 8);
  }
  // The motion source of the next index for a block of w x h at `at`; null when it lies
  // outside the reference picture.
  const uint16_t* NextSource(ptrdiff_t at, int w, int h) {
    if (indexIndex_ >= indexCount_) {
      damaged_ = true;
      return nullptr;
    }
    const ptrdiff_t source = at + offsets_[indexes_[indexIndex_++]];
    // Checks the first and last pixel as linear positions, so a source may cross a row's edge but
    // not leave the picture.
    if (source < 0 || source + static_cast<ptrdiff_t>(h - 1) * width_ + w > pixels_) {
      damaged_ = true;
      return nullptr;
    }
    return reference_ + source;
  }

  uint16_t* target() const { return target_; }
  int width() const { return width_; }
  bool damaged() const { return damaged_; }

 private:
  uint32_t NextBit() {
    if (bitsLeft_ == 0) {
      if (codeIndex_ >= codeWords_) {
        // The 0 returned here ends any code as Copy, which doesn't split, so the recursion comes
        // to an end after the codes run out.
        damaged_ = true;
        return 0;
      }
      // Words are little-endian in memory, yet their bits are used from the highest down.
      word_ = ReadU32(codes_ + 4 * codeIndex_++);
      bitsLeft_ = 32;
    }
    --bitsLeft_;
    return word_ >> bitsLeft_ & 1;
  }

  const uint8_t* codes_;
  size_t codeWords_, codeIndex_ = 0;
  uint32_t word_ = 0;
  int bitsLeft_ = 0;
  const uint8_t* words_;
  size_t wordCount_, wordIndex_ = 0;
  const uint8_t* indexes_;
  size_t indexCount_, indexIndex_ = 0;
  const uint16_t* reference_;
  uint16_t* target_;
  int width_;
  ptrdiff_t pixels_;
  const int32_t* offsets_;
  // Once set it stays set, which lets the block loop test it after a whole block.
  bool damaged_ = false;
};

// Which halves a shape can be split into: top/bottom needs a half of (W, H / 2) that is
// not a single pixel, left/right one of (W / 2, H).
template <int W, int H>
constexpr bool CanSplitTopBottom = H >= 2 && W*(H / 2) >= 2;
// Of the shapes reached from 8 x 8, just 2 x 1 and 1 x 2 allow neither split.
template <int W, int H>
constexpr bool CanSplitLeftRight = W >= 2 && (W / 2) * H >= 2;

enum class Action { Copy, SplitTopBottom, SplitLeftRight, Keep, Correct, Fill, TwoPixels };

// The prefix code of a shape's actions: 0, 10, 110, ... in the order of the shape's row.
template <int W, int H>
Action ReadAction(FrameState& state) {
  constexpr bool topBottom = CanSplitTopBottom<W, H>, leftRight = CanSplitLeftRight<W, H>;
  if constexpr (topBottom && leftRight) {
    // The position in the row is the number of 1 bits, so this order must match the encoder's
    // table: 1110 counts 3 and selects Keep.
    constexpr Action order[] = {Action::Copy, Action::SplitTopBottom, Action::SplitLeftRight,
                                Action::Keep, Action::Correct,        Action::Fill};
    return order[state.CountOnes(5)];
  } else if constexpr (topBottom || leftRight) {
    // With a single possible split the later actions move up one place: Keep is 110 here.
    constexpr Action split = topBottom ? Action::SplitTopBottom : Action::SplitLeftRight;
    constexpr Action order[] = {Action::Copy, split, Action::Keep, Action::Correct, Action::Fill};
    return order[state.CountOnes(4)];
  } else {
    // A two-pixel shape has no split, and the longest code, 1111, gives its pixels outright.
    constexpr Action order[] = {Action::Copy, Action::Keep, Action::Correct, Action::Fill,
                                Action::TwoPixels};
    return order[state.CountOnes(4)];
  }
}

template <int W, int H>
void CopyBlock(const uint16_t* source, uint16_t* destination, int width) {
  // Copies row by row with memcpy, so the reference and the target must be different pictures.
  for (int y = 0; y < H; ++y)
    std::memcpy(destination + static_cast<ptrdiff_t>(y) * width,
                source + static_cast<ptrdiff_t>(y) * width, W * sizeof(uint16_t));
}

// Adds w to every pixel: pixel pairs as one 32-bit little-endian sum, so that a carry out
// of the left pixel goes into the right one; single-pixel columns pixel by pixel.
template <int W, int H>
void CorrectBlock(uint16_t* block, int width, uint16_t w) {
  for (int y = 0; y < H; ++y) {
    uint16_t* row = block + static_cast<ptrdiff_t>(y) * width;
    if constexpr (W == 1) {
      row[0] = static_cast<uint16_t>(row[0] + w);
    } else {
      for (int x = 0; x < W; x += 2) {
        // The product puts w in both halves. With w = 1 the pixels 0xFFFF and 0 form 0x0000FFFF +
        // 0x00010001 = 0x00020000, so the left becomes 0 and the right 2.
        const uint32_t pair = (row[x] | static_cast<uint32_t>(row[x + 1]) << 16) + w * 0x10001u;
        row[x] = static_cast<uint16_t>(pair);
        row[x + 1] = static_cast<uint16_t>(pair >> 16);
      }
    }
  }
}

template <int W, int H>
void FillBlock(uint16_t* block, int width, uint16_t w) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) block[static_cast<ptrdiff_t>(y) * width + x] = w;
}

template <int W, int H>
void DecodeShape(FrameState& state, ptrdiff_t at) {
  uint16_t* block = state.target() + at;
  const int width = state.width();
  switch (ReadAction<W, H>(state)) {
    case Action::Copy:
      // A null source has already set the flag, and the block is left as it was.
      if (const uint16_t* source = state.NextSource(at, W, H))
        CopyBlock<W, H>(source, block, width);
      return;
    case Action::Correct:
      if (const uint16_t* source = state.NextSource(at, W, H)) {
        // The correction is applied to the copy in the target, since later blocks still read the
        // reference unchanged.
        CopyBlock<W, H>(source, block, width);
        CorrectBlock<W, H>(block, width, state.NextWord());
      }
      return;
    case Action::SplitTopBottom:
      // ReadAction doesn't return this action for a shape that can't split, but the case is still
      // compiled; the constexpr test stops the templates from being instantiated for ever smaller
      // halves.
      if constexpr (CanSplitTopBottom<W, H>) {
        DecodeShape<W, H / 2>(state, at);
        DecodeShape<W, H / 2>(state, at + static_cast<ptrdiff_t>(H / 2) * width);
      }
      return;
    case Action::SplitLeftRight:
      if constexpr (CanSplitLeftRight<W, H>) {
        DecodeShape<W / 2, H>(state, at);
        DecodeShape<W / 2, H>(state, at + W / 2);
      }
      return;
    case Action::Keep:
      // The target keeps the pixels it held before the call, so its earlier content is part of the
      // input.
      return;
    case Action::Fill:
      FillBlock<W, H>(block, width, state.NextWord());
      return;
    case Action::TwoPixels: {
      // Two separate statements fix the reading order: first the left or upper pixel, then the
      // right or lower one.
      block[0] = state.NextWord();
      const uint16_t second = state.NextWord();
      block[W == 2 ? 1 : width] = second;
      return;
    }
  }
}

}  // namespace

bool DecodePredictedPayload(const uint8_t* payload, size_t length, const uint16_t* reference,
                            uint16_t* target, int width, int height, const int32_t* offsets) {
  if (length < PredictedHeaderBytes) return false;
  const uint32_t codeBytes = ReadU32(payload + 8), wordBytes = ReadU32(payload + 12);
  const size_t streams = length - PredictedHeaderBytes;
  // The first test makes the subtraction in the second one valid. With 80 stream bytes and 60 of
  // codes, 30 bytes of words are refused because 20 remain.
  if (codeBytes > streams || wordBytes > streams - codeBytes) return false;
  const uint8_t* codes = payload + PredictedHeaderBytes;
  const uint8_t* words = codes + codeBytes;
  const uint8_t* indexes = words + wordBytes;
  // The index stream gets all bytes left after the codes and words.
  FrameState state(codes, codeBytes, words, wordBytes, indexes, streams - codeBytes - wordBytes,
                   reference, target, width, height, offsets);
  for (int y = 0; y < height; y += 8) {
    for (int x = 0; x < width; x += 8) {
      DecodeShape<8, 8>(state, static_cast<ptrdiff_t>(y) * width + x);
      // Tested once per 8 x 8 block, so the block where the damage shows may be partly written; no
      // later block is touched.
      if (state.damaged()) return false;
    }
  }
  return true;
}

}  // namespace movie
