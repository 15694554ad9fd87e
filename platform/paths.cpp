/*
 * Finds paths by asking the file system and the environment afresh on each call, with no state
 * kept here between calls. Path resolution walks a name from left to right, correcting the case of
 * one component at a time against the directory found so far. The CD-ROM list gathers its sources
 * through one helper that drops repeats, so a root keeps the place of the source that named it
 * first. Parsing of the mount table and of the user-dirs text is separate from reading those
 * files, and a file that cannot be read counts as empty text.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/disc_drives.h"

namespace platform {
namespace {

bool pathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// The entry of `directory` that equals `name` without regard to case; empty when none.
// Directory order is arbitrary here, so the smallest match in byte order is taken and
// the same data always resolves the same way.
std::string findIgnoringCase(const std::string& directory, std::string_view name) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view candidate = entry->d_name;
    // The name is copied into best because a later readdir may overwrite the entry it came from.
    if (equalIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

// The slash is added before the search for duplicates, so "/mnt/cd" and "/mnt/cd/" count as one
// root.
void addRoot(std::vector<std::string>& roots, std::string root) {
  if (root.empty()) return;
  if (root.back() != '/') root += '/';
  if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
}

// /proc/mounts writes space, tab, newline and backslash in names as \ooo.
std::string decodeMountField(std::string_view field) {
  auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is copied as it stands. For "\040" the sum
    // is 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::string readWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  if (file) text << file.rdbuf();
  return text.str();
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

std::string resolvePath(std::string_view path) {
  std::string written(path);
  std::replace(written.begin(), written.end(), '\\', '/');
  // A path that exists as written skips the walk, so an exact match wins over entries differing in
  // case.
  if (written.empty() || pathExists(written)) return written;

  std::string result;
  size_t pos = 0;
  if (written[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool missing = false;  // once a component is found nowhere, nothing below it exists
  // At the top of each pass result is empty or ends in '/', so a component can be appended
  // directly. With "Data\INTRO.BMP" and a disk holding data/intro.bmp, the first pass leaves
  // "data/" and the second "data/intro.bmp".
  while (pos < written.size()) {
    size_t end = std::min(written.find('/', pos), written.size());
    std::string_view component = std::string_view(written).substr(pos, end - pos);
    std::string candidate = result + std::string(component);
    // Empty components (doubled or trailing slashes), "." and ".." are never looked up, since they
    // name no entry to match.
    if (!missing && !component.empty() && component != "." && component != ".." &&
        !pathExists(candidate)) {
      std::string match = findIgnoringCase(result, component);
      if (match.empty())
        missing = true;
      else
        candidate = result + match;
    }
    result = std::move(candidate);
    if (end < written.size()) result += '/';
    pos = end + 1;
  }
  return result;
}

std::vector<std::string> cdRomMountPoints(std::string_view mountsText) {
  std::vector<std::string> roots;
  std::istringstream lines{std::string(mountsText)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // Splitting at blanks comes before decoding, because a space inside a mount point is still the
    // escape \040 here.
    if (!(fields >> device >> mountPoint >> type)) continue;
    if (type == "iso9660" || type == "udf") addRoot(roots, decodeMountField(mountPoint));
  }
  return roots;
}

std::vector<std::string> cdRomRoots() {
  std::vector<std::string> roots = addedDiscImageRoots();
  if (const char* listed = std::getenv("PANOPLAY_CDROM_ROOTS")) {
    std::istringstream parts(listed);
    std::string part;
    while (std::getline(parts, part, ':')) {
      struct stat info;
      // A regular file is taken as a disc image; anything else, even a path that does not exist,
      // is added as a folder. Empty parts, as in "a::b", are dropped by addRoot.
      const bool image = !part.empty() && ::stat(part.c_str(), &info) == 0 && S_ISREG(info.st_mode);
      addRoot(roots, image ? discImageRoot(part) : part);
    }
  }
  for (auto& root : cdRomMountPoints(readWholeFile("/proc/mounts"))) addRoot(roots, root);
  return roots;
}

std::string configHome() {
  std::string configured = environment("XDG_CONFIG_HOME");
  if (!configured.empty() && configured[0] == '/') return configured;
  std::string home = environment("HOME");
  return home.empty() ? std::string() : home + "/.config";
}

std::string picturesDirectoryIn(std::string_view userDirsText, std::string_view home) {
  std::istringstream lines{std::string(userDirsText)};
  std::string line;
  constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
  while (std::getline(lines, line)) {
    // The key must start the line, so a commented or indented entry does not count. The first line
    // that matches decides the result, even when its value is unusable.
    if (line.compare(0, key.size(), key) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(key.size(), end - key.size());
    // The character after "$HOME" is checked so that "$HOMES/x" is not taken for it. With home
    // "/home/u", "$HOME/Pics" gives "/home/u/Pics".
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
      return std::string(home) + value.substr(5);
    return !value.empty() && value[0] == '/' ? value : std::string();
  }
  return {};
}

std::string picturesDirectory() {
  std::string home = environment("HOME");
  std::string config = configHome();
  std::string listed = config.empty()
                           ? std::string()
                           : picturesDirectoryIn(readWholeFile(config + "/user-dirs.dirs"), home);
  if (!listed.empty()) return listed;
  return home.empty() ? std::string() : home + "/Pictures";
}

}  // namespace platform
