#pragma once
// Files as the engine's file layer uses them: a handle, open-mode bits, three seek origins
// (0 begin, 1 end, 2 current) and 32-bit sizes. Every path goes through resolvePath
// (paths.h), so '\' separators and any letter case in game data are accepted.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using FileHandle = int;
constexpr FileHandle InvalidFile = -1;

// Open-mode bits: read access, write access (both: read and write), create and truncate
// (without it the file must already exist).
constexpr unsigned FileRead = 1, FileWrite = 2, FileCreate = 4;
constexpr int FileSeekBegin = 0, FileSeekEnd = 1, FileSeekCurrent = 2;

// Opens a regular file; InvalidFile when it cannot be opened, when it is not a regular
// file (directories, devices, pipes) or when the mode asks for neither read nor write.
FileHandle openFile(std::string_view path, unsigned mode);
// Closes the handle unless it is InvalidFile.
void closeFile(FileHandle file);
// Bytes read (short at the end of the file), 0 on failure.
uint32_t readFile(FileHandle file, void* buffer, uint32_t count);
// Bytes written, 0 on failure.
uint32_t writeFile(FileHandle file, const void* buffer, uint32_t count);
// Moves relative to an origin (0 begin, 1 end, 2 current); the new position, or -1 when
// the move fails (a position before the start, a bad handle or origin) and nothing moved.
int64_t seekFile(FileHandle file, int64_t offset, int origin);
// Size in bytes, low 32 bits; 0 on failure.
uint32_t fileLength(FileHandle file);

// Replaces (or creates) the file at `path` with `contents` atomically: written to a
// temporary file beside it, flushed to the disk, then renamed over it, so that a reader
// or a crash sees the old file or the new one, never a part. Creates missing parent
// folders. False with the reason in `error` (the old file is then left as it was).
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

// The process's current directory; empty on failure.
std::string currentDirectory();
bool setCurrentDirectory(std::string_view path);

// Removes a regular file; false when it cannot be removed (or is not a regular file).
bool removeFile(std::string_view path);

// True for an existing regular file / directory.
bool fileExists(std::string_view path);
bool directoryExists(std::string_view path);

// The name (without directory) of the first regular file in `directory` whose name
// matches `pattern` ('*' any run, '?' one character, letters of any case); empty when
// none does. "First" is in the order of names compared without regard to case.
std::string findFirstFile(std::string_view directory, std::string_view pattern);
// The matching rule of findFirstFile.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace platform
