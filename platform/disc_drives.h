#pragma once
// Disc images acting as CD-ROM drives (inside platform/). A drive's root is the image's
// absolute path followed by '/': "/games/disc1.iso/LEVEL1/script.lst" names a file inside
// the image, and the file functions of files.h open, list and read such paths like loose
// files, read-only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc_image.h"

namespace platform {

struct DiscLocation {
  std::shared_ptr<DiscImage> image;  // null for a damaged image (an empty drive)
  std::string imagePath;             // absolute
  std::string inner;                 // the path inside it ("" its root)
};

// The image an absolute path lies in, when it lies in one that acts as a drive.
std::optional<DiscLocation> locateOnDisc(const std::string& absolutePath);

// The images given to addDiscImage, in order, opened once each.
std::vector<std::string> addedDiscImageRoots();
// The root of the image at `path`, registering (opening and, when damaged, reporting) it
// the first time it is seen.
std::string discImageRoot(const std::string& path);

}  // namespace platform
