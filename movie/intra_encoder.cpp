/*
 * Turns an RGB picture into an intra payload the decoder can read back. EncodeIntraFrame walks the
 * picture in 16 x 16 macroblocks; Samples converts one to four luma and two chroma blocks, and
 * IntraWriter transforms, quantises and codes them in turn. Symbols and value bits gather in two
 * separate streams that Payload joins at the end. One DC predictor runs through all blocks, so
 * they must be written in the order the decoder reads them.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "media/dct_tables.h"
#include "media/forward_transform.h"
#include "movie/frame_encoders.h"
#include "movie/movie_huffman.h"

namespace movie {

namespace {

// The decoder clamps nothing: a channel of luma plus chroma outside 0...255 wraps into its
// neighbours. Luma is therefore chosen, for the chroma its 2 x 2 group shares, inside the
// range where all three channels stay this far from the limits (room for the transform's
// rounding), and chroma too strong for any luma is weakened.
constexpr float ChannelMargin = 6;

struct LumaRange {
  float low, high;
};

// Solves the decoder's sums for luma: blue is y + 2u, red y + v, green y - (u + v) / 2. For u =
// 50, v = 0 the range is 25 + 6 = 31 to 155 - 6 = 149. Strong chroma can push low above high, so
// the caller must test for an empty range.
LumaRange LumaRangeFor(float u, float v) {
  const float half = (u + v) / 2;
  return {std::max({-2 * u, -v, half}) + ChannelMargin,
          std::min({255 - 2 * u, 255 - v, 255 + half}) - ChannelMargin};
}

// The coefficient bits, most significant first.
class MsbBitWriter {
 public:
  // A used_ of 0 means the last byte is full or there is none yet. Putting 101 (n = 3) into an
  // empty writer gives 0xA0; unused low bits stay 0.
  void Put(uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ == 0) bytes_.push_back(0);
      if (value >> i & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};

int BitLength(int32_t value) {
  int n = 0;
  for (uint32_t magnitude = static_cast<uint32_t>(std::abs(value)); magnitude != 0; magnitude >>= 1)
    ++n;
  return n;
}

// The n bits that the decoder extends back to value.
uint32_t ExtendedBits(int32_t value, int n) {
  // -5 in 3 bits becomes -5 + 8 - 1 = 2 (010); the clear top bit tells the decoder to undo the
  // offset.
  return static_cast<uint32_t>(value >= 0 ? value : value + (1 << n) - 1);
}

class IntraWriter {
 public:
  // Eight of the decoder's fixed steps make one step of the JPEG table: quality 50 gives 8,
  // quality 25 gives 16, and quality 100 gives 0, raised to 1.
  explicit IntraWriter(int quality)
      : step_(std::max(1, static_cast<int>(std::lround(8 * QualityScale(quality) / 100.0)))) {}

  void Block(const float* samples) {
    float coefficients[64];
    media::ForwardTransform(samples, coefficients);
    std::array<int32_t, 64> zigzag{};
    for (size_t k = 0; k < 64; ++k) {
      const uint8_t at = media::kZigZag[k];
      const double exact = 8.0 * coefficients[at] / media::kBaseLumaQuant[at];
      // The payload carries no step size, so coarser AC values are sent as multiples of step_. DC
      // keeps the finest step at every quality.
      const int32_t steps = static_cast<int32_t>(std::lround(exact / (k == 0 ? 1 : step_)));
      // With this limit a DC difference stays within 32766 either way, 15 bits, the most that the
      // low four bits of a symbol can announce.
      zigzag[k] = std::clamp(steps * (k == 0 ? 1 : step_), -16383, 16383);
    }
    const int32_t difference = zigzag[0] - predictor_;
    predictor_ = zigzag[0];
    const int dcBits = BitLength(difference);
    symbols_.push_back(static_cast<uint8_t>(dcBits));
    bits_.Put(ExtendedBits(difference, dcBits), dcBits);
    int last = 63;
    while (last > 0 && zigzag[static_cast<size_t>(last)] == 0) --last;
    int run = 0;
    for (int k = 1; k <= last; ++k) {
      const int32_t value = zigzag[static_cast<size_t>(k)];
      if (value == 0) {
        ++run;
        continue;
      }
      // The run field ends at 15, so 0xF0 stands for 16 zeros: 20 zeros before a 5 give 0xF0, then
      // 0x43.
      for (; run >= 16; run -= 16) symbols_.push_back(0xF0);
      const int n = BitLength(value);
      symbols_.push_back(static_cast<uint8_t>(run << 4 | n));
      bits_.Put(ExtendedBits(value, n), n);
      run = 0;
    }
    // When position 63 is filled the decoder stops by itself, and an end symbol would be taken for
    // the next block's DC.
    if (last < 63) symbols_.push_back(0x00);
  }

  std::vector<uint8_t> Payload() const {
    std::vector<uint8_t> payload;
    const auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(bits_.bytes().size()));
    payload.insert(payload.end(), bits_.bytes().begin(), bits_.bytes().end());
    // The decoder steps over this word without reading it, but counts on its four bytes being
    // there.
    put(0);
    put(static_cast<uint32_t>(symbols_.size()));
    const std::vector<uint8_t> block = EncodeMovieHuffman(symbols_.data(), symbols_.size());
    payload.insert(payload.end(), block.begin(), block.end());
    return payload;
  }

 private:
  static int QualityScale(int quality) {
    quality = std::clamp(quality, 1, 100);
    return quality < 50 ? 5000 / quality : 200 - 2 * quality;
  }

  int32_t step_;
  int32_t predictor_ = 0;
  std::vector<uint8_t> symbols_;
  MsbBitWriter bits_;
};

struct MacroblockSamples {
  float luma[4][64];
  float u[64], v[64];
};

MacroblockSamples Samples(const RgbPicture& picture, int left, int top) {
  MacroblockSamples out{};
  const auto rgb = [&](int row, int col) {
    return &picture.rgb[3 * (static_cast<size_t>(top + row) * picture.width + left + col)];
  };
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // The group's chroma from the mean of its four pixels.
      float r = 0, g = 0, b = 0;
      for (int i = 0; i < 4; ++i) {
        const uint8_t* p = rgb(2 * row + (i >> 1), 2 * col + (i & 1));
        r += p[0] / 4.0f;
        g += p[1] / 4.0f;
        b += p[2] / 4.0f;
      }
      // With these weights the decoder's green, y - (u + v) / 2, comes out as g again.
      const float y = (2 * r + 4 * g + b) / 7;
      float u = (b - y) / 2, v = r - y;
      LumaRange range = LumaRangeFor(u, v);
      // This ends for every colour, because zero chroma leaves the range 6...249.
      while (range.low > range.high) {
        u *= 0.98f;
        v *= 0.98f;
        range = LumaRangeFor(u, v);
      }
      out.u[row * 8 + col] = u;
      out.v[row * 8 + col] = v;
      for (int i = 0; i < 4; ++i) {
        const int pr = 2 * row + (i >> 1), pc = 2 * col + (i & 1);
        const uint8_t* p = rgb(pr, pc);
        // The luma nearest to the pixel's three channels for this chroma.
        const float best = (p[2] - 2 * u + p[0] - v + p[1] + (u + v) / 2) / 3;
        // Row 3, column 9 of the macroblock lands in block 1, sample 3 * 8 + 1 = 25. Luma alone is
        // centred by 128; chroma already lies around 0.
        out.luma[(pr >> 3) * 2 + (pc >> 3)][(pr & 7) * 8 + (pc & 7)] =
            std::clamp(best, range.low, range.high) - 128;
      }
    }
  return out;
}

}  // namespace

uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

std::vector<uint16_t> ToRgb565(const RgbPicture& picture) {
  std::vector<uint16_t> words(static_cast<size_t>(picture.width) * picture.height);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = PackRgb565(picture.rgb[3 * i], picture.rgb[3 * i + 1], picture.rgb[3 * i + 2]);
  return words;
}

std::vector<uint8_t> EncodeIntraFrame(const RgbPicture& picture, int quality) {
  IntraWriter writer(quality);
  // Only whole macroblocks are coded; a narrower strip at the right or bottom edge would be left
  // out.
  for (int top = 0; top + 16 <= picture.height; top += 16)
    for (int left = 0; left + 16 <= picture.width; left += 16) {
      const MacroblockSamples samples = Samples(picture, left, top);
      for (const auto& block : samples.luma) writer.Block(block);
      writer.Block(samples.u);
      writer.Block(samples.v);
    }
  return writer.Payload();
}

}  // namespace movie
