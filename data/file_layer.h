#pragma once
// The file layer under the streams: a handful of free functions over the system's files,
// the current directory and the folders that stand for CD-ROM drives. Names given here
// may use '\' separators and any letter case (the platform resolves them).

#include <cstdint>

#include "platform/files.h"

using FileHandle = platform::FileHandle;
constexpr FileHandle InvalidFileHandle = platform::InvalidFile;

// Sets the process's current directory; false on failure.
bool setCurrentDir(const char* path);
// Copies the current directory into the buffer; its length, or 0 (and an empty string
// when capacity > 0) when it does not fit or cannot be read.
uint32_t getCurrentDir(char* buffer, uint32_t capacity);

// Opens with access from the mode bits (1 read, 2 write, both read and write), creating
// and truncating the file when bit 4 is set and requiring an existing file otherwise;
// InvalidFileHandle on failure.
FileHandle fileOpen(const char* name, unsigned mode);
bool fileIsValid(FileHandle handle);
// Removes the file `name` (a partial file a writer gives up on); false when it cannot.
bool fileRemove(const char* name);
// Closes the handle unless it is InvalidFileHandle.
void fileClose(FileHandle handle);
// Size in bytes (low 32 bits).
uint32_t fileSize(FileHandle handle);
// 0 at once for a null buffer or a count of 0; otherwise the bytes read, 0 on failure.
uint32_t fileRead(FileHandle handle, void* buffer, uint32_t count);
// As fileRead, for writing.
uint32_t fileWrite(FileHandle handle, const void* buffer, uint32_t count);
// Origin 0 from the beginning, 1 from the end, 2 from the current position: the new
// position (0xFFFFFFFF when the move fails). Any other origin: no move, returns offset.
uint32_t fileSeek(FileHandle handle, int32_t offset, int origin);

// Resets the process-wide drive counter to 0 and copies the first CD-ROM root (a folder
// ending in '/'), or an empty string when there is none.
void firstCdRomRoot(char* buffer, uint32_t capacity);
// Increments the counter and copies the root at that position, or an empty string.
// Roots that do not fit the buffer are not counted as CD-ROM roots.
void nextCdRomRoot(char* buffer, uint32_t capacity);
