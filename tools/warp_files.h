#pragma once
// Helpers of the warp commands: scene buffers as pictures.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imageio/image_io.h"

namespace panotool {

// 16-bit scene pixels (5-5-5 when bits is 15, else 5-6-5) widened to 8 bits a channel, each
// channel's top bits repeated into its low bits so that full intensity stays 255.
imageio::RgbImage ExpandPixels(const std::vector<uint16_t>& pixels, int width, int height,
                               int bits);

}  // namespace panotool
