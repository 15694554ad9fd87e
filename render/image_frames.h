#pragma once
// Picture frames: storing frames of an Image from memory or from a TGA stream, converting
// true-colour pixels to Pixel16 once, at store time, with error-diffusion dithering and a
// separate 8-bit alpha plane. The Image record belongs to its owner; these functions fill and
// free its frames only.

#include <cstdint>
#include <string>

#include "render/renderer.h"

class Stream;

namespace frames {

// The two Pixel16 layouts a true-colour picture can be converted to.
enum class Pixel16Layout { Rgb555, Rgb565 };

// The layout for a Viewport's bits: RGB555 for 15, RGB565 otherwise.
Pixel16Layout LayoutForBits(int viewportBits);

// Stores frame frameIndex of image from memory: bits 16 takes width x height Pixel16 words
// unchanged; 24 and 32 take 4 bytes a pixel (blue, green, red, x / alpha) dithered to the
// layout of viewportBits, 32 also keeps the alpha plane. The frame array grows to hold the
// index; the first frame stored fixes the image's size and centres its anchor. False for a
// null image or pixels, a negative index, a zero size, a size other than the image's or a bit
// depth other than 16, 24, 32, or when memory runs out; the entry is then left empty.
bool SetImageFrame(Image* image, int frameIndex, const void* pixels, int width, int height,
                   int bits, int viewportBits);

// Stores frame frameIndex from a TGA read through stream (borrowed; opened and closed here),
// any of the kinds DecodeTga reads: 16-bit true colour keeps its words unchanged, everything
// else is expanded to true colour and dithered, with an alpha plane when the picture has one
// (32-bit pixels or map entries, grey with alpha). False, the entry left empty, as for
// SetImageFrame and also when the stream cannot be opened or the file cannot be decoded. On
// failure, when failure is given, it is set to what is wrong with the file, in words that
// follow its name ("holds fewer pixels than its header promises").
bool LoadImageFrame(Image* image, int frameIndex, Stream* stream, int viewportBits,
                    std::string* failure = nullptr);

// What LoadImageFrame finds wrong with the TGA file of stream (borrowed; opened and closed
// here) whatever the Image it would go into, in the same words; empty when the file decodes.
std::string TgaFault(Stream* stream);

// Frees one frame's pixels and alpha; the slot stays. Nothing for a null image or an index
// outside the frame array.
void FreeImageFrame(Image* image, int frameIndex);

// Frees every frame and the frame array; the record, its size and frameCount stay.
void FreeImage(Image* image);

// Converts width x height pixels of 4 bytes (blue, green, red, ignored), rows directly after
// each other, to Pixel16 by serpentine error diffusion in 16.16 fixed point; destination rows
// are pitchPixels apart. False, with nothing written, when the work array cannot be allocated.
bool DitherToPixel16(const uint8_t* source, Pixel16* destination, int width, int height,
                     int pitchPixels, Pixel16Layout layout);

}  // namespace frames
