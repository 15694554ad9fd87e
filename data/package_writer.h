#pragma once
// Builders of directory and package files, the counterpart of package_files.h for the
// authoring tool and the tests. Each appends chunks to a byte vector.

#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Appends one chunk: identifier, payload length, payload (unchanged).
void appendChunk(Bytes& out, uint32_t id, const void* payload, uint32_t length);
// Appends a chunk holding `name` NUL-terminated and scrambled; false (nothing appended)
// when the name is longer than 255 characters or holds a NUL.
bool appendNameChunk(Bytes& out, uint32_t id, std::string_view name);
// Appends an entry of a package file: its "PCKN" name chunk and its "PCKF" data chunk
// (uncompressed size and zlib stream, scrambled). False (nothing appended) when the name is
// refused or the data cannot be compressed.
bool appendEntryChunks(Bytes& out, std::string_view name, const void* data, uint32_t size);
// A directory file holding only its "PKGH" header chunk.
Bytes newDirectoryFile();
// A package file holding only its "PAKG" header chunk.
Bytes newPackageFile();
