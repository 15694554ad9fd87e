#pragma once
// The package directory file ("directory.pkh") and package files. Both are flat sequences
// of chunks: a 4-byte identifier, a 32-bit little-endian payload length that does NOT
// count the 8-byte header, then the payload.
//
// Directory: "PKGH" first; then per package a "QDPK" (its file name) followed by its
// "QDFL" chunks (entry names) and optionally a "QDWP" (its link warp; the first counts).
// Package: "PAKG" first; then per entry a "PCKN" (its name) directly followed by a "PCKF"
// (a 32-bit uncompressed size, then a zlib stream), each payload scrambled as one unit.
// Names are NUL-terminated, at most 255 characters, compared without regard to case.
//
// Every reader opens the file, walks it and closes it; a chunk whose payload would run
// past the end of the file is not there, so damaged files end the walk early.

#include <cstdint>
#include <string>
#include <vector>

#include "data/chunk.h"
#include "data/file_layer.h"

constexpr uint32_t MaxNameLength = 255;
constexpr uint32_t DirectoryChunkHeader = 8;
constexpr uint32_t PackageHeaderId = chunkId("PKGH"), PackageId = chunkId("QDPK"),
                   PackageEntryId = chunkId("QDFL"), PackageLinkWarpId = chunkId("QDWP"),
                   PackageFileId = chunkId("PAKG"), EntryNameId = chunkId("PCKN"),
                   EntryDataId = chunkId("PCKF");

// Reads the header of the chunk at the current position and moves back to its start; false
// when the handle is invalid, fewer than 8 bytes remain or the payload runs past the end.
bool pkhPeek(FileHandle handle, uint32_t& id, uint32_t& length);
// Reads the first min(length, capacity) payload bytes of the chunk at the current position
// into the buffer and moves back to the chunk's start; true when all of them came.
bool pkhReadPayload(FileHandle handle, void* buffer, uint32_t capacity);
// Moves from the start of the current chunk to the start of the next; true when a further
// chunk starts there (4 more bytes can be read).
bool pkhNext(FileHandle handle);

// -1 when the directory file cannot be opened or does not start with "PKGH"; otherwise the
// number of "QDPK" chunks, their unscrambled names appended to `names` when given.
int listPackages(const char* directoryFile, std::vector<std::string>* names);
// The number of "QDFL" chunks after the first "QDPK" named `packageName`, up to the next
// "QDPK", their names appended to `names` when given; 0 when the file or package is missing.
int listEntries(const char* directoryFile, const char* packageName,
                std::vector<std::string>* names);
// The first "QDWP" name after the package's "QDPK" and before the next one, copied into
// `out` (truncated to capacity - 1 characters); false when there is none.
bool readLinkWarp(const char* directoryFile, const char* packageName, char* out, uint32_t capacity);

// One named chunk of a directory file ("QDPK", "QDFL" or "QDWP"), in file order.
struct DirectoryRecord {
  uint32_t id = 0;
  std::string name;
};
// Every named chunk of the directory file in order; false (and no records) when the file
// cannot be opened or does not start with "PKGH".
bool readDirectory(const char* directoryFile, std::vector<DirectoryRecord>& records);

// Finds the entry's "PCKN" chunk in the package file; the next chunk must be its "PCKF".
// Without an output buffer: the uncompressed size its data states. With one: inflates the
// data into it and returns the stated size when exactly that many bytes came and they fit
// `capacity`, 0 otherwise. 0 when the file, its "PAKG" header, the entry or its "PCKF" is
// missing, and when the stated size is more than the data could ever inflate to.
uint32_t readEntry(const char* packagePath, const char* entryName, void* out, uint32_t capacity);
