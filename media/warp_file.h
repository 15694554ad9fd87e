#pragma once
// The still image of a warp file (".vr"): a "HEAD" header, then chunks in any order, of
// which the first "STWP" (cube panorama) or "STPC" (flat picture) chunk holds the image:
// quality (signed 32-bit), payload length N, N bytes of DctPayload.

#include <cstdint>
#include <string>

#include "data/stream.h"
#include "media/dct_image.h"

namespace media {

// How much of the picture a loader decoded.
struct WarpImageReport {
  DctStatus status = DctStatus::Complete;
  int decodedBlocks = 0;  // 8 x 8 blocks written
  int totalBlocks = 0;    // the blocks of the whole picture
};

// Opens `stream` (not yet open), finds its "STWP" chunk and decodes it into `pixels`
// (256 x 6144 Pixel16, the cube tile buffer); the stream is always left closed. False when
// the stream cannot be opened, does not start with "HEAD", has no "STWP" chunk, or its image
// chunk head is cut short. True otherwise, also when the decoder stopped at its capacity
// check (shown through `messageBox`) or at damaged data (the rest keeps its content);
// `report`, when given, then says which of these happened.
bool ReadCubeWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                       const MessageBoxCallback& messageBox, WarpImageReport* report = nullptr);

// The same for an "STPC" chunk and a 640 x 480 Pixel16 buffer.
bool ReadPictureWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                          const MessageBoxCallback& messageBox, WarpImageReport* report = nullptr);

// The sentence that tells of a damaged picture (a report with the status Damaged):
// "<name> is damaged: its picture stops after N of M blocks".
std::string DamagedPictureMessage(const std::string& name, const WarpImageReport& report);

}  // namespace media
