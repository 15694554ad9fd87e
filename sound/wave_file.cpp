#include "sound/wave_file.h"

#include <cstring>

namespace sound {
namespace {

constexpr size_t ChunkHeaderBytes = 8;
constexpr uint32_t FormatBytes = 16;  // tag, channels, rate, byte rate, block align, bits

uint16_t read16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
}

struct Chunk {
  const uint8_t* body = nullptr;
  uint32_t size = 0;
};

// The first sub-chunk with that identifier within [begin, end), whose body lies wholly
// inside. Bodies of odd size are followed by a pad byte. Searching stops at a header that
// does not fit or a body that runs past the end.
std::optional<Chunk> findChunk(const uint8_t* begin, const uint8_t* end, const char* id) {
  const uint8_t* at = begin;
  while (size_t(end - at) >= ChunkHeaderBytes) {
    const uint32_t size = read32(at + 4);
    const uint8_t* body = at + ChunkHeaderBytes;
    if (size > size_t(end - body)) return std::nullopt;
    if (std::memcmp(at, id, 4) == 0) return Chunk{body, size};
    const size_t padded = size_t(size) + (size & 1);
    if (padded >= size_t(end - body)) return std::nullopt;
    at = body + padded;
  }
  return std::nullopt;
}

}  // namespace

std::optional<WaveSound> parseWave(const uint8_t* bytes, size_t size) {
  if (!bytes || size < ChunkHeaderBytes + 4) return std::nullopt;
  if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return std::nullopt;
  // The form ends where its size says, or at the end of the file when it claims more
  // (writers that never went back to fix the size); what lies beyond it is ignored.
  const uint8_t* formEnd = bytes + size;
  if (read32(bytes + 4) < size - ChunkHeaderBytes)
    formEnd = bytes + ChunkHeaderBytes + read32(bytes + 4);
  const uint8_t* first = bytes + 12;
  if (formEnd < first) return std::nullopt;

  const auto format = findChunk(first, formEnd, "fmt ");
  if (!format || format->size < FormatBytes) return std::nullopt;
  // Extra format bytes (present for tags other than PCM) describe codecs; the samples are
  // played as PCM whatever the tag, so they are not needed.
  const auto data = findChunk(first, formEnd, "data");
  if (!data) return std::nullopt;

  WaveSound sound;
  sound.formatTag = read16(format->body);
  sound.format.channels = read16(format->body + 2);
  sound.format.rate = read32(format->body + 4);
  sound.format.bits = read16(format->body + 14);
  sound.samples = data->body;
  sound.sampleBytes = data->size;
  return sound;
}

}  // namespace sound
