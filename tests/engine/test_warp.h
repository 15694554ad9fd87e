#pragma once
// Real warp files for tests that enter warps: any picture coded as the tools code it, and a
// flat 640 x 480 picture of one grey.

#include <cstdint>
#include <string>
#include <vector>

#include "media/dct_encoder.h"
#include "media/warp_writer.h"

namespace testfiles {

// The bytes of a warp file holding `rgb` (8-bit triples, the layout's size) at `quality`.
inline std::string warpFileOf(const std::vector<uint8_t>& rgb, media::DctLayout layout,
                              int quality) {
  const std::vector<uint8_t> payload = media::EncodeDctImage(rgb.data(), layout, quality, nullptr);
  const std::vector<uint8_t> warp = media::MakeImageWarpFile(layout, quality, payload);
  return std::string(warp.begin(), warp.end());
}

// The bytes of a flat-picture warp file (coded once, then reused).
inline const std::string& flatWarpFile() {
  static const std::string file =
      warpFileOf(std::vector<uint8_t>(size_t(media::kPictureWidth) * media::kPictureHeight * 3, 96),
                 media::DctLayout::Picture, 50);
  return file;
}

}  // namespace testfiles
