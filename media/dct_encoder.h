#pragma once
// The encoder: a whole RGB picture into a DctPayload that DecodeDctImage turns back.

#include <cstdint>
#include <functional>
#include <vector>

#include "media/dct_image.h"

namespace media {

// Called after each strip of 8 rows with the strips done and the total.
using EncodeProgress = std::function<void(int done, int total)>;

// Codes `rgb` (LayoutWidth x LayoutHeight pixels of 3 bytes R, G, B, row after row) at
// `quality` (the value stored in the image chunk). Coefficients that would pass the
// format's ranges (DC: a signed byte; AC: 15 bits) are clamped.
std::vector<uint8_t> EncodeDctImage(const uint8_t* rgb, DctLayout layout, int32_t quality,
                                    const EncodeProgress& progress);

}  // namespace media
