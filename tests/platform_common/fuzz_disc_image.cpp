// Fuzz target: any bytes as a disc image, opened through libcdio's ISO 9660 library; every
// name in it is looked up again and every file read, at the start and in the middle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/disc_image.h"

namespace {

constexpr size_t MaxEntries = 256;
constexpr uint32_t ReadLimit = 16384;

const std::string& imageFile() {
  // Never destroyed, so that the exit handler can still remove the file.
  static const std::string* path = [] {
    std::random_device random;
    auto* name = new std::string((std::filesystem::temp_directory_path() /
                                  ("panoplay-fuzz-disc-" + std::to_string(random()) + ".iso"))
                                     .string());
    std::atexit([] { std::filesystem::remove(imageFile()); });
    return name;
  }();
  return *path;
}

void walk(platform::DiscImage& image, const platform::DiscEntry& directory, size_t& seen,
          int depth) {
  if (depth > 8) return;
  std::vector<uint8_t> buffer(ReadLimit);
  for (const platform::DiscEntry& entry : image.list(directory)) {
    if (++seen > MaxEntries) return;
    image.find(entry.path);
    if (entry.directory) {
      walk(image, entry, seen, depth + 1);
    } else {
      image.read(entry, 0, buffer.data(), ReadLimit);
      image.read(entry, entry.size / 2, buffer.data(), 100);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(imageFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::string error;
  std::unique_ptr<platform::DiscImage> image = platform::DiscImage::open(imageFile(), error);
  if (!image) return 0;
  std::optional<platform::DiscEntry> root = image->find("");
  size_t seen = 0;
  if (root) walk(*image, *root, seen, 0);
  image->find("LEVEL1/SCRIPT.LST");
  return 0;
}
