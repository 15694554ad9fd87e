/*
 * Decodes Huffman blocks and whole picture payloads with plain loops, one bit and one pixel at a
 * time. A payload holds three streams: Huffman-coded run and size symbols, the bits of the AC
 * values, and one DC byte per component. Each component takes its share from all three, so
 * components must be decoded in stored order, luma first. They are then dequantised, transformed
 * by Idct1, converted to 16.16 fixed-point colour and reduced to 15 or 16 bits with error
 * diffusion. One decoder works in strips across the full width, the other in independent 8 x 8
 * squares.
 */
#include "tests/media/reference_decoder.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "media/huffman_decoder.h"

namespace media_test {

namespace {

// Reads each byte from its top bit down. Bit does not look at the length, so a caller either asks
// AtEnd first or knows that enough data follows; with the default length AtEnd gives no useful
// limit.
struct PlainBits {
  const uint8_t* data;
  size_t length = SIZE_MAX;
  size_t position = 0;
  int mask = 0x80;
  bool AtEnd() const { return position >= length; }
  int Bit() {
    const int bit = (data[position] & mask) ? 1 : 0;
    mask >>= 1;
    if (mask == 0) {
      mask = 0x80;
      ++position;
    }
    return bit;
  }
  // The first bit read becomes the lowest bit of the result: 1, 1, 0 gives 3. A width of 0 yields
  // 0 and consumes nothing.
  uint32_t Field(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(Bit()) << i;
    return v;
  }
};

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// Maps a zig-zag position to a row-major index: position 2 is index 8, the first column of the
// second row. The quantiser tables are already row-major.
const int kZz[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                     12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                     35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                     58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
const int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

int ChromaBase(int i) {
  static const int rows[4][4] = {
      {17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
  const int u = i / 8, v = i % 8;
  return (u < 4 && v < 4) ? rows[u][v] : 99;
}

std::array<int32_t, 64> Quant(int32_t quality, bool luma) {
  // Quality 50 gives a scale of 100, which keeps the base steps; 25 doubles them and 75 halves
  // them. Above 100 the scale is 0 and every step ends at the minimum of 8.
  int scale = quality <= 0    ? 5000
              : quality > 100 ? 0
              : quality < 50  ? 5000 / quality
                              : 200 - 2 * quality;
  std::array<int32_t, 64> q;
  for (int i = 0; i < 64; ++i) {
    int step = ((luma ? kLuma[i] : ChromaBase(i)) * scale + 50) / 100;
    step = step < 8 ? 8 : step > 255 ? 255 : step;
    const auto s = [](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * M_PI / 16); };
    // Idct1 leaves out these per-row and per-column scale factors, so they are folded into the
    // quantiser. Shifting by 13 instead of 14 keeps one extra fraction bit: a DC step of 8 becomes
    // 16.
    const int32_t a = static_cast<int32_t>(std::lround(16384 * s(i / 8) * s(i % 8)));
    q[i] = (step * a) >> 13;
  }
  return q;
}

// Multiplies by k / 65536, so 92682 stands for the square root of 2. The 64-bit product cannot
// overflow, and the shift rounds down: M(-1, 92682) is -2.
int32_t M(int32_t x, int64_t k) {
  return static_cast<int32_t>((x * k) >> 16);
}

// One eight-point inverse transform in place, with stride 8 for a column and 1 for a row. All
// inputs are read before the first output is written.
void Idct1(int32_t* x, int s) {
  int32_t t10 = x[0] + x[4 * s], t11 = x[0] - x[4 * s], t13 = x[2 * s] + x[6 * s];
  int32_t t12 = M(x[2 * s] - x[6 * s], 92682) - t13;
  int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  int32_t z13 = x[5 * s] + x[3 * s], z10 = x[5 * s] - x[3 * s], z11 = x[s] + x[7 * s],
          z12 = x[s] - x[7 * s];
  int32_t o7 = z11 + z13, z5 = M(z12 + z10, 121095);
  // The difference is the negative of z10. Since M rounds down, negating the product instead could
  // change the result by one.
  int32_t o6 = M(x[3 * s] - x[5 * s], 171254) + z5 - o7;
  int32_t o5 = M(z11 - z13, 92682) - o6;
  int32_t o4 = M(z12, 70936) - z5 + o5;
  x[0] = e0 + o7, x[7 * s] = e0 - o7, x[s] = e1 + o6, x[6 * s] = e1 - o6;
  x[2 * s] = e2 + o5, x[5 * s] = e2 - o5, x[4 * s] = e3 + o4, x[3 * s] = e3 - o4;
}

int32_t Limit(int32_t v) {
  // Removes the transform's gain of 8 and the extra fraction bit from Quant. Division rounds
  // toward zero, so -17 gives -1 where a shift would give -2.
  const int32_t t = v / 16;
  return t < -128 ? -128 : t > 127 ? 127 : t;
}

int32_t Table(int x, double factor) {
  return static_cast<int32_t>(std::trunc(x * factor));
}

}  // namespace

// Walks the tree from the root for every symbol; nodes above 256 are inner, 256 is the end and
// lower ones are bytes. If the bits run out, the symbols finished so far are returned and the
// partial code is dropped. The header and tree come from the media functions, so only the walk is
// independent of them.
std::vector<uint8_t> ReferenceExpand(const uint8_t* block, size_t length) {
  std::array<uint8_t, 256> counts;
  const size_t header = media::ReadHuffmanCounts(block, length, counts);
  const media::HuffmanTree tree = media::BuildHuffmanTree(counts);
  std::vector<uint8_t> out;
  if (header == 0) return out;
  PlainBits bits{block + header, length - header};
  for (;;) {
    int node = tree.root;
    while (node > 256) {
      if (bits.AtEnd()) return out;
      node = tree.child[node][bits.Bit()];
    }
    if (node == 256) return out;
    out.push_back(static_cast<uint8_t>(node));
  }
}

std::vector<uint16_t> ReferenceDecode(const std::vector<uint8_t>& payload, int32_t quality,
                                      int width, int strips, int pixelBits) {
  const uint8_t* p = payload.data();
  const uint32_t l = Le32(p);
  const std::vector<uint8_t> symbols = ReferenceExpand(p + 8, l);
  const uint32_t c = Le32(p + 8 + l);
  // The AC bits are c bytes long, and four more bytes are stepped over between them and the DC
  // bytes. The payload must be complete, as these offsets are not checked.
  PlainBits ac{p + 12 + l}, dc{p + 16 + l + c};
  size_t next = 0;
  const std::array<int32_t, 64> ql = Quant(quality, true), qc = Quant(quality, false);
  const auto component = [&](const std::array<int32_t, 64>& q, int32_t* co) {
    for (int i = 0; i < 64; ++i) co[i] = 0;
    co[0] = static_cast<int8_t>(dc.Field(8)) * q[0];
    // Position 0 is the DC value. A component whose last coefficient is coded reaches 64 by itself
    // and has no closing 0 symbol.
    int k = 1;
    while (k != 64) {
      const int s = symbols[next++];
      if (s == 0) break;
      if (s == 0xF0) {
        k += 16;
        continue;
      }
      // The high four bits count the zeros to skip, the low four the bits of the value that
      // follows.
      k += s >> 4;
      const int n = s & 15;
      int32_t v = static_cast<int32_t>(ac.Field(n));
      // A clear top bit marks a negative value: with n = 3, 5 stays 5, while 2 becomes 2 - 8 + 1 =
      // -5.
      if (n > 0 && !(v >> (n - 1) & 1)) v = v - (1 << n) + 1;
      co[kZz[k]] = v * q[kZz[k]];
      ++k;
    }
    // Columns go before rows; the rounding inside M means that the other order could give
    // different values.
    for (int i = 0; i < 8; ++i) Idct1(co + i, 8);
    for (int i = 0; i < 8; ++i) Idct1(co + 8 * i, 1);
    for (int i = 0; i < 64; ++i) co[i] = Limit(co[i]);
  };
  std::vector<uint16_t> out(static_cast<size_t>(width) * strips * 8);
  std::vector<int32_t> plane[3];  // blue, green, red: 9 rows
  for (auto& pl : plane) pl.assign(static_cast<size_t>(width) * 9, 0);
  const bool wide = pixelBits != 15;
  for (int s = 0; s < strips; ++s) {
    // Each block writes eight full columns, so width must be a multiple of 8.
    for (int x = 0; x < width; x += 8) {
      int32_t y[64], cb[64], cr[64];
      component(ql, y);
      component(qc, cb);
      component(qc, cr);
      for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
          const int i = r * 8 + col;
          const int32_t y16 = (y[i] + 128) << 16;
          const size_t at = static_cast<size_t>(r) * width + x + col;
          plane[0][at] = y16 + Table(cb[i], 116129.792);
          plane[1][at] = y16 + Table(cb[i], -22553.55904) + Table(cr[i], -46801.87904);
          plane[2][at] = y16 + Table(cr[i], 91881.472);
        }
    }
    for (auto& pl : plane)
      for (int x = 0; x < width; ++x) {
        // The ninth row holds the error that the previous strip passed down. It is added only now
        // because the block loop assigns rows 0 to 7 and would have wiped it out.
        pl[x] += pl[8 * width + x];
        pl[8 * width + x] = 0;
      }
    for (int r = 0; r < 8; ++r)
      for (int x = 0; x < width; ++x) {
        int32_t v[3];
        for (int ch = 0; ch < 3; ++ch) {
          int32_t& here = plane[ch][static_cast<size_t>(r) * width + x];
          // Clamping comes before the error is measured, so overshoot outside 0 to 255 is not
          // spread to the neighbours.
          here = here < 0 ? 0 : here > 0xFF0000 ? 0xFF0000 : here;
          v[ch] = here;
          if (x < width - 1) {
            const int32_t m = (ch == 1 && wide) ? 0xFC0000 : 0xF80000;
            const int32_t e = v[ch] - (v[ch] & m);
            // Half the lost part goes right and half goes down. With a five-bit channel, 135 keeps
            // 128 and passes on 3.5 each way. The last column passes nothing on.
            plane[ch][static_cast<size_t>(r) * width + x + 1] += e >> 1;
            plane[ch][static_cast<size_t>(r + 1) * width + x] += e >> 1;
          }
        }
        out[(static_cast<size_t>(s) * 8 + r) * width + x] =
            static_cast<uint16_t>(wide ? (v[2] >> 19) << 11 | (v[1] >> 18) << 5 | (v[0] >> 19)
                                       : (v[2] >> 19) << 10 | (v[1] >> 19) << 5 | (v[0] >> 19));
      }
  }
  return out;
}

// Reads the same stream layout as ReferenceDecode, but returns count separate squares of 64
// row-major pixels. Coefficient width, colour conversion and dithering differ, so the two loops
// cannot simply be shared.
std::vector<std::vector<uint16_t>> ReferenceDecodeSquares(const std::vector<uint8_t>& payload,
                                                          int32_t quality, int count,
                                                          int pixelBits) {
  const uint8_t* p = payload.data();
  const uint32_t l = Le32(p);
  const std::vector<uint8_t> symbols = ReferenceExpand(p + 8, l);
  const uint32_t c = Le32(p + 8 + l);
  PlainBits ac{p + 12 + l}, dc{p + 16 + l + c};
  size_t next = 0;
  const std::array<int32_t, 64> ql = Quant(quality, true), qc = Quant(quality, false);
  // One component: its 64 bytes in zig-zag order, then dequantised and transformed.
  const auto component = [&](const std::array<int32_t, 64>& q, int32_t* co) {
    int8_t bytes[64] = {};
    bytes[0] = static_cast<int8_t>(dc.Field(8));
    int k = 1;
    while (k != 64) {
      const int s = symbols[next++];
      if (s == 0) break;
      if (s == 0xF0) {
        k += 16;
        continue;
      }
      k += s >> 4;
      const int n = s & 15;
      int32_t v = static_cast<int32_t>(ac.Field(n));
      if (n > 0 && !(v >> (n - 1) & 1)) v = v - (1 << n) + 1;
      // Coefficients are kept as signed bytes here, so 200 wraps to -56, whereas ReferenceDecode
      // uses the full value.
      bytes[k] = static_cast<int8_t>(v & 0xFF);
      ++k;
    }
    for (int j = 0; j < 64; ++j) co[kZz[j]] = bytes[j] * q[kZz[j]];
    for (int i = 0; i < 8; ++i) Idct1(co + i, 8);
    for (int i = 0; i < 8; ++i) Idct1(co + 8 * i, 1);
    for (int i = 0; i < 64; ++i) co[i] = Limit(co[i]);
  };
  const bool wide = pixelBits == 16;
  std::vector<std::vector<uint16_t>> squares;
  // The eight extra entries take the error pushed below row 7, up to index 62 + 9 = 71. They are
  // not read for output, and entries 0 to 63 are assigned anew, so squares do not influence each
  // other.
  int32_t plane[3][72] = {};  // blue, green, red
  for (int b = 0; b < count; ++b) {
    int32_t y[64], u[64], v[64];
    component(ql, y);
    component(qc, u);
    component(qc, v);
    for (int i = 0; i < 64; ++i) {
      const int32_t luma = y[i] + 128;
      plane[0][i] = (luma + 2 * u[i]) * 65536;
      // Integer divisions truncate toward zero, so the order of operations matters: for v = -3, 8
      // * v / 10 is -2.
      plane[1][i] = (luma - u[i] / 3 - 8 * v[i] / 10) * 65536;
      plane[2][i] = (luma + 16 * v[i] / 10) * 65536;
    }
    std::vector<uint16_t> out(64);
    for (int r = 0; r < 8; ++r)
      for (int step = 0; step < 8; ++step) {
        // Even rows run left to right and odd rows right to left, while out is still filled by
        // position.
        const int col = r % 2 == 0 ? step : 7 - step;
        const int n = r * 8 + col;
        int32_t w[3];
        for (int ch = 0; ch < 3; ++ch) {
          int32_t& here = plane[ch][n];
          here = here < 0 ? 0 : here > 0xFF0000 ? 0xFF0000 : here;
          w[ch] = here;
        }
        out[n] =
            static_cast<uint16_t>(wide ? (w[2] >> 19) << 11 | (w[1] >> 18) << 5 | (w[0] >> 19)
                                       : (w[2] >> 19) << 10 | (w[1] >> 19) << 5 | (w[0] >> 19));
        if (col == 7) continue;
        for (int ch = 0; ch < 3; ++ch) {
          const int32_t m = (ch == 1 && wide) ? 0xFC0000 : 0xF80000;
          const int32_t e = w[ch] - (w[ch] & m);
          // The shares are 7, 5, 3 and 1 sixteenths, each rounded down on its own. Odd rows mirror
          // them: the 7 goes left, and the 3 and 1 below change sides.
          if (r % 2 == 0) {
            plane[ch][n + 1] += (e * 7) >> 4;
            plane[ch][n + 7] += (e * 3) >> 4;
            plane[ch][n + 8] += (e * 5) >> 4;
            plane[ch][n + 9] += (e * 1) >> 4;
          } else {
            plane[ch][n - 1] += (e * 7) >> 4;
            plane[ch][n + 7] += (e * 1) >> 4;
            plane[ch][n + 8] += (e * 5) >> 4;
            plane[ch][n + 9] += (e * 3) >> 4;
          }
        }
      }
    squares.push_back(out);
  }
  return squares;
}

}  // namespace media_test
