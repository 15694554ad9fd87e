#pragma once
// Builds WAV files chunk by chunk for the loader tests, odd-sized chunks padded.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wave_test {

struct Chunk {
  std::string id;  // four characters
  std::vector<uint8_t> body;
};

inline void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, uint16_t(v));
  put16(out, uint16_t(v >> 16));
}

// A "fmt " chunk; `extra` adds the extra-size field and that many bytes.
inline Chunk fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                 std::optional<std::vector<uint8_t>> extra = std::nullopt) {
  Chunk c{"fmt ", {}};
  const uint16_t align = uint16_t(channels * bits / 8);
  put16(c.body, tag);
  put16(c.body, channels);
  put32(c.body, rate);
  put32(c.body, rate * align);
  put16(c.body, align);
  put16(c.body, bits);
  if (extra) {
    put16(c.body, uint16_t(extra->size()));
    c.body.insert(c.body.end(), extra->begin(), extra->end());
  }
  return c;
}

// The extra bytes of an extensible "fmt " chunk: valid bits, channel mask (front left and
// right) and the sub-format of that tag; a foreign sub-format when not standardTail.
inline std::vector<uint8_t> extensible(uint16_t subFormatTag, uint16_t validBits,
                                       bool standardTail = true) {
  std::vector<uint8_t> extra;
  put16(extra, validBits);
  put32(extra, 3);
  put16(extra, subFormatTag);
  const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  extra.insert(extra.end(), tail, tail + 14);
  if (!standardTail) extra.back() = 0x72;
  return extra;
}

inline Chunk data(std::vector<uint8_t> samples) {
  return {"data", std::move(samples)};
}

// The RIFF form holding the chunks; `riffSize` replaces the size field when given.
inline std::vector<uint8_t> riff(const std::vector<Chunk>& chunks,
                                 std::optional<uint32_t> riffSize = std::nullopt) {
  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    put32(body, uint32_t(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.body.size() & 1) body.push_back(0);
  }
  std::vector<uint8_t> file{'R', 'I', 'F', 'F'};
  put32(file, riffSize.value_or(uint32_t(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// `frames` stereo frames of one 16-bit value, as little-endian bytes.
inline std::vector<uint8_t> constantStereo16(uint32_t frames, int16_t value) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < 2 * frames; ++i) put16(out, uint16_t(value));
  return out;
}

}  // namespace wave_test
