#pragma once
// A real warp file for tests that enter warps: a flat 640 x 480 picture of one grey.

#include <cstdint>
#include <string>
#include <vector>

#include "media/dct_encoder.h"
#include "media/warp_writer.h"

namespace testfiles {

// The bytes of a flat-picture warp file (coded once, then reused).
inline const std::string& flatWarpFile() {
  static const std::string file = [] {
    const std::vector<uint8_t> rgb(size_t(media::kPictureWidth) * media::kPictureHeight * 3, 96);
    const std::vector<uint8_t> payload =
        media::EncodeDctImage(rgb.data(), media::DctLayout::Picture, 50, nullptr);
    const std::vector<uint8_t> warp =
        media::MakeImageWarpFile(media::DctLayout::Picture, 50, payload);
    return std::string(warp.begin(), warp.end());
  }();
  return file;
}

}  // namespace testfiles
