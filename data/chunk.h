#pragma once
// Chunks of the engine's chunked formats: an 8-byte header (a 4-byte identifier, then a
// 32-bit little-endian size that counts the header itself) followed by size - 8 payload
// bytes. These functions walk a Stream chunk by chunk.

#include <cstdint>

#include "data/stream.h"

// The identifier of four ASCII bytes in file order, as read little-endian: chunkId("HEAD").
constexpr uint32_t chunkId(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
         uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
}

// Reads the header and moves back to the chunk's start. When fewer than 8 bytes came, both
// outputs are 0. The payload size is the stored size minus 8 (0 for a stored size below 8).
void peekChunk(Stream& stream, uint32_t& id, uint32_t& payloadSize);
// Reads the header and stays at the payload; false when fewer than 8 bytes came.
bool readChunkHeader(Stream& stream, uint32_t& id, uint32_t& payloadSize);
// Reads up to n payload bytes of the chunk into the buffer and moves back to the chunk's
// start; returns the payload bytes read.
uint32_t peekChunkData(Stream& stream, void* buffer, uint32_t n);
// Moves to the next chunk; false (and no move) when the peeked identifier is 0, the end of
// the data. Always moves at least the 8 header bytes, so walking damaged data ends.
bool skipChunk(Stream& stream);
