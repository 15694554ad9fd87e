/*
 * Builds warp files in memory from the inside out: an image body is wrapped in a tagged chunk,
 * frame chunks are nested in an animation chunk, and finished chunks are joined behind the "HEAD"
 * header. Each step returns a new byte vector, so a size is taken from bytes that already exist
 * and never has to be patched later. Numbers are stored little-endian, four bytes each.
 */
#include "media/warp_writer.h"

#include <algorithm>

namespace media {

namespace {

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeChunk(const char (&tag)[5], const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk(tag, tag + 4);
  // A 12-byte body gives a size field of 20, because the 8 bytes of tag and size are counted too.
  PutLe32(chunk, static_cast<uint32_t>(body.size() + 8));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::vector<uint8_t> MakeImageChunkBody(int32_t quality, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> body;
  // The cast keeps the bit pattern, so a quality of -1 is stored as four 0xFF bytes and reads back
  // as -1.
  PutLe32(body, static_cast<uint32_t>(quality));
  PutLe32(body, static_cast<uint32_t>(payload.size()));
  body.insert(body.end(), payload.begin(), payload.end());
  return body;
}

std::vector<uint8_t> MakeWarpFile(const std::vector<std::vector<uint8_t>>& chunks) {
  // Starts at 8 for the "HEAD" tag and the size field itself; a single 20-byte chunk makes the
  // total 28.
  size_t total = 8;
  for (const auto& chunk : chunks) total += chunk.size();
  std::vector<uint8_t> file = {'H', 'E', 'A', 'D'};
  PutLe32(file, static_cast<uint32_t>(total));
  for (const auto& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

std::vector<uint8_t> MakeImageWarpFile(DctLayout layout, int32_t quality,
                                       const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> body = MakeImageChunkBody(quality, payload);
  return MakeWarpFile(
      {layout == DctLayout::Cube ? MakeChunk("STWP", body) : MakeChunk("STPC", body)});
}

std::vector<uint8_t> MakeFrameChunk(const std::vector<uint32_t>& positions, int32_t quality,
                                    const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> body;
  // Without squares even the quality and payload are left out, and the result is a bare 8-byte
  // header. With two positions the image body starts 12 bytes into the chunk's body.
  if (!positions.empty()) {
    PutLe32(body, static_cast<uint32_t>(positions.size()));
    for (uint32_t position : positions) PutLe32(body, position);
    const std::vector<uint8_t> image = MakeImageChunkBody(quality, payload);
    body.insert(body.end(), image.begin(), image.end());
  }
  return MakeChunk("FRAM", body);
}

std::vector<uint8_t> MakeAnimationBlockChunk(const std::string& name,
                                             const std::vector<std::vector<uint8_t>>& frames,
                                             int32_t loopFrom) {
  std::vector<uint8_t> body(32, 0);
  // Copying at most 31 bytes keeps the last of the 32 zeros as the terminator, however long the
  // name is.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), body.begin());
  PutLe32(body, static_cast<uint32_t>(frames.size()));
  for (const auto& frame : frames) body.insert(body.end(), frame.begin(), frame.end());
  // A negative loopFrom means no jump. Otherwise a 12-byte "JUMP" chunk follows the last frame.
  if (loopFrom >= 0) {
    std::vector<uint8_t> target;
    PutLe32(target, static_cast<uint32_t>(loopFrom));
    const std::vector<uint8_t> jump = MakeChunk("JUMP", target);
    body.insert(body.end(), jump.begin(), jump.end());
  }
  return MakeChunk("ANWP", body);
}

}  // namespace media
