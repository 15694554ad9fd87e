#pragma once
// Stream: a positioned byte source over a file or a block of memory. Whoever receives
// a stream owns it and destroys it through the virtual destructor.

#include <cstdint>

constexpr unsigned ModeRead = 1, ModeWrite = 2, ModeCreate = 4;
// Seek origins: note the order, not the C library's.
constexpr int SeekBegin = 0, SeekEnd = 1, SeekCurrent = 2;

class Stream {
 public:
  virtual ~Stream() = default;
  // Makes the stream usable; false when the file cannot be opened.
  virtual bool open(unsigned mode) = 0;
  // Releases the underlying resource; the object stays alive.
  virtual void close() = 0;
  // Total length in bytes.
  virtual uint32_t size() = 0;
  virtual uint32_t tell() = 0;
  virtual void setPosition(uint32_t offset) = 0;
  // Bytes actually read / written.
  virtual uint32_t read(void* buffer, uint32_t count) = 0;
  virtual uint32_t write(const void* buffer, uint32_t count) = 0;
  // Moves relative to an origin; returns the new position.
  virtual uint32_t seek(int32_t offset, int origin) = 0;
};
