#pragma once
// The still image of a warp file (".vr"): a "HEAD" header, then chunks in any order, of
// which the first "STWP" (cube panorama) or "STPC" (flat picture) chunk holds the image:
// quality (signed 32-bit), payload length N, N bytes of DctPayload.

#include <cstdint>

#include "data/stream.h"
#include "media/dct_image.h"

namespace media {

// Opens `stream` (not yet open), finds its "STWP" chunk and decodes it into `pixels`
// (256 x 6144 Pixel16, the cube tile buffer); the stream is always left closed. False when
// the stream cannot be opened, does not start with "HEAD", has no "STWP" chunk, or its image
// chunk head is cut short. True otherwise, also when the decoder stopped at its capacity
// check (shown through `messageBox`) or at damaged data (the rest keeps its content).
bool ReadCubeWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                       const MessageBoxCallback& messageBox);

// The same for an "STPC" chunk and a 640 x 480 Pixel16 buffer.
bool ReadPictureWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                          const MessageBoxCallback& messageBox);

}  // namespace media
