#pragma once
// What the movie commands of panotool share: pictures of decoded frames, their PSNR against
// source pictures, and WAV and whole-file writing.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imageio/image_io.h"

namespace movietool {

// The width x height top-left part of a 5-6-5 picture whose rows are `pitch` pixels long,
// as 8-bit RGB (the renderer's widening).
imageio::RgbImage PictureOf(const uint16_t* words, int width, int height, int pitch);
// PSNR in dB of a decoded picture against the source (both RGB of the same size).
double Psnr(const imageio::RgbImage& decoded, const imageio::RgbImage& source);
// Writes a PCM WAV file; false when it cannot be written.
bool WriteWave(const std::string& path, uint32_t rate, uint16_t bits, uint16_t channels,
               const std::vector<uint8_t>& samples);

}  // namespace movietool
