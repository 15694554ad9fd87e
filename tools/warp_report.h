#pragma once
// The exit status of the commands that decode a warp file's picture.

#include <string>

#include "media/warp_file.h"

namespace panotool {

// The status for a picture a command has written: 0 when it decoded whole; 3 when it did not
// (the part that decoded was written all the same). A damaged picture is told on stderr in
// the engine's words; a picture over the decoder's capacity was told by its message already.
constexpr int DamagedPictureExitStatus = 3;
int damagedPictureStatus(const std::string& path, const media::WarpImageReport& report);

}  // namespace panotool
