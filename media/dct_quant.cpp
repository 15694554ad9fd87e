/*
 * Turns quality into a percentage, scales the base tables by it, and for decoding folds in the
 * inverse transform's scale factors.
 */
#include "media/dct_quant.h"

#include "media/dct_tables.h"

namespace media {

namespace {

// Quality 25 gives 200 percent, 75 gives 50; 100 gives 0, which leaves every step at the lower
// bound.
int32_t QualityScale(int32_t quality) {
  if (quality <= 0) return 5000;
  if (quality > 100) return 0;
  if (quality < 50) return 5000 / quality;
  return 200 - 2 * quality;
}

void ScaleTable(const std::array<uint8_t, 64>& base, int32_t scale,
                std::array<int32_t, 64>& steps) {
  for (int i = 0; i < 64; ++i) {
    const int32_t q = (base[i] * scale + 50) / 100;
    // The lower bound is 8, not 1: finer steps would not fit the coded value ranges.
    steps[i] = q < 8 ? 8 : (q > 255 ? 255 : q);
  }
}

}  // namespace

QuantSteps MakeQuantSteps(int32_t quality) {
  const int32_t scale = QualityScale(quality);
  QuantSteps steps;
  ScaleTable(kBaseLumaQuant, scale, steps.luma);
  ScaleTable(kBaseChromaQuant, scale, steps.chroma);
  return steps;
}

QuantSteps MakeScaledQuantTables(int32_t quality) {
  QuantSteps tables = MakeQuantSteps(quality);
  for (int i = 0; i < 64; ++i) {
    // Dropping 13 of 14 fraction bits leaves values doubled: step 16 at scale 16384 becomes 32.
    tables.luma[i] = (tables.luma[i] * kAanScale[i]) >> 13;
    tables.chroma[i] = (tables.chroma[i] * kAanScale[i]) >> 13;
  }
  return tables;
}

}  // namespace media
