#pragma once
// Writing the files the panotool commands make.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace panotool {

// Writes `bytes` to `path` through a temporary file renamed into place, so a failure never
// leaves half a file (nor harms the file that was there); false when it fails.
bool writeWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace panotool
