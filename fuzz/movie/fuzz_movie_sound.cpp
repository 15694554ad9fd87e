// Feeds any bytes to the sound decoder: the first byte picks the coding, the channels and
// the sample size, the next two the decoded size, the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/sound_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 3) return 0;
  const movie::SoundFormat format{static_cast<uint32_t>(bytes[0] & 3),
                                  static_cast<uint32_t>(bytes[0] >> 2 & 1) + 1,
                                  bytes[0] & 8 ? 8u : 16u};
  const uint32_t decoded = static_cast<uint32_t>(bytes[1] | bytes[2] << 8);
  std::vector<uint8_t> out(decoded);
  movie::DecodeSoundPayload(format, bytes + 3, size - 3, decoded, out.data());
  return 0;
}
