/*
 * Builds directory and package files as byte buffers in memory, in the layout the package readers
 * expect. A caller starts with one of the two new-file functions, whose empty header chunk must
 * come first, then appends chunks in file order. A name or entry that is refused leaves the buffer
 * as it was.
 */
#include "data/package_writer.h"

#include <zlib.h>

#include "data/package_files.h"
#include "data/scrambler.h"

namespace {

void appendLe32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

bool isStorableName(std::string_view name) {
  return name.size() <= MaxNameLength && name.find('\0') == std::string_view::npos;
}

}  // namespace

void appendChunk(Bytes& out, uint32_t id, const void* payload, uint32_t length) {
  appendLe32(out, id);
  appendLe32(out, length);
  const auto* bytes = static_cast<const uint8_t*>(payload);
  if (length > 0) out.insert(out.end(), bytes, bytes + length);
}

bool appendNameChunk(Bytes& out, uint32_t id, std::string_view name) {
  if (!isStorableName(name)) return false;
  Bytes payload(name.begin(), name.end());
  // The terminator is scrambled and counted with the name, so "abc" gives a payload length of 4.
  payload.push_back(0);
  scrambleWords(payload.data(), uint32_t(payload.size()));
  appendChunk(out, id, payload.data(), uint32_t(payload.size()));
  return true;
}

bool appendEntryChunks(Bytes& out, std::string_view name, const void* data, uint32_t size) {
  if (!isStorableName(name)) return false;
  // Holds the room available going in and the bytes produced coming out, hence the resize below.
  uLongf compressedSize = compressBound(size);
  Bytes payload(4 + compressedSize);
  if (compress2(payload.data() + 4, &compressedSize, static_cast<const Bytef*>(data), size,
                Z_BEST_COMPRESSION) != Z_OK)
    return false;
  payload.resize(4 + compressedSize);
  for (int i = 0; i < 4; ++i) payload[i] = uint8_t(size >> (8 * i));
  scrambleWords(payload.data(), uint32_t(payload.size()));
  // Appended only once compression has succeeded, so no name is left without the data chunk that
  // must directly follow it.
  appendNameChunk(out, EntryNameId, name);
  appendChunk(out, EntryDataId, payload.data(), uint32_t(payload.size()));
  return true;
}

Bytes newDirectoryFile() {
  Bytes out;
  appendChunk(out, PackageHeaderId, nullptr, 0);
  return out;
}

Bytes newPackageFile() {
  Bytes out;
  appendChunk(out, PackageFileId, nullptr, 0);
  return out;
}
