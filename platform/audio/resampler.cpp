#include "platform/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {
namespace {

constexpr double Pi = 3.14159265358979323846;
// Taps on each side of the output at a rate raised (more when a rate is lowered).
constexpr uint32_t HalfTaps = 16;
// Passband edge as a share of the lower of the two Nyquist frequencies.
constexpr double Cutoff = 0.9;
// Kaiser window shape: about 80 dB of stopband attenuation.
constexpr double KaiserBeta = 8.0;
// Taps are handled in groups of two vectors of four.
constexpr uint32_t Lanes = 8;

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

// The low-pass impulse response at t input samples from the output, windowed to
// |t| < halfWidth; `band` is the cutoff in cycles per input sample.
double impulse(double t, double band, double halfWidth) {
  const double u = t / halfWidth;
  if (std::abs(u) >= 1) return 0;
  const double x = 2 * band * t;
  const double sinc = x == 0 ? 1 : std::sin(Pi * x) / (Pi * x);
  return 2 * band * sinc * besselI0(KaiserBeta * std::sqrt(1 - u * u)) / besselI0(KaiserBeta);
}

}  // namespace

std::shared_ptr<const ResamplingKernel> makeResamplingKernel(uint32_t inputRate,
                                                             uint32_t outputRate) {
  auto kernel = std::make_shared<ResamplingKernel>();
  const double scale = std::min(1.0, double(outputRate) / inputRate);
  const double band = 0.5 * Cutoff * scale;
  const auto halfWidth = uint32_t(std::ceil(HalfTaps / scale));
  // Whole groups of Lanes taps; the ones past the window weigh 0.
  kernel->taps = (2 * halfWidth + Lanes - 1) / Lanes * Lanes;
  kernel->firstTap = -int32_t(halfWidth - 1);
  kernel->step = (uint64_t(inputRate) << 32) / outputRate;
  kernel->exactPhases = (kernel->step & 0xFFFFFF) == 0;

  const uint32_t taps = kernel->taps, phases = ResamplingKernel::Phases;
  kernel->base.resize(size_t(phases + 1) * taps);
  for (uint32_t row = 0; row <= phases; ++row) {
    float* coeffs = &kernel->base[size_t(row) * taps];
    double sum = 0;
    for (uint32_t j = 0; j < taps; ++j) {
      const double t = double(row) / phases + (halfWidth - 1) - j;
      coeffs[j] = float(impulse(t, band, halfWidth));
      sum += coeffs[j];
    }
    // Each phase passes a constant unchanged (no ripple at the phase rate).
    for (uint32_t j = 0; j < taps; ++j) coeffs[j] = float(coeffs[j] / sum);
  }
  kernel->slope.resize(size_t(phases) * taps);
  for (size_t k = 0; k < kernel->slope.size(); ++k)
    kernel->slope[k] = kernel->base[k + taps] - kernel->base[k];
  return kernel;
}

uint32_t inputSpan(const ResamplingKernel& kernel, uint32_t frames) {
  return uint32_t(((uint64_t(frames) * kernel.step) >> 32) + kernel.taps + 2);
}

// Four floats in a vector register (a GCC and Clang extension, on every target).
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The dot product of x and a over n values (a multiple of Lanes).
inline float dotProduct(const float* x, const float* a, size_t n) {
  Float4 sum0 = {}, sum1 = {};
  for (size_t j = 0; j < n; j += Lanes) {
    sum0 += load4(x + j) * load4(a + j);
    sum1 += load4(x + j + 4) * load4(a + j + 4);
  }
  const Float4 sum = sum0 + sum1;
  return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// Two dot products of x with a and with b over n values (a multiple of Lanes).
inline void dotProducts(const float* x, const float* a, const float* b, size_t n, float& withA,
                        float& withB) {
  Float4 sumA0 = {}, sumA1 = {}, sumB0 = {}, sumB1 = {};
  for (size_t j = 0; j < n; j += Lanes) {
    const Float4 x0 = load4(x + j), x1 = load4(x + j + 4);
    sumA0 += x0 * load4(a + j);
    sumA1 += x1 * load4(a + j + 4);
    sumB0 += x0 * load4(b + j);
    sumB1 += x1 * load4(b + j + 4);
  }
  const Float4 sumA = sumA0 + sumA1, sumB = sumB0 + sumB1;
  withA = (sumA[0] + sumA[1]) + (sumA[2] + sumA[3]);
  withB = (sumB[0] + sumB[1]) + (sumB[2] + sumB[3]);
}

void resample(const ResamplingKernel& kernel, const float* const* input, int channelCount,
              uint32_t fraction, uint32_t frames, float* out) {
  const size_t taps = kernel.taps;
  uint64_t position = fraction;  // relative to the first output's first tap
  for (uint32_t o = 0; o < frames; ++o, position += kernel.step) {
    const size_t at = size_t(position >> 32);
    const size_t phase = size_t(position >> 24) & (ResamplingKernel::Phases - 1);
    const float between = float(uint32_t(position) & 0xFFFFFF) * (1.0f / 16777216.0f);
    const float* base = &kernel.base[phase * taps];
    const float* slope = &kernel.slope[phase * taps];
    for (int c = 0; c < channelCount; ++c) {
      if (kernel.exactPhases) {
        out[size_t(o) * channelCount + c] = dotProduct(input[c] + at, base, taps);
        continue;
      }
      float onBase, onSlope;
      dotProducts(input[c] + at, base, slope, taps, onBase, onSlope);
      out[size_t(o) * channelCount + c] = onBase + between * onSlope;
    }
  }
}

}  // namespace platform::audio
