#pragma once
// Writing warp files: a "HEAD" header followed by chunks.

#include <cstdint>
#include <vector>

#include "media/dct_image.h"

namespace media {

// One chunk: the 4-byte tag, the size counting the 8-byte header, the body.
std::vector<uint8_t> MakeChunk(const char (&tag)[5], const std::vector<uint8_t>& body);

// The body of an image chunk: quality, payload length, payload.
std::vector<uint8_t> MakeImageChunkBody(int32_t quality, const std::vector<uint8_t>& payload);

// "HEAD" with the whole file's size, then the chunks in the order given.
std::vector<uint8_t> MakeWarpFile(const std::vector<std::vector<uint8_t>>& chunks);

// A warp file holding one image: an "STWP" chunk for the cube layout, "STPC" for a picture.
std::vector<uint8_t> MakeImageWarpFile(DctLayout layout, int32_t quality,
                                       const std::vector<uint8_t>& payload);

}  // namespace media
