#pragma once
// The inverse transform: the Arai-Agui-Nakajima fast inverse DCT in 32-bit integer
// arithmetic, multipliers in 16.16 fixed point.

#include "media/colour_planes.h"
#include "media/dct_payload.h"

namespace media {

// Transforms `count` pixel blocks, each three component blocks (luma, first chroma, second
// chroma) in a row in `blocks`, and stores their samples into the planes' diagonals, the
// first block at column x, the others to its right. Each component's 64 coefficients
// (natural order) go through the columns, then the rows, with no rounding between the
// passes; every value v becomes clamp(trunc(v / 16), -128, 127). The coefficients are left
// all 0, ready for the next blocks. Arithmetic wraps on overflow as 32-bit machine
// arithmetic does.
void TransformPixelBlocks(ComponentBlock* blocks, int count, ColourPlanes& planes, int x);

// The samples of a SquareBatch: lane i of component[k][n] is component k of square i at
// row-major position n, limited to -128 ... 127.
template <int kSquares>
struct BatchSamples {
  alignas(64) int32_t component[3][64][kSquares];
};

// Transforms the squares of `batch`, all lanes at once, into `samples` as
// TransformPixelBlocks transforms each component. Only the rows and columns that
// batch.reach allows to hold coefficients are read; they are left all 0, and reach 0.
void TransformSquareBatch(SquareBatch<8>& batch, BatchSamples<8>& samples);
void TransformSquareBatch(SquareBatch<16>& batch, BatchSamples<16>& samples);

}  // namespace media
