#include "media/warp_writer.h"

namespace media {

namespace {

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakeChunk(const char (&tag)[5], const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk(tag, tag + 4);
  PutLe32(chunk, static_cast<uint32_t>(body.size() + 8));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::vector<uint8_t> MakeImageChunkBody(int32_t quality, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> body;
  PutLe32(body, static_cast<uint32_t>(quality));
  PutLe32(body, static_cast<uint32_t>(payload.size()));
  body.insert(body.end(), payload.begin(), payload.end());
  return body;
}

std::vector<uint8_t> MakeWarpFile(const std::vector<std::vector<uint8_t>>& chunks) {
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

}  // namespace media
