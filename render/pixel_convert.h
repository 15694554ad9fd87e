#pragma once
// Conversions between 16-bit pixel words and true-colour bytes.

#include <cstdint>

#include "render/renderer.h"

// Expands width x height RGB565 pixels (rows directly after each other) into 3 bytes a pixel
// (blue, green, red) at destination, each destination row pitchBytes after the previous one.
void Pixel16ToRgb24(const Pixel16* pixels, uint8_t* destination, int width, int height,
                    int pitchBytes);
