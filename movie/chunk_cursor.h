#pragma once
// Walks the RIFF chunks of a movie inside a buffer that is either the whole movie (linear)
// or the reader's ring (circular). Positions are counted twice: the place in the buffer and
// the stream offset, the bytes consumed since the start of the movie, which never wraps.

#include <cstdint>
#include <vector>

namespace movie {

// A chunk as the cursor sees it: RIFF and LIST chunks are reported under their type.
struct ChunkInfo {
  uint32_t id = 0;            // identifier, or the type of a RIFF/LIST chunk; 0 for none
  uint32_t size = 0;          // data size after the 8-byte header
  uint32_t list = 0;          // "RIFF" or "LIST" for container chunks, else 0
  uint64_t headerOffset = 0;  // stream offset of the 8-byte header
  // Stream offset just past the data.
  uint64_t end() const { return headerOffset + 8 + size; }
};

// The four bytes of an identifier in file order, as a little-endian word.
constexpr uint32_t FourCc(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}

class ChunkCursor {
 public:
  static constexpr int ReadFailed = 2;

  // Starts at position and stream offset 0 with nothing peeked or entered. The bytes that
  // may be read end at `size` (linear) or at the limit set by SetReadLimit (circular).
  void Init(const uint8_t* buffer, uint32_t size, bool circular);
  // Stream offset up to which a circular buffer holds data that has been read in.
  void SetReadLimit(uint64_t end) { readLimit_ = end; }
  uint64_t readLimit() const { return readLimit_; }

  // Copies n bytes and advances: 0, or ReadFailed (nothing changed) when the bytes are not
  // there. A circular copy wraps to the buffer start.
  int Read(void* destination, uint32_t n);
  // Advances the stream offset by n.
  void Skip(uint64_t n);
  // Peeks the next chunk of the current level; false at the level's end, on a read failure
  // and on a chunk that claims to reach past the chunk it lies in (damaged data).
  bool Next();
  // Steps into the peeked chunk (peeking first when nothing is); nothing when none.
  void Enter();
  // Moves to the end of the innermost entered chunk and steps out of it.
  void Leave();
  // Next until a chunk with that identifier is peeked; the identifier last peeked (0 when
  // the level ended), which callers compare with the one they asked for.
  uint32_t Find(uint32_t id);
  // The next n bytes, in place or, when they wrap around the ring's end, as a copy kept
  // until ReleaseData; advances. Null, advancing nothing, when the bytes are not there.
  const uint8_t* GetData(uint32_t n);
  // Forgets the copy GetData made, if any.
  void ReleaseData() { copy_.clear(); }
  // Leaves every entered chunk.
  void LeaveAll();

  const ChunkInfo& current() const { return current_; }
  uint64_t streamOffset() const { return offset_; }
  // The place in the buffer of the next byte to read (the oldest byte still needed).
  uint32_t position() const;
  int depth() const { return static_cast<int>(stack_.size()); }

 private:
  bool Available(uint64_t n) const { return offset_ + n <= readLimit_; }
  void CopyOut(uint64_t offset, uint8_t* destination, uint32_t n) const;
  uint32_t Word(const uint8_t* bytes) const;

  const uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0;
  bool circular_ = false;
  uint64_t offset_ = 0;
  uint64_t readLimit_ = 0;
  ChunkInfo current_;
  std::vector<ChunkInfo> stack_;
  std::vector<uint8_t> copy_;
};

}  // namespace movie
