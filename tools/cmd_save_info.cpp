// panotool save-info: what a save file holds (its level, ambient sound, the variables and
// warp history of its state) and, on request, its thumbnail as a picture.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "engine/state_blob.h"
#include "render/pixel_convert.h"
#include "shell/save_file.h"
#include "tools/arguments.h"
#include "tools/command.h"
#include "tools/imageio/image_io.h"

namespace {

// Unpacks a save file layer by layer and prints the result. readBytes brings the whole file into
// memory, readSaveFile splits it into its parts, and readBlob decodes the state held in one of
// them; printState needs both results, since the level and ambient sound come from the outer layer
// and the variables and history from the inner one. Both layers must decode before anything is
// listed, so a damaged file gives no partial listing. The thumbnail comes last, so when it cannot
// be written the listing is already out although the status is 1.
bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  uint8_t buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    // Only the bytes actually read are appended. A file of 70000 bytes can arrive as 65536 and
    // then 4464.
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // fread returns 0 at the end of the file and on an error alike, so ferror tells them apart. It
  // has to be asked before fclose, after which the stream may not be used.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

void printState(const savefile::SaveFile& save, const stateblob::DecodedState& state) {
  std::printf("level %s\n", save.levelName.c_str());
  std::printf("ambient %s\n", save.ambientSound.c_str());
  for (size_t index = 0; index < state.variables.size(); ++index) {
    // Nine significant digits are enough to tell any two 32-bit floats apart. The index printed is
    // the variable's position in the state, counting from 0.
    std::printf("var %zu %s %.9g\n", index, state.variables[index].name,
                static_cast<double>(state.variables[index].value));
  }
  for (size_t index = 0; index < state.history.size(); ++index) {
    const WarpHistoryEntry& entry = state.history[index];
    std::printf("history %zu %d %.9g %.9g %.9g %.9g\n", index, entry.warpIndex,
                static_cast<double>(entry.viewYaw), static_cast<double>(entry.viewPitch),
                static_cast<double>(entry.cursorYaw), static_cast<double>(entry.cursorPitch));
  }
}

bool writeThumbnail(const std::string& path, const savefile::Thumbnail& thumbnail,
                    std::string& error) {
  imageio::RgbImage image =
      imageio::makeImage(savefile::ThumbnailWidth, savefile::ThumbnailHeight, 3);
  // The row length passed is width * 3 bytes, matching the three-channel image made above.
  Pixel16ToRgb24(thumbnail.data(), image.pixels.data(), image.width, image.height, image.width * 3);
  // The conversion gives blue, green, red: the picture file wants red first.
  for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
    std::swap(image.pixels[i], image.pixels[i + 2]);
  }
  return imageio::writePng(path, image, error);
}

int run(const std::vector<std::string>& args) {
  CLI::App app{
      "Prints what the save file FILE holds: 'level NAME', 'ambient NAME', then its state's "
      "variables as 'var I NAME VALUE' and its warp history as 'history I WARP VIEWYAW "
      "VIEWPITCH CURSORYAW CURSORPITCH' (radians, warp -1 for an empty entry). Exits with 1, "
      "saying why, when FILE is not a whole save file.",
      "panotool save-info"};
  std::string file, thumbnail;
  app.add_option("FILE", file, "a save file, such as save_00.dat")->required();
  app.add_option("--thumbnail", thumbnail, "also write the save's thumbnail to this PNG file");
  if (const auto status = panotool::parseArguments(app, args)) return *status;

  std::vector<uint8_t> bytes;
  if (!readBytes(file, bytes)) {
    std::cerr << "panotool save-info: " << file << ": cannot be read\n";
    return 1;
  }
  savefile::SaveFile save;
  std::string reason;
  // Anything other than Complete is refused, so a file that is only partly readable is reported
  // with its reason and not listed.
  if (savefile::readSaveFile(bytes, save, reason) != savefile::ReadResult::Complete) {
    std::cerr << "panotool save-info: " << file << ": not a save file: " << reason << "\n";
    return 1;
  }
  stateblob::DecodedState state;
  if (!stateblob::readBlob(save.blob.data(), save.blob.size(), state, &reason)) {
    std::cerr << "panotool save-info: " << file << ": the saved state is damaged: " << reason
              << "\n";
    return 1;
  }
  printState(save, state);
  // Without the option the path stays empty and the thumbnail is left alone.
  if (!thumbnail.empty()) {
    std::string error;
    if (!writeThumbnail(thumbnail, save.thumbnail, error)) {
      std::cerr << "panotool save-info: " << error << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

PANOTOOL_COMMAND("save-info", "print a save file's level, variables and history", run);
