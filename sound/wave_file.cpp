#include "sound/wave_file.h"

#include <cstring>

namespace sound {
namespace {

constexpr size_t ChunkHeaderBytes = 8;
constexpr uint32_t FormatBytes = 16;  // tag, channels, rate, byte rate, block align, bits
// An extensible header adds the extra size, valid bits, channel mask and a 16-byte sub-format
// whose first two bytes are a format tag and whose other fourteen are always these.
constexpr uint32_t ExtensibleFormatBytes = 40;
constexpr size_t SubFormatOffset = 24;
constexpr uint8_t SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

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

SampleCoding codingOfTag(uint16_t tag) {
  if (tag == PcmTag) return SampleCoding::Integer;
  return tag == FloatTag ? SampleCoding::Float : SampleCoding::Other;
}

SampleCoding codingOf(const Chunk& format) {
  const uint16_t tag = read16(format.body);
  if (tag != ExtensibleTag) return codingOfTag(tag);
  if (format.size < ExtensibleFormatBytes) return SampleCoding::Other;
  const uint8_t* subFormat = format.body + SubFormatOffset;
  if (std::memcmp(subFormat + 2, SubFormatTail, sizeof SubFormatTail) != 0)
    return SampleCoding::Other;
  return codingOfTag(read16(subFormat));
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
  // Of the extra format bytes only an extensible header's sub-format is used; the others
  // describe codecs, whose samples are played as PCM whatever the tag.
  const auto data = findChunk(first, formEnd, "data");
  if (!data) return std::nullopt;

  WaveSound sound;
  sound.formatTag = read16(format->body);
  sound.coding = codingOf(*format);
  sound.format.channels = read16(format->body + 2);
  sound.format.rate = read32(format->body + 4);
  sound.format.bits = read16(format->body + 14);
  sound.samples = data->body;
  sound.sampleBytes = data->size;
  return sound;
}

}  // namespace sound
