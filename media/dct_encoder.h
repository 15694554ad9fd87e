#pragma once
// The encoder: a whole RGB picture into a DctPayload that DecodeDctImage turns back.

#include <array>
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

// An 8 x 8 square of pixels, 3 bytes R, G, B each, row after row.
using RgbSquare = std::array<uint8_t, 8 * 8 * 3>;

// Codes squares for an animation frame (see dct_blocks.h: its colour model, and coded values
// kept in a signed byte, to which they are clamped), in the order given, at `quality`.
std::vector<uint8_t> EncodeDctBlocks(const std::vector<RgbSquare>& squares, int32_t quality);

}  // namespace media
