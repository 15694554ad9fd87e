#pragma once
// Files that must survive a crash or a full disk while they are written (saved games),
// and where a user's own data goes when a game's folder cannot take it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

// Writes into a file handle; false when a write came short (the reason in `error`).
using FileFiller = std::function<bool(FileHandle file, std::string& error)>;

// Replaces the file at path: `fill` writes a new temporary file in the same folder, which
// is flushed to the disk and renamed over path, so that path holds either its old or its
// whole new contents. False with the reason in `error` (the temporary file removed, path
// untouched) when the file cannot be created, `fill` fails, or the flush or rename fails.
bool replaceFile(std::string_view path, const FileFiller& fill, std::string& error);

// True when a new file can be created in the directory (one is created and removed).
bool canCreateFilesIn(std::string_view directory);

// The user's data folder: $XDG_DATA_HOME, or $HOME/.local/share when that is unset or
// empty; empty when neither is set.
std::string userDataDirectory();

// Creates the directory and its missing parents; true when it exists afterwards.
bool createDirectories(std::string_view path);

}  // namespace platform
