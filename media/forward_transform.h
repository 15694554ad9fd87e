#pragma once
// The forward transform of the encoder: the 8 x 8 DCT-II with JPEG's scaling
// (F(0,0) = 8 x the mean), whose coded values the inverse transform turns back.

namespace media {

// Transforms 64 samples (row-major, centred on 0) into 64 coefficients in natural order.
void ForwardTransform(const float* samples, float* coefficients);

}  // namespace media
