#pragma once
// The software light overlay of START_LIGHT: a 640 x 480 picture of light values laid over
// every finished frame. A light value holds a level 0..31 in bits 16..20 (0 leaves the
// pixel, 31 replaces it) and a 5-6-5 colour in its low 16 bits.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Stream;

namespace light {

constexpr int Width = 640, Height = 480;
constexpr int Levels = 32;

// T[level][light component][frame component] for 5-bit components: the blend as the top 5
// bits of a byte, ((((248 - 8k) c + 8k r) x 8) / 248) AND 0xF8.
using BlendTable = std::array<std::array<std::array<uint8_t, 32>, 32>, Levels>;
BlendTable makeBlendTable();

// One light value from a picture's blue, green, red and alpha bytes.
uint32_t lightValue(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha);

// Reads a light picture: an uncompressed 32-bit TGA whose 18-byte header is skipped, then
// 480 rows of 640 BGRA pixels, the first row the top of the screen. A short file gives
// light where pixels were read and level 0 elsewhere. `picture` is open for reading.
void loadLightImage(Stream& picture, std::vector<uint32_t>& image);

// Lights one 5-6-5 pixel with a light value.
uint16_t lightPixel(const BlendTable& table, uint16_t pixel, uint32_t value);

// Lights a 640 x 480 frame of 5-6-5 pixels (rows `pitch` bytes apart) with the image.
void applyLight(const BlendTable& table, const std::vector<uint32_t>& image, uint8_t* pixels,
                int pitch);

}  // namespace light
