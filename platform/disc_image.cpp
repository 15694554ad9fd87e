#include "platform/disc_image.h"

#include <cdio/cdio.h>
#include <cdio/iso9660.h>
#include <cdio/logging.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

constexpr uint32_t SectorSize = ISO_BLOCKSIZE;
// Directories deeper than this are taken as damage (a directory that lists itself).
constexpr size_t MaxDepth = 64;
// The library reads a directory whole into memory: a damaged image could claim gigabytes.
// Real directories are a few sectors; beyond this (or the image's size) one is damage.
constexpr uint64_t MaxDirectoryBytes = 8u << 20;

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && equalIgnoringCase(text.substr(text.size() - end.size()), end);
}

// "NAME.EXT;1" -> "NAME.EXT", "NAME.;1" -> "NAME": plain ISO 9660 names carry a version and
// a dot for a missing extension.
std::string plainName(std::string name) {
  size_t version = name.rfind(';');
  if (version != std::string::npos && version > 0) name.resize(version);
  if (name.size() > 1 && name.back() == '.') name.pop_back();
  return name;
}

DiscEntry entryOf(const iso9660_stat_t& stat, std::string name, const std::string& directory) {
  DiscEntry entry;
  entry.path = directory.empty() || name.empty() ? name : directory + "/" + name;
  entry.name = std::move(name);
  entry.directory = stat.type == iso9660_stat_s::_STAT_DIR;
  entry.sector = uint32_t(stat.lsn);
  entry.size = stat.size;
  entry.sectors = stat.secsize;
  return entry;
}

// The root's entry from a libcdio stat of "/", freed here.
std::optional<DiscEntry> takeRoot(iso9660_stat_t* stat) {
  if (!stat) return std::nullopt;
  DiscEntry root = entryOf(*stat, "", "");
  iso9660_stat_free(stat);
  root.directory = true;
  return root;
}

// Turns a libcdio listing into entries and frees it.
std::vector<DiscEntry> takeListing(CdioList_t* listing, const std::string& directory) {
  std::vector<DiscEntry> entries;
  if (!listing) return entries;
  for (CdioListNode_t* node = _cdio_list_begin(listing); node; node = _cdio_list_node_next(node)) {
    auto* stat = static_cast<iso9660_stat_t*>(_cdio_list_node_data(node));
    if (!stat) continue;
    std::string name = plainName(stat->filename);
    if (name.empty() || name == "." || name == "..") continue;
    entries.push_back(entryOf(*stat, std::move(name), directory));
  }
  iso9660_filelist_free(listing);
  return entries;
}

// Directories are read by their path from the root, as the listings spell the names
// (directory names carry no version).
class IsoImage final : public DiscImage {
 public:
  IsoImage(iso9660_t* iso, uint64_t bytes) : iso_(iso), bytes_(bytes) {}
  ~IsoImage() override { iso9660_close(iso_); }

 protected:
  std::vector<DiscEntry> readDirectory(const std::string& path) override {
    return takeListing(iso9660_ifs_readdir(iso_, ("/" + path + "/").c_str()), path);
  }
  bool readSectors(uint32_t sector, uint32_t count, void* buffer) override {
    return iso9660_iso_seek_read(iso_, buffer, lsn_t(sector), long(count)) ==
           long(count) * long(SectorSize);
  }
  std::optional<DiscEntry> rootEntry() override { return takeRoot(iso9660_ifs_stat(iso_, "/")); }
  uint64_t imageBytes() const override { return bytes_; }

 private:
  iso9660_t* iso_;
  uint64_t bytes_;
};

class CdImage final : public DiscImage {
 public:
  CdImage(CdIo_t* cd, uint64_t bytes) : cd_(cd), bytes_(bytes) {}
  ~CdImage() override { cdio_destroy(cd_); }

 protected:
  std::vector<DiscEntry> readDirectory(const std::string& path) override {
    return takeListing(iso9660_fs_readdir(cd_, ("/" + path + "/").c_str()), path);
  }
  bool readSectors(uint32_t sector, uint32_t count, void* buffer) override {
    return cdio_read_data_sectors(cd_, buffer, lsn_t(sector), SectorSize, count) ==
           DRIVER_OP_SUCCESS;
  }
  std::optional<DiscEntry> rootEntry() override { return takeRoot(iso9660_fs_stat(cd_, "/")); }
  uint64_t imageBytes() const override { return bytes_; }

 private:
  CdIo_t* cd_;
  uint64_t bytes_;
};

// The size of the file at `path` (for a BIN/CUE image, of its .bin file), 0 when unknown.
uint64_t fileBytes(const std::string& path) {
  std::error_code failure;
  const uint64_t bytes = std::filesystem::file_size(path, failure);
  return failure ? 0 : bytes;
}

// libcdio reports problems through its log; the reasons given here are our own.
void quietCdioLog(cdio_log_level_t, const char*) {}

}  // namespace

std::unique_ptr<DiscImage> DiscImage::open(const std::string& path, std::string& error) {
  cdio_log_set_handler(quietCdioLog);
  if (endsWithIgnoringCase(path, ".cue")) {
    CdIo_t* cd = cdio_open(path.c_str(), DRIVER_BINCUE);
    if (!cd) {
      error = "not a readable BIN/CUE image (its .cue sheet or its data file is wrong)";
      return nullptr;
    }
    if (!iso9660_fs_read_superblock(cd, ISO_EXTENSION_ALL)) {
      cdio_destroy(cd);
      error = "no ISO 9660 file system on its first data track";
      return nullptr;
    }
    // libcdio reads the data from the .bin file of the same name; when its size is unknown
    // only the fixed bound holds directories in.
    const uint64_t bytes = fileBytes(path.substr(0, path.size() - 4) + ".bin");
    return std::make_unique<CdImage>(cd, bytes ? bytes : MaxDirectoryBytes);
  }
  iso9660_t* iso = iso9660_open_ext(path.c_str(), ISO_EXTENSION_ALL);
  if (!iso) {
    error = "not an ISO 9660 image (no volume descriptor where one belongs)";
    return nullptr;
  }
  return std::make_unique<IsoImage>(iso, fileBytes(path));
}

const std::vector<DiscEntry>& DiscImage::cachedListing(const DiscEntry& directory) {
  auto found = listings_.find(directory.path);
  if (found != listings_.end()) return found->second;
  const uint64_t claimed =
      std::max<uint64_t>(directory.size, uint64_t(directory.sectors) * SectorSize);
  const bool plausible = claimed <= MaxDirectoryBytes && claimed <= imageBytes();
  return listings_
      .emplace(directory.path, plausible ? readDirectory(directory.path) : std::vector<DiscEntry>())
      .first->second;
}

std::optional<DiscEntry> DiscImage::find(std::string_view path) {
  std::lock_guard guard(mutex_);
  if (!root_) root_ = rootEntry();
  if (!*root_) return std::nullopt;
  DiscEntry current = **root_;
  size_t depth = 0;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find_first_of("/\\", pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (!current.directory || ++depth > MaxDepth) return std::nullopt;
    const std::vector<DiscEntry>& entries = cachedListing(current);
    // The first match in byte order, as for loose files, so that the same image always
    // resolves the same way.
    const DiscEntry* match = nullptr;
    for (const DiscEntry& entry : entries)
      if (equalIgnoringCase(entry.name, component) && (!match || entry.name < match->name))
        match = &entry;
    if (!match) return std::nullopt;
    current = *match;
  }
  return current;
}

std::vector<DiscEntry> DiscImage::list(const DiscEntry& directory) {
  std::lock_guard guard(mutex_);
  if (!directory.directory) return {};
  return cachedListing(directory);
}

uint32_t DiscImage::read(const DiscEntry& file, uint64_t offset, void* buffer, uint32_t count) {
  if (file.directory || offset >= file.size) return 0;
  count = uint32_t(std::min<uint64_t>(count, file.size - offset));
  std::lock_guard guard(mutex_);
  auto* out = static_cast<uint8_t*>(buffer);
  uint8_t sector[SectorSize];
  uint32_t done = 0;
  while (done < count) {
    const uint64_t at = offset + done;
    const uint32_t index = uint32_t(at / SectorSize), within = uint32_t(at % SectorSize);
    const uint32_t wanted = count - done;
    if (within == 0 && wanted >= SectorSize) {
      // Whole sectors straight into the caller's buffer.
      const uint32_t sectors = wanted / SectorSize;
      if (!readSectors(file.sector + index, sectors, out + done)) break;
      done += sectors * SectorSize;
      continue;
    }
    if (!readSectors(file.sector + index, 1, sector)) break;
    const uint32_t part = std::min(wanted, SectorSize - within);
    std::memcpy(out + done, sector + within, part);
    done += part;
  }
  return done;
}

}  // namespace platform
