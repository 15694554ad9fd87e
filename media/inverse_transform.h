#pragma once
// The inverse transform: the Arai-Agui-Nakajima fast inverse DCT in 32-bit integer
// arithmetic, multipliers in 16.16 fixed point.

#include <cstdint>

namespace media {

// Transforms the 64 coefficients in place (columns, then rows, no rounding between the
// passes) and limits every value: block[i] becomes clamp(trunc(v / 16), -128, 127).
// Arithmetic wraps on overflow as 32-bit machine arithmetic does.
void InverseTransform(int32_t* block);

// The same for a block whose coefficients are all 0 but the first.
void InverseTransformDcOnly(int32_t* block);

}  // namespace media
