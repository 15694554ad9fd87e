#pragma once
// Writing the whole demo game into a folder.

#include <functional>
#include <string>

namespace demo {

// Reports progress: one short line of what is being made.
using Progress = std::function<void(const std::string& step)>;

// Writes the game into `folder` (created when missing): the settings, the level file, the
// package directory and package, the level folder with its script, warps, zone files and
// pictures, and README.txt. Every run writes the same bytes. False with `error` naming the
// file when something cannot be written.
bool writeDemoGame(const std::string& folder, const Progress& progress, std::string& error);

}  // namespace demo
