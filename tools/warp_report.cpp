/*
 * Turns a decode report into an exit status, printing a message just for the Damaged case.
 */
#include "tools/warp_report.h"

#include <iostream>

namespace panotool {

int damagedPictureStatus(const std::string& path, const media::WarpImageReport& report) {
  if (report.status == media::DctStatus::Complete) return 0;
  if (report.status == media::DctStatus::Damaged)
    std::cerr << media::DamagedPictureMessage(path, report) << "\n";
  return DamagedPictureExitStatus;
}

}  // namespace panotool
