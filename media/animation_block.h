#pragma once
// Animation blocks of a warp file: "ANWP" chunks, each a 32-byte name, a frame count F and
// a chunk sequence of F "FRAM" frames followed by a "JUMP" chunk that gives the frame at
// which playback goes on after the last one (no "JUMP": the block plays once). A frame
// repaints 8 x 8 squares of the warp's still image in place:
//   "FRAM" body: square count B, B positions (index of each square's top-left pixel in the
//   scene buffer), quality, payload length N, N bytes of DctPayload (see dct_blocks.h);
//   an empty body is a frame that changes nothing.
// Every operation opens the stream it is given (not open) and leaves it closed. A block that
// opens is read into memory whole (the chunks its play can reach), so that playing its
// frames touches the file no more.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/stream.h"
#include "media/dct_blocks.h"

namespace media {

constexpr int kAnimBlockNameLength = 32;
// A block's name as stored: NUL-terminated when shorter than 32 bytes.
using AnimBlockName = std::array<char, kAnimBlockNameLength>;

// The file's bytes from `start` on, as far as a block's play can reach: its frames and the
// header and target of the chunk after the last one.
struct AnimBlockBytes {
  uint32_t start = 0;
  uint32_t length = 0;
  // The `length` bytes, then kDctPayloadPadding bytes of 0, so that the frames' payloads
  // decode where they are.
  std::vector<uint8_t> bytes;
};

// Where a block's playback stands.
struct AnimPlayPosition {
  AnimPlayPosition() = default;
  // A position given field by field, holding no chunks.
  AnimPlayPosition(int32_t frames, int32_t index, int32_t first, int32_t next)
      : frameCount(frames), frameIndex(index), firstFramePosition(first), framePosition(next) {}

  int32_t frameCount = 0;          // F, from the "ANWP" chunk
  int32_t frameIndex = 0;          // the next frame to show, from 0
  int32_t firstFramePosition = 0;  // stream offset of the first chunk after the frame count
  int32_t framePosition = 0;       // stream offset of the chunk to read next
  // The block's chunks while it plays; empty when it is not open, or when it was too large
  // to hold (its frames are then read from the stream).
  AnimBlockBytes blockBytes;
  // What decoding one frame leaves for the next: the square positions' room, the Huffman
  // tables and the quantisation steps.
  std::vector<uint32_t> squarePositions;
  DctBlocksDecoder frameDecoder;
};

// The number of "ANWP" chunks of the file; with `names`, the k-th block's name goes to
// names[k] (room for the count is the caller's). 0 when the stream does not open or does
// not start with "HEAD".
int CountAnimationBlocks(Stream& stream, AnimBlockName* names);

// Finds the first block named `name` (compared byte for byte, case matters, at most 32
// bytes), sets `position` to its first frame and reads the block's chunks into it. False,
// `position` unchanged, when the stream does not open, does not start with "HEAD" or has no
// such block.
bool OpenAnimationBlock(Stream& stream, const char* name, AnimPlayPosition& position);

// Lets go of the block's chunks (and the room its frames were decoded in) when it stops
// playing; its position stays.
void CloseAnimationBlock(AnimPlayPosition& position);

// Shows the block's next frame: decodes it into `image` (imagePixels Pixel16, rows of
// `pitch` pixels: 256 for the cube tile buffer, 640 for a flat picture; 5-6-5 when
// pixelBits is 16, 5-5-5 otherwise) and moves `position` on, following the "JUMP" after the
// last frame. A chunk other than "FRAM" among the frames costs one call and shows nothing.
// False when the block has ended: its last frame was shown and no "JUMP" to one of its frames
// follows, or its chunks ran out at the end of the file; also when its chunks are not held
// (see AnimPlayPosition) and the stream does not open. `position` belongs to `stream`.
bool DecodeNextAnimationFrame(Stream& stream, AnimPlayPosition& position, uint16_t* image,
                              size_t imagePixels, int pitch, int pixelBits);

}  // namespace media
