#pragma once
// The inverse transform: the Arai-Agui-Nakajima fast inverse DCT in 32-bit integer
// arithmetic, multipliers in 16.16 fixed point.

#include <cstdint>

namespace media {

// Transforms the 64 coefficients (natural order; columns, then rows, no rounding between the
// passes) into 64 samples, each limited: clamp(trunc(v / 16), -128, 127), column after
// column (the sample of row r, column c at c * 8 + r). The coefficients are left all
// 0, ready for the next block. `reach` says where coefficients may be non-zero (the bits of
// DctBlockReader); rows or columns 4 ... 7 known to be 0 are not worked on. Arithmetic
// wraps on overflow as 32-bit machine arithmetic does.
void InverseTransform(int32_t* coefficients, int32_t* samples, uint8_t reach);

// The same for two blocks whose coefficients are all in rows 0 ... 3, columns 0 ... 3.
void InverseTransformLowPair(int32_t* first, int32_t* second, int32_t* firstSamples,
                             int32_t* secondSamples);

// The same for coefficients that are all 0 but the first.
void InverseTransformDcOnly(int32_t* coefficients, int32_t* samples);

}  // namespace media
