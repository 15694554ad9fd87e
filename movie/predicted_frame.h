#pragma once
// Predicted frames: the picture in 8 x 8 blocks, each copied from the previous picture at
// a displacement of the block offset table, corrected, filled, kept, or split in halves
// down to pixel pairs, as a prefix code says.

#include <cstddef>
#include <cstdint>

namespace movie {

// The payload's fixed part: three fields the decoder does not use and the two lengths.
constexpr size_t PredictedHeaderBytes = 20;

// Decodes a "pfrm" payload (after the track id) or an assembled "cfrm" payload into
// `target` with `reference` as the previous picture (both width x height, multiples of 8).
// A motion source outside the reference or streams that end early stop the decode: false,
// with the blocks decoded so far written.
bool DecodePredictedPayload(const uint8_t* payload, size_t length, const uint16_t* reference,
                            uint16_t* target, int width, int height, const int32_t* offsets);

}  // namespace movie
