#pragma once
// Paths from game data. The data was made on a system whose separator is '\' and whose
// file names ignore case, and it is often copied from CDs in upper, lower or mixed case:
// resolvePath turns such a path into one this system can open.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Replaces every '\' by '/' and, for each component that does not exist as written, takes
// the entry of its directory that matches it without regard to case (the first in byte
// order when several do). Components found nowhere are kept as written, so a path to a
// file still to be created resolves to its existing directories plus the new name.
std::string resolvePath(std::string_view path);

// The folders that stand for CD-ROM drives, each ending in '/' so that root + name is a
// path: first the disc images given to addDiscImage, then the folders and disc images
// listed in the environment variable PANOPLAY_CDROM_ROOTS (separated by ':'), then the
// mount points of mounted iso9660 and udf file systems. The root of a disc image is its
// absolute path followed by '/' (see files.h).
std::vector<std::string> cdRomRoots();

// Makes the disc image at `path` (ISO 9660, or BIN/CUE by its .cue file) act as a CD-ROM
// drive, after those added before. It is opened at once; a damaged one is reported on
// standard error, once, with its name and the reason, and its drive counts as empty
// (false is returned then).
bool addDiscImage(const std::string& path);

// The user's folder for settings: $XDG_CONFIG_HOME, or $HOME/.config when that is unset
// or not absolute; empty when neither is known.
std::string configHome();
// The user's pictures folder: XDG_PICTURES_DIR of the user-dirs file in configHome()
// ("$HOME/..." or an absolute path), or $HOME/Pictures when the file names none.
std::string picturesDirectory();
// The XDG_PICTURES_DIR value of a text laid out as user-dirs.dirs, with "$HOME" replaced
// by `home`; empty when the text names none or names one in another form.
std::string picturesDirectoryIn(std::string_view userDirsText, std::string_view home);

// The mount points of iso9660 and udf file systems in a text laid out as /proc/mounts,
// octal escapes decoded, each ending in '/'.
std::vector<std::string> cdRomMountPoints(std::string_view mountsText);

}  // namespace platform
