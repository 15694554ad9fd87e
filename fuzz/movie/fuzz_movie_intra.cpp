// Feeds any bytes to the intra-frame decoder as the payload of a 64 x 48 picture.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/intra_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::vector<uint16_t> picture(64 * 48);
  std::vector<uint8_t> symbols;
  movie::DecodeIntraPayload(bytes, size, picture.data(), 64, 48, symbols);
  return 0;
}
