/*
 * Turns the game's name and the local time into a plain file name, then writes the engine's
 * presented frame under it as a PNG, choosing a numbered name when an earlier capture already has
 * that one.
 */
#include "shell/screen_capture.h"

#include <filesystem>
#include <system_error>

#include "shell/frame_dump.h"
#include "tools/imageio/image_io.h"

namespace {

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

std::string captureFileName(const std::string& gameName, std::time_t when) {
  std::string name = gameName.empty() ? std::string("game") : gameName;
  for (char& c : name)
    if (!isNameCharacter(c)) c = '_';
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&when));
  return name + "-" + stamp + ".png";
}

std::string writeScreenCapture(Engine& engine, const std::string& directory,
                               const std::string& gameName, std::string& error) {
  std::error_code failure;
  // A directory that already exists is not a failure here.
  std::filesystem::create_directories(directory, failure);
  if (failure) {
    error = "cannot create " + directory + ": " + failure.message();
    return {};
  }
  const std::string name = captureFileName(gameName, std::time(nullptr));
  // Drops the four characters of ".png" so that a copy number can go before the extension: a third
  // capture in one second ends in "-3.png".
  const std::string stem = name.substr(0, name.size() - 4);
  std::string path = directory + "/" + name;
  for (int copy = 2; std::filesystem::exists(path, failure); ++copy)
    path = directory + "/" + stem + "-" + std::to_string(copy) + ".png";
  if (!imageio::writePng(path, presentedFrame(engine), error)) return {};
  return path;
}
