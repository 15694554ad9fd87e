#include "data/chunk.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uint32_t HeaderSize = 8;

uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The header's bytes read and the parsed header when all 8 came.
uint32_t readHeader(Stream& stream, uint32_t& id, uint32_t& payloadSize) {
  uint8_t header[HeaderSize];
  uint32_t got = stream.read(header, HeaderSize);
  if (got < HeaderSize) {
    id = 0;
    payloadSize = 0;
    return got;
  }
  id = readLe32(header);
  uint32_t stored = readLe32(header + 4);
  payloadSize = stored < HeaderSize ? 0 : stored - HeaderSize;
  return got;
}

}  // namespace

void peekChunk(Stream& stream, uint32_t& id, uint32_t& payloadSize) {
  uint32_t got = readHeader(stream, id, payloadSize);
  stream.seek(-int32_t(got), SeekCurrent);
}

bool readChunkHeader(Stream& stream, uint32_t& id, uint32_t& payloadSize) {
  return readHeader(stream, id, payloadSize) == HeaderSize;
}

uint32_t peekChunkData(Stream& stream, void* buffer, uint32_t n) {
  uint32_t id, payloadSize;
  uint32_t header = readHeader(stream, id, payloadSize);
  uint32_t got = header == HeaderSize ? stream.read(buffer, n) : 0;
  // Back by what was actually read, so a short chunk at the end leaves the stream where
  // it started.
  for (uint64_t back = uint64_t(header) + got; back > 0;) {
    uint32_t step = uint32_t(std::min<uint64_t>(back, INT32_MAX));
    stream.seek(-int32_t(step), SeekCurrent);
    back -= step;
  }
  return got;
}

bool skipChunk(Stream& stream) {
  uint32_t id, payloadSize;
  peekChunk(stream, id, payloadSize);
  if (id == 0) return false;
  uint64_t distance = uint64_t(payloadSize) + HeaderSize;
  if (distance > uint64_t(INT32_MAX))
    stream.seek(0, SeekEnd);  // the chunk claims more than any stream holds
  else
    stream.seek(int32_t(distance), SeekCurrent);
  return true;
}
