#pragma once
// The picture files the engine itself writes (.bmp and .tga through its picture writer), for
// the commands that show authors 16-bit frames: the files they get are the engine's own.

#include <cstdint>
#include <string>

namespace panotool {

// True when the path ends in .bmp or .tga, any case.
bool isEnginePicture(const std::string& path);

// Widens a 5-5-5 word to red, green, blue bytes, each channel's top bits repeated into its
// low bits (as the renderer widens 5-6-5), so that full intensity stays 255.
void Rgb555ToRgb(uint16_t pixel, uint8_t* rgb);

// Writes width x height 16-bit pixels (rows top first; bits 15 for 5-5-5, 16 for 5-6-5)
// through the engine's writer: a 16-bit file, or with depth 24 a 24-bit one. Empty on
// success, otherwise a message that names the file and what is wrong.
std::string writeEnginePicture(const std::string& path, const uint16_t* pixels, int width,
                               int height, int bits, int depth);

}  // namespace panotool
