#pragma once
// Quantisation set-up from a picture's quality: the steps the coefficients are coded in
// (shared with the encoder) and the same steps with the inverse transform's scale factors
// folded in (what the decoder multiplies by).

#include <array>
#include <cstdint>

namespace media {

struct QuantSteps {
  std::array<int32_t, 64> luma;  // natural order, each 8 ... 255
  std::array<int32_t, 64> chroma;
};

// The coding steps for a quality: 50 gives the base tables, 100 and above all 8,
// 0 and below all 255.
QuantSteps MakeQuantSteps(int32_t quality);

// The decoder's tables: step * scale >> 13 for each entry.
QuantSteps MakeScaledQuantTables(int32_t quality);

}  // namespace media
