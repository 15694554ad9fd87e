/*
 * Keeps the list of disc images that act as drives and maps paths onto them. addDiscImage and
 * discImageRoot both register through driveFor, which opens an image once, while locateOnDisc
 * searches only the images registered so far. One mutex covers the lists, and nothing here removes
 * a drive.
 */
#include "platform/disc_drives.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/paths.h"

namespace platform {
namespace {

struct Drive {
  std::string path;  // absolute, normalised
  // Null for an image that could not be opened; the drive stays listed all the same.
  std::shared_ptr<DiscImage> image;
};

// Taken by the public functions before they call driveFor, whose returned reference holds only
// until the next push_back.
std::mutex drivesMutex;
std::vector<Drive> drives;       // every image seen, in the order first seen
std::vector<std::string> added;  // roots of the images given to addDiscImage, in order

std::string absoluteImagePath(const std::string& path) {
  std::error_code failure;
  std::filesystem::path absolute = std::filesystem::absolute(path, failure);
  // Normalising lets spellings share one drive: "/cd/../games/a.iso" becomes "/games/a.iso".
  return (failure ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The drive of the image at `absolute`, opened (and reported when damaged) the first time.
const Drive& driveFor(const std::string& absolute) {
  for (const Drive& drive : drives)
    if (drive.path == absolute) return drive;
  std::string error;
  std::shared_ptr<DiscImage> image = DiscImage::open(absolute, error);
  if (!image)
    std::fprintf(stderr, "warning: disc image %s cannot be read: %s; its drive counts as empty\n",
                 absolute.c_str(), error.c_str());
  // A failed open is stored too, so the image is neither tried nor reported again.
  drives.push_back({absolute, std::move(image)});
  return drives.back();
}

}  // namespace

bool addDiscImage(const std::string& path) {
  std::lock_guard guard(drivesMutex);
  const Drive& drive = driveFor(absoluteImagePath(path));
  const std::string root = drive.path + "/";
  if (std::find(added.begin(), added.end(), root) == added.end()) added.push_back(root);
  return drive.image != nullptr;
}

std::vector<std::string> addedDiscImageRoots() {
  std::lock_guard guard(drivesMutex);
  return added;
}

std::string discImageRoot(const std::string& path) {
  std::lock_guard guard(drivesMutex);
  return driveFor(absoluteImagePath(path)).path + "/";
}

std::optional<DiscLocation> locateOnDisc(const std::string& absolutePath) {
  std::lock_guard guard(drivesMutex);
  for (const Drive& drive : drives) {
    const std::string& image = drive.path;
    // A shared prefix is not enough: "/games/disc1.iso2" begins with "/games/disc1.iso" but
    // matches neither test below.
    if (absolutePath.compare(0, image.size(), image) != 0) continue;
    if (absolutePath.size() == image.size()) return DiscLocation{drive.image, image, std::string()};
    if (absolutePath[image.size()] == '/')
      return DiscLocation{drive.image, image, absolutePath.substr(image.size() + 1)};
  }
  return std::nullopt;
}

}  // namespace platform
