/*
 * Replaces files by way of a temporary file in the same folder, so that a reader of the target
 * finds the old or the new contents and never a half-written mix. The order is fixed: create, set
 * permissions, fill, flush, close, rename, then flush the folder. Once a step from the filling on
 * fails, the later ones up to the rename are skipped, except the close, and the first reason is
 * the one reported. The folder helpers prepare the place where such a file goes.
 */
#include "platform/save_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace platform {
namespace {

std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates a new file named after `base` with a unique suffix; its descriptor and name, or
// -1 (errno set) when none can be created.
int createTemporaryFile(const std::string& base, std::string& name) {
  std::vector<char> pattern(base.begin(), base.end());
  const char suffix[] = ".tmp-XXXXXX";
  // sizeof counts the terminating zero, which mkostemp needs; it overwrites the X's in place,
  // hence the writable buffer.
  pattern.insert(pattern.end(), suffix, suffix + sizeof suffix);
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) name = pattern.data();
  return fd;
}

// The permissions the new file gets: the old file's, or those of a file created in the
// usual way (the temporary file starts readable by its owner only).
mode_t permissionsFor(const std::string& target) {
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Reads errno, so it has to follow the failed call before another call changes it.
std::string describeErrno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

bool replaceFile(std::string_view path, const FileFiller& fill, std::string& error) {
  const std::string target = resolvePath(path);
  std::string temporary;
  const int fd = createTemporaryFile(target, temporary);
  if (fd < 0) {
    error = describeErrno(target + ": cannot create a file beside it");
    return false;
  }
  ::fchmod(fd, permissionsFor(target));
  bool written = fill(fd, error);
  // Flushing before the rename keeps a crash from leaving the target's name on data that never
  // reached the disk.
  if (written && ::fsync(fd) != 0) {
    error = describeErrno(target + ": cannot flush it to the disk");
    written = false;
  }
  // The descriptor is closed even after a failure, but a close error is reported only when no
  // earlier one was.
  if (::close(fd) != 0 && written) {
    error = describeErrno(target + ": cannot close it");
    written = false;
  }
  if (written && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = describeErrno(target + ": cannot replace it");
    written = false;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(parentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or flush the folder is not reported, because the target already has its new
  // contents.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
  const size_t slash = path.find_last_of('/');
  // A path with no slash, or whose only slash is the leading one, has no parent to create.
  if (slash != std::string::npos && slash > 0 && !createDirectories(path.substr(0, slash))) {
    error = describeErrno("cannot create " + path.substr(0, slash));
    return false;
  }
  return replaceFile(
      path,
      [&](FileHandle file, std::string& reason) {
        if (writeFile(file, contents.data(), uint32_t(contents.size())) == contents.size())
          return true;
        reason = describeErrno("cannot write " + path);
        return false;
      },
      error);
}

bool canCreateFilesIn(std::string_view directory) {
  const std::string folder = resolvePath(directory.empty() ? "." : directory);
  std::string probe;
  // Creating a real file tests what a look at permission bits would miss, such as a read-only file
  // system.
  const int fd = createTemporaryFile(folder + "/.panoplay-probe", probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::string userDataDirectory() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] != '\0') return dataHome;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share";
  return {};
}

bool createDirectories(std::string_view path) {
  const std::string full = resolvePath(path);
  // The search starts at 1 to step over a leading slash. For "a/b/c" the loop makes "a" and "a/b",
  // and the call after it makes the last.
  for (size_t slash = full.find('/', 1); slash != std::string::npos;
       slash = full.find('/', slash + 1)) {
    ::mkdir(full.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(full.c_str(), 0777);
  // The mkdir results are ignored since existing folders make them fail; this check decides, and a
  // plain file of that name gives false.
  struct stat info;
  return ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform
