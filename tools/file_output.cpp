/*
 * Passes the bytes to the platform's atomic file writer and keeps just its success flag; the error
 * text is dropped.
 */
#include "tools/file_output.h"

#include <string>
#include <string_view>

#include "platform/files.h"

namespace panotool {

bool writeWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  return platform::writeFileAtomically(
      path.string(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      error);
}

}  // namespace panotool
