/*
 * Loads a still image in one pass over a stream: the "HEAD" header is consumed, chunks are stepped
 * over until the wanted tag is peeked, and its payload is read into memory and decoded. The two
 * public readers differ only in the tag and layout they hand to ReadWarpImage. The stream is
 * closed before decoding starts, and also on each failure after a successful open, so callers
 * never have to close it.
 */
#include "media/warp_file.h"

#include <memory>
#include <new>

#include "data/chunk.h"

namespace media {

namespace {

int32_t ReadLe32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// Moves the open stream to the first chunk tagged `wanted`; false at the end of the data.
bool FindChunk(Stream& stream, uint32_t wanted) {
  for (;;) {
    uint32_t id, size;
    peekChunk(stream, id, size);
    if (id == 0) return false;
    if (id == wanted) return true;
    skipChunk(stream);
  }
}

bool ReadWarpImage(Stream& stream, uint32_t wanted, DctLayout layout, uint16_t* pixels,
                   int pixelBits, const MessageBoxCallback& messageBox, WarpImageReport* report) {
  if (!stream.open(ModeRead)) return false;
  uint32_t id, size;
  // The order matters: the first call consumes the "HEAD" header, FindChunk then stops in front of
  // the image chunk, and the second call consumes that chunk's header, which leaves the stream at
  // the quality field.
  if (!readChunkHeader(stream, id, size) || id != chunkId("HEAD") || !FindChunk(stream, wanted) ||
      !readChunkHeader(stream, id, size)) {
    stream.close();
    return false;
  }
  uint8_t head[8];
  if (stream.read(head, 8) != 8) {
    stream.close();
    return false;
  }
  const int32_t quality = ReadLe32(head);
  // A damaged length is cut to what the file holds instead of allocating gigabytes.
  const uint32_t declared = static_cast<uint32_t>(ReadLe32(head + 4));
  const uint32_t position = stream.tell(), total = stream.size();
  const uint32_t left = total > position ? total - position : 0;
  // With 5000 bytes declared and 1200 left in the file, length is 1200. A negative length field
  // counts as a huge unsigned value and is cut the same way.
  const uint32_t length = declared < left ? declared : left;
  std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[length + 1]);
  if (!payload) {
    stream.close();
    return false;
  }
  const uint32_t got = stream.read(payload.get(), length);
  stream.close();
  WarpImageReport decoded;
  decoded.totalBlocks = LayoutBlocks(layout);
  // The decoder is given the count really read, which may be below length, so it is not told of
  // bytes that were never filled in.
  decoded.status = DecodeDctImage(pixels, payload.get(), got, quality, layout, pixelBits,
                                  messageBox, &decoded.decodedBlocks);
  if (report) *report = decoded;
  return true;
}

}  // namespace

bool ReadCubeWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                       const MessageBoxCallback& messageBox, WarpImageReport* report) {
  return ReadWarpImage(stream, chunkId("STWP"), DctLayout::Cube, pixels, pixelBits, messageBox,
                       report);
}

bool ReadPictureWarpImage(Stream& stream, uint16_t* pixels, int pixelBits,
                          const MessageBoxCallback& messageBox, WarpImageReport* report) {
  return ReadWarpImage(stream, chunkId("STPC"), DctLayout::Picture, pixels, pixelBits, messageBox,
                       report);
}

std::string DamagedPictureMessage(const std::string& name, const WarpImageReport& report) {
  return name + " is damaged: its picture stops after " + std::to_string(report.decodedBlocks) +
         " of " + std::to_string(report.totalBlocks) + " blocks";
}

}  // namespace media
