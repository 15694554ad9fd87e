#pragma once
// Shared fixtures of the media tests: coded natural pictures and picture comparisons.

#include <cstdint>
#include <vector>

#include "media/dct_image.h"

namespace media_test {

// The natural picture of a layout's size (cached).
const std::vector<uint8_t>& LayoutPicture(media::DctLayout layout);

// The payload of LayoutPicture(layout) coded at `quality` (cached).
const std::vector<uint8_t>& CodedPicture(media::DctLayout layout, int32_t quality);

// Peak signal-to-noise ratio in dB of 16-bit pixels (5-5-5 when pixelBits is 15, else
// 5-6-5) against 8-bit RGB, each 16-bit channel widened to 8 bits.
double Psnr(const std::vector<uint8_t>& rgb, const std::vector<uint16_t>& pixels, int pixelBits);

// Decodes with DecodeDctImage into a buffer first filled with `fill`.
std::vector<uint16_t> Decode(const std::vector<uint8_t>& payload, int32_t quality,
                             media::DctLayout layout, int pixelBits,
                             media::DctStatus* status = nullptr, uint16_t fill = 0);

}  // namespace media_test
