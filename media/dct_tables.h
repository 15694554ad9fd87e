#pragma once
// Constant tables of the DCT image coding, shared by the decoder and the encoder.

#include <array>
#include <cstdint>

namespace media {

// For the k-th coded coefficient, its natural (row-major) position in the 8 x 8 block.
extern const std::array<uint8_t, 64> kZigZag;
// Base quantisation tables, natural order.
extern const std::array<uint8_t, 64> kBaseLumaQuant;
extern const std::array<uint8_t, 64> kBaseChromaQuant;
// Scale factors folded into the quantisation steps so that the inverse transform needs
// only five multiplications: nearest integer to 16384 * s(u) * s(v), natural order.
extern const std::array<int32_t, 64> kAanScale;

// The colour tables: JFIF coefficients in 16.16 fixed point for x = -128 ... 127,
// indexed by x + 128.
struct ColourTables {
  std::array<int32_t, 256> red;          // trunc(x * 1.402 * 65536)
  std::array<int32_t, 256> greenFromCb;  // trunc(x * -0.34414 * 65536)
  std::array<int32_t, 256> greenFromCr;  // trunc(x * -0.71414 * 65536)
  std::array<int32_t, 256> blue;         // trunc(x * 1.772 * 65536)
};
namespace detail {
// x * factor truncated toward zero, for x = -128 ... 127.
constexpr std::array<int32_t, 256> FixedPointRamp(double factor) {
  std::array<int32_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<int32_t>((i - 128) * factor);
  return table;
}
}  // namespace detail

// 1.402, 0.34414, 0.71414 and 1.772 (JFIF) times 65536.
inline constexpr ColourTables kColourTables = {
    detail::FixedPointRamp(91881.472), detail::FixedPointRamp(-22553.55904),
    detail::FixedPointRamp(-46801.87904), detail::FixedPointRamp(116129.792)};

}  // namespace media
