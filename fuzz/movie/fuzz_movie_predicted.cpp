// Feeds any bytes to the predicted-frame decoder as the payload of a 64 x 48 picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/block_offsets.h"
#include "movie/predicted_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const auto offsets = movie::BlockOffsets(64);
  std::vector<uint16_t> reference(64 * 48, 0x1234), target(64 * 48);
  movie::DecodePredictedPayload(bytes, size, reference.data(), target.data(), 64, 48,
                                offsets.data());
  return 0;
}
