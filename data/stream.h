#pragma once
// Stream: a positioned byte source over a file or a block of memory. Whoever receives
// a stream owns it and destroys it through the virtual destructor.

#include <cstdint>
#include <memory>
#include <string>

#include "data/file_layer.h"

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

// A stream over a file of the system. The file is not touched until open; reads and
// writes on a stream that is not open fail and return 0.
class FileStream : public Stream {
 public:
  explicit FileStream(std::string fileName) : name(std::move(fileName)) {}
  ~FileStream() override { close(); }
  // Opens `name` with fileOpen(name, mode); true when the file is open.
  bool open(unsigned mode) override;
  void close() override;
  uint32_t size() override { return fileSize(handle); }
  uint32_t tell() override { return fileSeek(handle, 0, SeekCurrent); }
  void setPosition(uint32_t offset) override { fileSeek(handle, int32_t(offset), SeekBegin); }
  uint32_t read(void* buffer, uint32_t count) override { return fileRead(handle, buffer, count); }
  uint32_t write(const void* buffer, uint32_t count) override {
    return fileWrite(handle, buffer, count);
  }
  // Origin SeekEnd passes the offset on unchanged: a positive offset moves past the end.
  uint32_t seek(int32_t offset, int origin) override { return fileSeek(handle, offset, origin); }

  int isOpen = 0;
  FileHandle handle = InvalidFileHandle;
  std::string name;
};

// A read-only stream over its own copy of a block of memory. open only rewinds; close
// does nothing.
class MemoryStream : public Stream {
 public:
  MemoryStream(const void* bytes, uint32_t byteCount);
  bool open(unsigned mode) override;
  void close() override {}
  uint32_t size() override { return length; }
  uint32_t tell() override { return position; }
  // Moves only to a position inside the data (offset < length).
  void setPosition(uint32_t offset) override;
  uint32_t read(void* buffer, uint32_t count) override;
  // Writes nothing: returns 0.
  uint32_t write(const void* buffer, uint32_t count) override;
  // SeekBegin: the offset; SeekEnd: length - offset (a positive offset counts back from
  // the end); SeekCurrent: position + offset; other origins: no move. A result past the
  // end (compared unsigned) becomes the length. Returns the position.
  uint32_t seek(int32_t offset, int origin) override;

  std::unique_ptr<uint8_t[]> data;
  uint32_t position = 0;
  uint32_t length = 0;
};

// A new FileStream for `name`, not yet open. Never null.
std::unique_ptr<Stream> createFileStream(const char* name);
// A new MemoryStream holding a copy of `length` bytes (`bytes` may be null when length
// is 0), positioned at 0. Never null.
std::unique_ptr<Stream> createMemoryStream(const void* bytes, uint32_t length);
