#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/paths.h"

namespace platform {
namespace {

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
    if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isKind(std::string_view path, mode_t kind) {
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
      return InvalidFile;
  }
  if (mode & FileCreate) flags |= O_CREAT | O_TRUNC;
  // Non-blocking only while opening, so that a pipe given as a name cannot hang the open.
  int fd = ::open(resolvePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return InvalidFile;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return InvalidFile;
  }
  return fd;
}

void closeFile(FileHandle file) {
  if (file != InvalidFile) ::close(file);
}

uint32_t readFile(FileHandle file, void* buffer, uint32_t count) {
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t got = ::read(file, out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return 0;
    if (got == 0) break;
    done += uint32_t(got);
  }
  return done;
}

uint32_t writeFile(FileHandle file, const void* buffer, uint32_t count) {
  auto* in = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    ssize_t put = ::write(file, in + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return 0;
    done += uint32_t(put);
  }
  return done;
}

int64_t seekFile(FileHandle file, int64_t offset, int origin) {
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
  struct stat info;
  if (::fstat(file, &info) != 0) return 0;
  return uint32_t(uint64_t(info.st_size) & 0xFFFFFFFFu);
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
  std::error_code failure;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, failure);
  if (failure) {
    error = "cannot create " + parent.string() + ": " + failure.message();
    return false;
  }
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0644);  // mkstemp makes it private; settings and pictures are not secret
  bool written = writeFile(fd, contents.data(), uint32_t(contents.size())) == contents.size() &&
                 ::fsync(fd) == 0;
  int reason = errno;
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) reason = errno;
  ::unlink(temporary.c_str());
  error = "cannot write " + path + ": " + std::strerror(reason);
  return false;
}

std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (!::getcwd(buffer.data(), buffer.size())) return {};
  return buffer.data();
}

bool setCurrentDirectory(std::string_view path) {
  return ::chdir(resolvePath(path).c_str()) == 0;
}

bool fileExists(std::string_view path) {
  return isKind(path, S_IFREG);
}

bool directoryExists(std::string_view path) {
  return isKind(path, S_IFDIR);
}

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
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string findFirstFile(std::string_view directory, std::string_view pattern) {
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
    if (::stat((dirPath + "/" + std::string(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      best = name;
  }
  ::closedir(dir);
  return best;
}

}  // namespace platform
