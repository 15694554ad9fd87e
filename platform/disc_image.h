#pragma once
// Disc images read without mounting: ISO 9660 images (with Joliet and Rock Ridge names) and
// BIN/CUE images (named by their .cue file), through libcdio's ISO 9660 library. Names
// are matched without regard to case; the ";1" version of plain ISO 9660 names is dropped.
// Files are read at random, a few sectors at a time. Safe to use from several threads.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DiscEntry {
  std::string name;  // as the image spells it
  std::string path;  // from the root, '/'-separated, as the image spells it ("" the root)
  bool directory = false;
  uint32_t sector = 0;   // first logical sector
  uint32_t size = 0;     // bytes
  uint32_t sectors = 0;  // sectors the image gives it (a directory is read whole)
};

class DiscImage {
 public:
  // Opens the image at `path`; null with the reason in `error` when it is not a disc image
  // this library can read or holds no ISO 9660 file system.
  static std::unique_ptr<DiscImage> open(const std::string& path, std::string& error);
  virtual ~DiscImage() = default;

  // The entry at `path` ('/' or '\' between components, any letter case; "" the root), or
  // none when it does not exist.
  std::optional<DiscEntry> find(std::string_view path);
  // The entries of a directory, "." and ".." left out.
  std::vector<DiscEntry> list(const DiscEntry& directory);
  // Copies up to `count` bytes of `file` from `offset` into `buffer`; the bytes copied
  // (short at the end of the file or where the image is damaged).
  uint32_t read(const DiscEntry& file, uint64_t offset, void* buffer, uint32_t count);

 protected:
  // The raw listing of the directory at `path` (as the image spells it).
  virtual std::vector<DiscEntry> readDirectory(const std::string& path) = 0;
  // The root directory's entry; none when the image gives no usable one.
  virtual std::optional<DiscEntry> rootEntry() = 0;
  // The image's size in bytes: no directory can be larger.
  virtual uint64_t imageBytes() const = 0;
  // Reads `count` whole sectors from `sector`; false when they cannot be read.
  virtual bool readSectors(uint32_t sector, uint32_t count, void* buffer) = 0;

 private:
  const std::vector<DiscEntry>& cachedListing(const DiscEntry& directory);

  std::mutex mutex_;
  std::optional<std::optional<DiscEntry>> root_;  // looked up on first use
  std::map<std::string, std::vector<DiscEntry>> listings_;
};

}  // namespace platform
