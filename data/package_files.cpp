#include "data/package_files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/scrambler.h"
#include "data/text.h"

namespace {

// No zlib stream inflates to more than about 1032 times its length; a stated size beyond
// that is damage, and is refused before anything is allocated for it.
constexpr uint64_t MaxInflateRatio = 1032, InflateSlack = 1024;

uint32_t readLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t NoPosition = 0xFFFFFFFFu;

uint32_t positionOf(FileHandle handle) {
  return fileSeek(handle, 0, SeekCurrent);
}

// Moves to an absolute position; false (and no move) past what a seek offset can say.
bool moveTo(FileHandle handle, uint64_t position) {
  if (position > uint64_t(INT32_MAX)) return false;
  return fileSeek(handle, int32_t(position), SeekBegin) == position;
}

// The unscrambled name held by the chunk at the current position (at most 255 characters;
// a longer payload yields its first 255). Empty when the payload cannot be read.
std::string readName(FileHandle handle, uint32_t length) {
  uint8_t buffer[MaxNameLength + 1];
  uint32_t n = std::min<uint32_t>(length, sizeof buffer);
  if (!pkhReadPayload(handle, buffer, n)) return {};
  // The scrambler works word by word from the start, so a prefix unscrambles alone.
  unscrambleWords(buffer, n);
  const char* text = reinterpret_cast<const char*>(buffer);
  return std::string(text, std::find(text, text + std::min(n, MaxNameLength), '\0'));
}

// Opens a file, checks its first chunk and reports each following chunk (the position at
// its start) to `visit` until `visit` returns false or the chunks end. False when the file
// cannot be opened or starts otherwise.
template <typename Visit>
bool walkChunks(const char* path, uint32_t firstId, Visit visit) {
  FileHandle handle = fileOpen(path, ModeRead);
  if (!fileIsValid(handle)) return false;
  uint32_t id, length;
  bool valid = pkhPeek(handle, id, length) && id == firstId;
  if (valid) {
    while (pkhNext(handle) && pkhPeek(handle, id, length))
      if (!visit(handle, id, length)) break;
  }
  fileClose(handle);
  return valid;
}

// The records that belong to the first package named `packageName`.
std::vector<DirectoryRecord> recordsOfPackage(const char* directoryFile, const char* packageName) {
  std::vector<DirectoryRecord> records, own;
  if (!packageName) return own;
  readDirectory(directoryFile, records);
  auto start = std::find_if(records.begin(), records.end(), [&](const DirectoryRecord& r) {
    return r.id == PackageId && equalIgnoringCase(r.name, packageName);
  });
  if (start == records.end()) return own;
  for (auto record = start + 1; record != records.end() && record->id != PackageId; ++record)
    own.push_back(*record);
  return own;
}

uint32_t readEntryData(FileHandle handle, uint32_t length, void* out, uint32_t capacity) {
  if (length < 4) return 0;
  std::vector<uint8_t> payload(length);
  if (!pkhReadPayload(handle, payload.data(), length)) return 0;
  unscrambleWords(payload.data(), length);
  uint32_t stated = readLe32(payload.data());
  uint64_t compressed = length - 4;
  if (stated > compressed * MaxInflateRatio + InflateSlack) return 0;
  if (!out) return stated;
  if (stated > capacity || stated == 0) return 0;
  uLongf produced = stated;
  int status =
      uncompress(static_cast<Bytef*>(out), &produced, payload.data() + 4, uLong(compressed));
  return status == Z_OK && produced == stated ? stated : 0;
}

}  // namespace

bool pkhPeek(FileHandle handle, uint32_t& id, uint32_t& length) {
  if (!fileIsValid(handle)) return false;
  uint32_t start = positionOf(handle);
  if (start == NoPosition) return false;
  uint8_t header[DirectoryChunkHeader];
  uint32_t got = fileRead(handle, header, sizeof header);
  moveTo(handle, start);
  if (got < sizeof header) return false;
  uint32_t chunkLength = readLe32(header + 4);
  if (uint64_t(start) + DirectoryChunkHeader + chunkLength > fileSize(handle)) return false;
  id = readLe32(header);
  length = chunkLength;
  return true;
}

bool pkhReadPayload(FileHandle handle, void* buffer, uint32_t capacity) {
  uint32_t id, length;
  if (!pkhPeek(handle, id, length)) return false;
  uint32_t wanted = std::min(length, capacity);
  uint32_t start = positionOf(handle);
  if (!moveTo(handle, uint64_t(start) + DirectoryChunkHeader)) return false;
  uint32_t got = wanted > 0 ? fileRead(handle, buffer, wanted) : 0;
  moveTo(handle, start);
  return got == wanted;
}

bool pkhNext(FileHandle handle) {
  uint32_t id, length;
  if (!pkhPeek(handle, id, length)) return false;
  uint64_t next = uint64_t(positionOf(handle)) + DirectoryChunkHeader + length;
  if (!moveTo(handle, next)) return false;
  uint8_t probe[4];
  uint32_t got = fileRead(handle, probe, sizeof probe);
  moveTo(handle, next);
  return got == sizeof probe;
}

bool readDirectory(const char* directoryFile, std::vector<DirectoryRecord>& records) {
  std::vector<DirectoryRecord> found;
  bool valid = walkChunks(directoryFile, PackageHeaderId,
                          [&](FileHandle handle, uint32_t id, uint32_t length) {
                            if (id == PackageId || id == PackageEntryId || id == PackageLinkWarpId)
                              found.push_back({id, readName(handle, length)});
                            return true;
                          });
  if (valid) records.insert(records.end(), found.begin(), found.end());
  return valid;
}

int listPackages(const char* directoryFile, std::vector<std::string>* names) {
  std::vector<DirectoryRecord> records;
  if (!readDirectory(directoryFile, records)) return -1;
  int count = 0;
  for (const auto& record : records) {
    if (record.id != PackageId) continue;
    ++count;
    if (names) names->push_back(record.name);
  }
  return count;
}

int listEntries(const char* directoryFile, const char* packageName,
                std::vector<std::string>* names) {
  int count = 0;
  for (const auto& record : recordsOfPackage(directoryFile, packageName)) {
    if (record.id != PackageEntryId) continue;
    ++count;
    if (names) names->push_back(record.name);
  }
  return count;
}

bool readLinkWarp(const char* directoryFile, const char* packageName, char* out,
                  uint32_t capacity) {
  for (const auto& record : recordsOfPackage(directoryFile, packageName)) {
    if (record.id != PackageLinkWarpId) continue;
    if (!out || capacity == 0) return false;
    size_t n = std::min<size_t>(record.name.size(), capacity - 1);
    std::memcpy(out, record.name.data(), n);
    out[n] = '\0';
    return true;
  }
  return false;
}

uint32_t readEntry(const char* packagePath, const char* entryName, void* out, uint32_t capacity) {
  uint32_t result = 0;
  if (!entryName) return 0;
  walkChunks(packagePath, PackageFileId, [&](FileHandle handle, uint32_t id, uint32_t length) {
    if (id != EntryNameId || !equalIgnoringCase(readName(handle, length), entryName)) return true;
    if (pkhNext(handle) && pkhPeek(handle, id, length) && id == EntryDataId)
      result = readEntryData(handle, length, out, capacity);
    return false;
  });
  return result;
}
