/*
 * Walks nested RIFF chunks by peeking: Next reads a header into current_ and rewinds to it, Enter
 * pushes that chunk on the stack and moves to its contents, and Leave pops it and moves past its
 * end. The top of the stack bounds the current level. Offsets are kept as unwrapped stream offsets
 * and reduced to a buffer place only when bytes are touched, so the same walk serves a linear
 * buffer and a ring.
 */
#include "movie/chunk_cursor.h"

#include <algorithm>
#include <cstring>

namespace movie {

namespace {
constexpr uint32_t RiffId = FourCc("RIFF");
constexpr uint32_t ListId = FourCc("LIST");
constexpr size_t StackStep = 8;  // the stack of entered chunks grows in steps of 8
// RIFF chunks start at even offsets, with a pad byte after odd-sized data that the size field does
// not count.
uint64_t RoundUpToEven(uint64_t offset) {
  return offset + (offset & 1);
}
}  // namespace

void ChunkCursor::Init(const uint8_t* buffer, uint32_t size, bool circular) {
  buffer_ = buffer;
  size_ = size;
  circular_ = circular;
  offset_ = 0;
  // A ring holds nothing yet, so reads fail until SetReadLimit raises the limit.
  readLimit_ = circular ? 0 : size;
  current_ = {};
  stack_.clear();
  stack_.reserve(StackStep);
  copy_.clear();
}

uint32_t ChunkCursor::position() const {
  if (size_ == 0) return 0;
  if (circular_) return static_cast<uint32_t>(offset_ % size_);
  // Capped at the last byte, so the result stays inside the buffer once everything is consumed.
  return static_cast<uint32_t>(std::min<uint64_t>(offset_, size_ - 1));
}

void ChunkCursor::CopyOut(uint64_t offset, uint8_t* destination, uint32_t n) const {
  if (!circular_) {
    std::memcpy(destination, buffer_ + offset, n);
    return;
  }
  const uint32_t start = static_cast<uint32_t>(offset % size_);
  // In a ring of 100 bytes, 20 bytes from offset 190 start at 90: 10 come from the end and 10 from
  // the start. Callers make sure that n is at most size_.
  const uint32_t first = std::min(n, size_ - start);
  std::memcpy(destination, buffer_ + start, first);
  std::memcpy(destination + first, buffer_, n - first);
}

uint32_t ChunkCursor::Word(const uint8_t* bytes) const {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int ChunkCursor::Read(void* destination, uint32_t n) {
  if (!Available(n) || (circular_ && n > size_)) return ReadFailed;
  CopyOut(offset_, static_cast<uint8_t*>(destination), n);
  offset_ += n;
  return 0;
}

void ChunkCursor::Skip(uint64_t n) {
  offset_ += n;
}

bool ChunkCursor::Next() {
  if (!stack_.empty()) {
    // A chunk at offset 100 with 5 data bytes ends at 113, so the next header is looked for at
    // 114.
    if (current_.id != 0) offset_ = current_.headerOffset + 8 + current_.size;
    offset_ = RoundUpToEven(offset_);
    if (offset_ >= stack_.back().end()) {
      current_ = {};
      return false;
    }
  }
  ChunkInfo chunk;
  chunk.headerOffset = offset_;
  uint8_t header[12];
  // A failed Read leaves offset_ alone, and with current_ cleared a later Next tries the same
  // header again, for instance after the read limit has grown.
  if (Read(header, 8) != 0) {
    current_ = {};
    return false;
  }
  chunk.id = Word(header);
  chunk.size = Word(header + 4);
  if (chunk.id == RiffId || chunk.id == ListId) {
    if (Read(header + 8, 4) != 0) {
      offset_ = chunk.headerOffset;
      current_ = {};
      return false;
    }
    chunk.list = chunk.id;
    chunk.id = Word(header + 8);
  }
  offset_ = chunk.headerOffset;
  // A chunk reaching past the one it lies in is damaged: the level ends there.
  if (chunk.id == 0 || (!stack_.empty() && chunk.end() > stack_.back().end())) {
    current_ = {};
    return false;
  }
  current_ = chunk;
  return true;
}

void ChunkCursor::Enter() {
  if (current_.id == 0 && !Next()) return;
  // Containers carry a 4-byte type after the header, which is skipped as well.
  offset_ = current_.headerOffset + (current_.list != 0 ? 12 : 8);
  if (stack_.size() == stack_.capacity()) stack_.reserve(stack_.size() + StackStep);
  stack_.push_back(current_);
  current_ = {};
}

void ChunkCursor::Leave() {
  if (stack_.empty()) return;
  const uint64_t end = RoundUpToEven(stack_.back().end());
  // Moves forward only: bytes already consumed past the end are not given back.
  if (offset_ < end) offset_ = end;
  stack_.pop_back();
  current_ = {};
}

void ChunkCursor::LeaveAll() {
  while (!stack_.empty()) Leave();
}

uint32_t ChunkCursor::Find(uint32_t id) {
  while (Next())
    if (current_.id == id) return id;
  return current_.id;
}

const uint8_t* ChunkCursor::GetData(uint32_t n) {
  if (!Available(n) || (circular_ && n > size_)) return nullptr;
  const uint8_t* data;
  const uint32_t start = position();
  // Only a range that really wraps is copied; the next such call overwrites that copy.
  if (circular_ && n > size_ - start) {
    copy_.resize(n);
    CopyOut(offset_, copy_.data(), n);
    data = copy_.data();
  } else {
    data = buffer_ + start;
  }
  offset_ += n;
  return data;
}

}  // namespace movie
