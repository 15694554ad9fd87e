// Fuzz target for animation blocks: every block a warp file lists is opened and played for
// a number of frames, as the engine would play it, into a cube tile buffer or a flat
// picture (chosen by the last byte, with the pixel format).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/stream.h"
#include "media/animation_block.h"
#include "media/dct_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint16_t> cube(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight);
  static std::vector<uint16_t> picture(static_cast<size_t>(media::kPictureWidth) *
                                       media::kPictureHeight);
  if (size > (1u << 24)) return 0;
  const uint8_t choice = size > 0 ? data[size - 1] : 0;
  const int bits = choice & 1 ? 15 : 16;
  const bool flat = choice & 2;
  std::vector<uint16_t>& image = flat ? picture : cube;
  const int pitch = flat ? media::kPictureWidth : media::kCubeWidth;
  MemoryStream stream(data, static_cast<uint32_t>(size));
  const int count = media::CountAnimationBlocks(stream, nullptr);
  if (count <= 0) return 0;
  std::vector<media::AnimBlockName> names(static_cast<size_t>(count));
  if (media::CountAnimationBlocks(stream, names.data()) != count) __builtin_trap();
  constexpr int kBlocks = 4, kCalls = 24;
  for (int b = 0; b < count && b < kBlocks; ++b) {
    media::AnimBlockName name = names[static_cast<size_t>(b)];
    name.back() = 0;
    media::AnimPlayPosition position;
    if (!media::OpenAnimationBlock(stream, name.data(), position)) continue;
    for (int call = 0; call < kCalls; ++call)
      if (!media::DecodeNextAnimationFrame(stream, position, image.data(), image.size(), pitch,
                                           bits))
        break;
  }
  return 0;
}
