/*
 * Offers one set of file calls over host files and files inside disc images. Calls that take a
 * path ask onDisc whether it lies in a registered image and otherwise hand it to the system
 * through resolvePath. Calls that take a handle are split by its number: disc files live in
 * discFiles with their own read position, host files are plain descriptors. While the current
 * directory is on a disc, discDirectory stands in for the one the process has.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/disc_drives.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Files inside disc images get handles from here up, far above the system's descriptors.
constexpr FileHandle FirstDiscHandle = 1 << 30;

// Does for a disc file what the system's open file does for a descriptor. The shared pointer keeps
// the image alive as long as the record or a copy of it exists.
struct OpenDiscFile {
  std::shared_ptr<DiscImage> image;
  DiscEntry entry;
  uint64_t position = 0;
};

// Guards discFiles and nextDiscHandle. It is held only for the map access, not while an image is
// read, which has a lock of its own.
std::mutex discFilesMutex;
std::map<FileHandle, OpenDiscFile> discFiles;
// Not wound back by closeFile, so a stale handle finds no record instead of another file's.
FileHandle nextDiscHandle = FirstDiscHandle;
// The current directory while it lies inside a disc image (no system call can enter one);
// empty otherwise. Only the engine's thread changes directories.
std::string discDirectory;

bool isDiscHandle(FileHandle file) {
  return file >= FirstDiscHandle;
}

// `path` with '/' separators, taken from the current directory inside a disc image when
// it is relative and there is one.
std::string located(std::string_view path) {
  std::string full(path);
  std::replace(full.begin(), full.end(), '\\', '/');
  // With "/games/disc1.iso/A" current, "b\c.txt" becomes "/games/disc1.iso/A/b/c.txt"; without a
  // disc directory a relative path stays relative.
  if (!discDirectory.empty() && (full.empty() || full[0] != '/')) full = discDirectory + "/" + full;
  return full;
}

// Where `path` lies on a disc image acting as a drive, if it does.
std::optional<DiscLocation> onDisc(std::string_view path) {
  std::string full = located(path);
  // Still relative means that the current directory is a host one, so the path is left to the
  // system.
  if (full.empty() || full[0] != '/') return std::nullopt;
  // ".." is folded as text before the lookup: "/games/disc1.iso/A/../B" asks the image for "B",
  // and enough of them lead out of it. Normalising keeps a trailing slash, hence the loop after
  // it.
  full = std::filesystem::path(full).lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return locateOnDisc(full);
}

std::optional<DiscEntry> discEntry(const DiscLocation& where) {
  if (!where.image) return std::nullopt;  // a damaged image: an empty drive
  return where.image->find(where.inner);
}

FileHandle openDiscFile(const DiscLocation& where, unsigned mode) {
  std::optional<DiscEntry> entry = discEntry(where);
  // Reading must be asked for and nothing else; a missing entry or a directory fails the same way.
  if ((mode & (FileWrite | FileCreate)) || !(mode & FileRead) || !entry || entry->directory)
    return InvalidFile;
  std::lock_guard guard(discFilesMutex);
  const FileHandle handle = nextDiscHandle++;
  discFiles[handle] = OpenDiscFile{where.image, *entry, 0};
  return handle;
}

// A copy of the open disc file's record; false for a handle that is not open.
bool discFile(FileHandle file, OpenDiscFile& record) {
  std::lock_guard guard(discFilesMutex);
  auto found = discFiles.find(file);
  if (found == discFiles.end()) return false;
  // Copied so that the caller can read without the lock; if the file is closed meanwhile, the copy
  // still holds the image.
  record = found->second;
  return true;
}

void setDiscPosition(FileHandle file, uint64_t position) {
  std::lock_guard guard(discFilesMutex);
  auto found = discFiles.find(file);
  // A handle closed since its record was copied is passed over, not created anew.
  if (found != discFiles.end()) found->second.position = position;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
    // Compared unsigned, so that bytes above 127 sort after ASCII even where char is signed.
    if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
  }
  // When one is the start of the other the shorter comes first: "map" before "map1".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The path of a readable registered image counts as a directory here, because it names the drive's
// root.
bool isKind(std::string_view path, mode_t kind) {
  if (std::optional<DiscLocation> where = onDisc(path)) {
    std::optional<DiscEntry> entry = discEntry(*where);
    return entry && entry->directory == (kind == S_IFDIR);
  }
  struct stat info;
  return ::stat(resolvePath(path).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

}  // namespace

FileHandle openFile(std::string_view path, unsigned mode) {
  int flags;
  switch (mode & (FileRead | FileWrite)) {
    case FileRead:
      flags = O_RDONLY;
      break;
    case FileWrite:
      flags = O_WRONLY;
      break;
    case FileRead | FileWrite:
      flags = O_RDWR;
      break;
    default:
      // FileCreate alone ends here, before anything is created or truncated.
      return InvalidFile;
  }
  if (std::optional<DiscLocation> where = onDisc(path)) return openDiscFile(*where, mode);
  if (mode & FileCreate) flags |= O_CREAT | O_TRUNC;
  // Non-blocking only while opening, so that a pipe given as a name cannot hang the open.
  int fd = ::open(resolvePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return InvalidFile;
  struct stat info;
  // Only regular files become handles. A directory can be opened for reading, so it has to be
  // turned away here; the last condition then restores blocking mode.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return InvalidFile;
  }
  return fd;
}

void closeFile(FileHandle file) {
  if (isDiscHandle(file)) {
    std::lock_guard guard(discFilesMutex);
    discFiles.erase(file);
  } else if (file != InvalidFile) {
    ::close(file);
  }
}

uint32_t readFile(FileHandle file, void* buffer, uint32_t count) {
  if (isDiscHandle(file)) {
    OpenDiscFile record;
    if (!discFile(file, record)) return 0;
    const uint32_t got = record.image->read(record.entry, record.position, buffer, count);
    // Moves on by what was really read, so a short read leaves the position right after the last
    // byte delivered.
    setDiscPosition(file, record.position + got);
    return got;
  }
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t got = ::read(file, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    // An error gives 0 even when earlier rounds read something, whereas the end of the file gives
    // the bytes so far: 10 asked with 4 left returns 4.
    if (got < 0) return 0;
    if (got == 0) break;
    done += uint32_t(got);
  }
  return done;
}

uint32_t writeFile(FileHandle file, const void* buffer, uint32_t count) {
  if (isDiscHandle(file)) return 0;  // discs are read-only
  auto* in = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t put = ::write(file, in + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A partial write carries on with the rest; a failure gives 0 even if some bytes are already
    // in the file.
    if (put <= 0) return 0;
    done += uint32_t(put);
  }
  return done;
}

int64_t seekFile(FileHandle file, int64_t offset, int origin) {
  if (isDiscHandle(file)) {
    OpenDiscFile record;
    // The range test relies on FileSeekBegin being the lowest origin and FileSeekCurrent the
    // highest.
    if (!discFile(file, record) || origin < FileSeekBegin || origin > FileSeekCurrent) return -1;
    const int64_t base = origin == FileSeekBegin ? 0
                         : origin == FileSeekEnd ? int64_t(record.entry.size)
                                                 : int64_t(record.position);
    const int64_t position = base + offset;
    // In a file of 100 bytes, -10 from the end gives 90, while -101 fails and leaves the position
    // alone. Past the end is allowed, as with lseek; reading there gives 0.
    if (position < 0) return -1;
    setDiscPosition(file, uint64_t(position));
    return position;
  }
  int whence;
  switch (origin) {
    case FileSeekBegin:
      whence = SEEK_SET;
      break;
    case FileSeekEnd:
      whence = SEEK_END;
      break;
    case FileSeekCurrent:
      whence = SEEK_CUR;
      break;
    default:
      return -1;
  }
  off_t position = ::lseek(file, off_t(offset), whence);
  return position < 0 ? -1 : int64_t(position);
}

uint32_t fileLength(FileHandle file) {
  if (isDiscHandle(file)) {
    OpenDiscFile record;
    return discFile(file, record) ? record.entry.size : 0;
  }
  struct stat info;
  if (::fstat(file, &info) != 0) return 0;
  // Only the low 32 bits fit the result: a file of 5 GiB reports 1 GiB.
  return uint32_t(uint64_t(info.st_size) & 0xFFFFFFFFu);
}

std::string currentDirectory() {
  // Asked first, because the process itself stays in its last host directory while a disc one is
  // current.
  if (!discDirectory.empty()) return discDirectory;
  std::vector<char> buffer(PATH_MAX + 1);
  if (!::getcwd(buffer.data(), buffer.size())) return {};
  return buffer.data();
}

bool setCurrentDirectory(std::string_view path) {
  if (std::optional<DiscLocation> where = onDisc(path)) {
    std::optional<DiscEntry> entry = discEntry(*where);
    if (!entry || !entry->directory) return false;
    // Stored as the image spells it: entering "level1" may record "LEVEL1".
    discDirectory = where->imagePath + (entry->path.empty() ? "" : "/" + entry->path);
    return true;
  }
  if (::chdir(resolvePath(located(path)).c_str()) != 0) return false;
  // Cleared only once chdir has succeeded, so a failed change leaves a disc directory current.
  discDirectory.clear();
  return true;
}

bool removeFile(std::string_view path) {
  const std::string resolved = resolvePath(path);
  // Resolved once, so that the check and the removal name the same path; the check keeps
  // directories out.
  return isKind(resolved, S_IFREG) && ::unlink(resolved.c_str()) == 0;
}

bool fileExists(std::string_view path) {
  return isKind(path, S_IFREG);
}

bool directoryExists(std::string_view path) {
  return isKind(path, S_IFDIR);
}

// The whole name has to match, with ASCII letters compared without regard to case.
bool matchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative wildcard matching: on a mismatch, let the last '*' take one more character.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // For "ab.c" and "*.c", the '.' fails against 'a' and then 'b', each time restarting one
      // character later, until ".c" matches from index 2.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// "First" is the lowest name ignoring case, with ties settled by byte order, so the result does
// not depend on the order of the listing. Empty when nothing matches.
std::string findFirstFile(std::string_view directory, std::string_view pattern) {
  // "." stands for an empty name so that onDisc can place it in a current disc directory.
  if (std::optional<DiscLocation> where = onDisc(directory.empty() ? "." : directory)) {
    std::optional<DiscEntry> folder = discEntry(*where);
    std::string best;
    if (!folder) return best;
    for (const DiscEntry& entry : where->image->list(*folder)) {
      if (entry.directory || !matchesPattern(entry.name, pattern)) continue;
      int order = best.empty() ? -1 : compareIgnoringCase(entry.name, best);
      if (order < 0 || (order == 0 && entry.name < best)) best = entry.name;
    }
    return best;
  }
  std::string dirPath = directory.empty() ? std::string(".") : resolvePath(directory);
  DIR* dir = ::opendir(dirPath.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!matchesPattern(name, pattern)) continue;
    if (!best.empty()) {
      int order = compareIgnoringCase(name, best);
      if (order > 0 || (order == 0 && name >= best)) continue;
    }
    struct stat info;
    // Checked last, so that stat runs only for names that would replace the best; d_name alone
    // does not tell files from directories.
    if (::stat((dirPath + "/" + std::string(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      best = name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace platform
