#pragma once
// Intra frames: a whole picture in 16 x 16 macroblocks of four luma and two half-resolution
// chroma 8 x 8 DCT blocks, coefficients as Huffman-coded run/size symbols with their value
// bits in a separate stream, one DC predictor for the whole frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace movie {

// Dequantisation steps of intra frames, natural order: the nearest integer to
// K.1[i] * A[i] / 16384 (JPEG's luma table with the transform's scale factors).
const std::array<int32_t, 64>& IntraQuant();

// The one-dimensional inverse transform of the warp images (AAN, 16.16 multipliers) on
// eight values `stride` apart, in place, with 32-bit wrapping arithmetic.
void InverseTransform1D(int32_t* values, int stride);

// Dequantised coefficients (natural order) to samples: columns, then rows, each row
// output shifted right by 6.
void InverseTransformBlock(int32_t* block);

// The 5-6-5 word of a luma sample (transformed, before adding 128) and the chroma pair.
uint16_t IntraPixel(int32_t luma, int32_t u, int32_t v);

// Decodes an "ifrm" payload (after the track id) into a picture of width x height (both
// multiples of 16). Damaged data stops the decode where it is found: false, with the
// macroblocks decoded so far written. `symbols` is working memory kept between frames.
bool DecodeIntraPayload(const uint8_t* payload, size_t length, uint16_t* picture, int width,
                        int height, std::vector<uint8_t>& symbols);

}  // namespace movie
