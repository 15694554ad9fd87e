/*
 * Copies a picture of 16-bit pixels to a destination row by row, converting each pixel to 5-5-5 or
 * 32 bits or leaving it as it is. BlitPixels picks the path from the conversion code; an unknown
 * code returns false with nothing written.
 */
#include "movie/frame_blit.h"

#include <cstddef>
#include <cstring>

#include "movie/movie_types.h"

namespace movie {

namespace {

// Pixel sets the output step: column 3 is read at byte 6 and written at byte 6 for 16-bit output
// or byte 12 for 32-bit. Pitches are in bytes and used as given.
template <typename Pixel, typename Convert>
void ConvertRows(uint8_t* destination, int destinationPitch, const uint8_t* source, int sourcePitch,
                 int width, int height, Convert convert) {
  for (int y = 0; y < height; ++y) {
    Pixel* out =
        reinterpret_cast<Pixel*>(destination + static_cast<ptrdiff_t>(y) * destinationPitch);
    const uint8_t* in = source + static_cast<ptrdiff_t>(y) * sourcePitch;
    for (int x = 0; x < width; ++x) {
      uint16_t p;
      std::memcpy(&p, in + 2 * x, 2);
      const Pixel converted = convert(p);
      std::memcpy(out + x, &converted, sizeof(Pixel));
    }
  }
}

}  // namespace

bool BlitPixels(void* destination, int destinationPitch, const uint16_t* source, int sourcePitch,
                int width, int height, int conversion) {
  auto* out = static_cast<uint8_t*>(destination);
  const auto* in = reinterpret_cast<const uint8_t*>(source);
  switch (conversion) {
    case ConvertTo555:
      ConvertRows<uint16_t>(out, destinationPitch, in, sourcePitch, width, height, To555);
      return true;
    case ConvertNone: {
      // Odd pitches are rounded down to whole pixels here, 1281 to 1280. Only width * 2 bytes a
      // row are copied, so destination padding keeps its content.
      const int outPitch = destinationPitch & ~1, inPitch = sourcePitch & ~1;
      for (int y = 0; y < height; ++y)
        std::memcpy(out + static_cast<ptrdiff_t>(y) * outPitch,
                    in + static_cast<ptrdiff_t>(y) * inPitch, static_cast<size_t>(width) * 2);
      return true;
    }
    case ConvertTo32:
      ConvertRows<uint32_t>(out, destinationPitch, in, sourcePitch, width, height, To32);
      return true;
    default:
      return false;
  }
}

}  // namespace movie
