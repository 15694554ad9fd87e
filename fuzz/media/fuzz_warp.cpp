// Fuzz target for warp files: both image loaders over the same bytes, as the warp manager
// calls them (cube first, the flat picture when that fails), in both pixel formats.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/stream.h"
#include "media/warp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint16_t> cube(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight);
  static std::vector<uint16_t> picture(static_cast<size_t>(media::kPictureWidth) *
                                       media::kPictureHeight);
  if (size > (1u << 24)) return 0;
  const int bits = size > 0 && (data[size - 1] & 1) ? 15 : 16;
  MemoryStream stream(data, static_cast<uint32_t>(size));
  const media::MessageBoxCallback ignore = [](const std::string&, const std::string&) {};
  if (!media::ReadCubeWarpImage(stream, cube.data(), bits, ignore))
    media::ReadPictureWarpImage(stream, picture.data(), bits, ignore);
  return 0;
}
