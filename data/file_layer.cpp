/*
 * Passes file work on to the platform layer, turning null arguments and failures into plain return
 * values. It also walks the CD-ROM roots for callers, keeping the position in one shared counter,
 * so a walk must begin with firstCdRomRoot. Each step asks the platform for the roots again and
 * counts forward to that position.
 */
#include "data/file_layer.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace {

// The position among CD-ROM roots that nextCdRomRoot reports next. One process-wide
// value, used only on the engine's thread by the package search.
unsigned cdRomCounter = 0;

bool copyText(const std::string& text, char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return false;
  // The terminator needs a byte too: 4 characters fit a capacity of 5, not 4.
  if (text.size() >= capacity) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

void copyCdRomRoot(unsigned index, char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0) return;
  unsigned seen = 0;
  for (const std::string& root : platform::cdRomRoots()) {
    // Skipped roots use up no position: with lengths 3, 300 and 5 and a capacity of 260, index 1
    // is the third root. The capacity must therefore stay the same throughout a walk.
    if (root.size() >= capacity) continue;
    if (seen++ == index) {
      copyText(root, buffer, capacity);
      return;
    }
  }
  buffer[0] = '\0';
}

}  // namespace

bool setCurrentDir(const char* path) {
  return path && platform::setCurrentDirectory(path);
}

uint32_t getCurrentDir(char* buffer, uint32_t capacity) {
  std::string directory = platform::currentDirectory();
  if (directory.empty() || !copyText(directory, buffer, capacity)) {
    // Needed for an empty directory, where copyText never ran.
    if (buffer && capacity > 0) buffer[0] = '\0';
    return 0;
  }
  return uint32_t(directory.size());
}

FileHandle fileOpen(const char* name, unsigned mode) {
  if (!name) return InvalidFileHandle;
  return platform::openFile(name, mode);
}

bool fileRemove(const char* name) {
  return name && platform::removeFile(name);
}

bool fileIsValid(FileHandle handle) {
  return handle != InvalidFileHandle;
}

void fileClose(FileHandle handle) {
  platform::closeFile(handle);
}

uint32_t fileSize(FileHandle handle) {
  return platform::fileLength(handle);
}

uint32_t fileRead(FileHandle handle, void* buffer, uint32_t count) {
  if (!buffer || count == 0) return 0;
  return platform::readFile(handle, buffer, count);
}

uint32_t fileWrite(FileHandle handle, const void* buffer, uint32_t count) {
  if (!buffer || count == 0) return 0;
  return platform::writeFile(handle, buffer, count);
}

uint32_t fileSeek(FileHandle handle, int32_t offset, int origin) {
  // For an unknown origin the offset comes back unchanged, so -1 looks the same as a failed move.
  if (origin != platform::FileSeekBegin && origin != platform::FileSeekEnd &&
      origin != platform::FileSeekCurrent)
    return uint32_t(offset);
  int64_t position = platform::seekFile(handle, offset, origin);
  return position < 0 ? 0xFFFFFFFFu : uint32_t(position);
}

void firstCdRomRoot(char* buffer, uint32_t capacity) {
  cdRomCounter = 0;
  copyCdRomRoot(cdRomCounter, buffer, capacity);
}

void nextCdRomRoot(char* buffer, uint32_t capacity) {
  ++cdRomCounter;
  copyCdRomRoot(cdRomCounter, buffer, capacity);
}
