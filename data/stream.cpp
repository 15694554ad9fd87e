/*
 * Implements streams over a system file and over a private memory copy. The file stream works
 * through the file layer and needs open before use, whereas the memory stream can be read as soon
 * as it is built. In the latter `position` stays between 0 and `length`, which read relies on.
 */
#include "data/stream.h"

#include <algorithm>
#include <cstring>

bool FileStream::open(unsigned mode) {
  // Opening again first closes the handle already held, which would otherwise be overwritten and
  // lost.
  close();
  handle = fileOpen(name.c_str(), mode);
  isOpen = fileIsValid(handle) ? 1 : 0;
  return isOpen != 0;
}

void FileStream::close() {
  if (!isOpen) return;
  fileClose(handle);
  handle = InvalidFileHandle;
  isOpen = 0;
}

MemoryStream::MemoryStream(const void* bytes, uint32_t byteCount)
    : data(new uint8_t[byteCount > 0 ? byteCount : 1]), length(byteCount) {
  if (byteCount > 0) std::memcpy(data.get(), bytes, byteCount);
}

bool MemoryStream::open(unsigned) {
  position = 0;
  return true;
}

void MemoryStream::setPosition(uint32_t offset) {
  if (offset < length) position = offset;
}

uint32_t MemoryStream::read(void* buffer, uint32_t count) {
  if (!buffer) return 0;
  uint32_t n = std::min(count, length - position);
  if (n > 0) std::memcpy(buffer, data.get() + position, n);
  position += n;
  return n;
}

uint32_t MemoryStream::write(const void*, uint32_t) {
  return 0;
}

uint32_t MemoryStream::seek(int32_t offset, int origin) {
  switch (origin) {
    case SeekBegin:
      position = uint32_t(offset);
      break;
    case SeekEnd:
      position = length - uint32_t(offset);
      break;
    case SeekCurrent:
      position += uint32_t(offset);
      break;
    default:
      break;
  }
  // Also catches moves before the start: from position 2 an offset of -5 wraps to 0xFFFFFFFD and
  // ends at the length.
  if (position > length) position = length;
  return position;
}

std::unique_ptr<Stream> createFileStream(const char* name) {
  return std::make_unique<FileStream>(name ? name : "");
}

std::unique_ptr<Stream> createMemoryStream(const void* bytes, uint32_t length) {
  return std::make_unique<MemoryStream>(bytes, length);
}
