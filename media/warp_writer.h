#pragma once
// Writing warp files: a "HEAD" header followed by chunks.

#include <cstdint>
#include <string>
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

// A "FRAM" chunk painting the squares at `positions` with `payload` (EncodeDctBlocks) at
// `quality`; an empty chunk when there are no squares.
std::vector<uint8_t> MakeFrameChunk(const std::vector<uint32_t>& positions, int32_t quality,
                                    const std::vector<uint8_t>& payload);

// An "ANWP" chunk: the name (at most 31 bytes, NUL-padded to 32), the frame count, the frame
// chunks and, when loopFrom is 0 or more, a "JUMP" chunk to that frame. The chunk's size
// counts its frames and the "JUMP", so a walk over the file's chunks steps over them.
std::vector<uint8_t> MakeAnimationBlockChunk(const std::string& name,
                                             const std::vector<std::vector<uint8_t>>& frames,
                                             int32_t loopFrom);

}  // namespace media
