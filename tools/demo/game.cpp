#include "tools/demo/game.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/package_files.h"
#include "data/package_writer.h"
#include "media/dct_encoder.h"
#include "media/warp_writer.h"
#include "tools/demo/canvas.h"
#include "tools/demo/intro.h"
#include "tools/demo/pictures.h"
#include "tools/demo/scenes.h"
#include "tools/demo/script.h"
#include "tools/demo/zones.h"
#include "tools/imageio/image_io.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLevelFolder = "house";
constexpr const char* kGardenPackage = "garden.pak";
// Warp coding quality: the scenes are smooth, so this keeps them sharp and small enough.
constexpr int kWarpQuality = 85;
// Rays a pixel along each side when painting the panoramas.
constexpr int kSamples = 2;

using Bytes = std::vector<uint8_t>;

Bytes textBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The files of the game by path under the game folder, in the order they are made.
class GameFiles {
 public:
  GameFiles(fs::path folder, const Progress& progress)
      : folder_(std::move(folder)), progress_(progress) {}

  bool write(const fs::path& relative, const Bytes& bytes, std::string& error) {
    const fs::path path = folder_ / relative;
    std::error_code failure;
    fs::create_directories(path.parent_path(), failure);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      error = path.string() + ": cannot be written";
      return false;
    }
    return true;
  }

  bool writePicture(const fs::path& relative, const Canvas& canvas, std::string& error) {
    const fs::path path = folder_ / relative;
    std::error_code failure;
    fs::create_directories(path.parent_path(), failure);
    return imageio::writeTga(path.string(), canvas.toImage(true), error);
  }

  void report(const std::string& step) const {
    if (progress_) progress_(step);
  }

 private:
  fs::path folder_;
  const Progress& progress_;
};

Bytes cubeWarp(const Scene& scene) {
  std::vector<uint8_t> cube;
  paintCube(scene, kSamples, cube);
  const Bytes payload =
      media::EncodeDctImage(cube.data(), media::DctLayout::Cube, kWarpQuality, nullptr);
  return media::MakeImageWarpFile(media::DctLayout::Cube, kWarpQuality, payload);
}

Bytes pictureWarp(const Canvas& picture) {
  const imageio::RgbImage image = picture.toImage(false);
  const Bytes payload =
      media::EncodeDctImage(image.pixels.data(), media::DctLayout::Picture, kWarpQuality, nullptr);
  return media::MakeImageWarpFile(media::DctLayout::Picture, kWarpQuality, payload);
}

// The package directory and the package holding the garden's warp and zone file. Should
// the package be missing, the engine shows the hall instead.
bool writeGardenPackage(GameFiles& files, const Bytes& warp, const Bytes& zones,
                        std::string& error) {
  Bytes directory = newDirectoryFile();
  Bytes package = newPackageFile();
  appendNameChunk(directory, PackageId, kGardenPackage);
  appendNameChunk(directory, PackageLinkWarpId, kHallWarp);
  const std::pair<const char*, const Bytes*> entries[] = {{kGardenWarp, &warp},
                                                          {"garden.zon", &zones}};
  for (const auto& [name, bytes] : entries) {
    if (!appendEntryChunks(package, name, bytes->data(), static_cast<uint32_t>(bytes->size()))) {
      error = std::string(kGardenPackage) + ": entry " + name + " cannot be compressed";
      return false;
    }
    appendNameChunk(directory, PackageEntryId, name);
  }
  return files.write(kGardenPackage, package, error) &&
         files.write("directory.pkh", directory, error);
}

bool writeSettings(GameFiles& files, std::string& error) {
  const std::string levels = std::string(
                                 "[GAME]\r\nLEVELS=1\r\n\r\n[LEVEL_0]\r\nMEDIA=HD\r\nNAME=house\r\n"
                                 "PATH=") +
                             kLevelFolder + "\r\n";
  // MODE 0: the software renderer.
  return files.write("game.ini", textBytes("[ENGINE]\r\nMODE=0\r\n"), error) &&
         files.write("demo.wbm", textBytes(levels), error);
}

const char kReadme[] =
    "THE SUNDIAL - the panoplay demo game\n"
    "====================================\n"
    "\n"
    "Your uncle Tobias has left you his house. You wake in his study.\n"
    "\n"
    "How to play\n"
    "- Move the mouse to look around; the ring in the middle of the screen is where\n"
    "  you point. It turns golden over things you can use, and a caption names them.\n"
    "- Click (left button) to use what you point at: take things, open doors, read.\n"
    "- Backspace takes you back to the scene you came from.\n"
    "- Once the study door is open, H takes you straight to the hall.\n"
    "- Close the window to stop playing.\n"
    "\n"
    "What to do (spoilers)\n"
    "1. Take the brass key from the desk in front of you.\n"
    "2. Read the note beside it (click the note; click again to put it down).\n"
    "3. Open the door on the right with the key and walk into the hall.\n"
    "4. Go through the garden door at the end of the hall.\n"
    "5. Find the sundial in the garden and read its inscription.\n"
    "\n"
    "Files\n"
    "demo.wbm and game.ini start the game; house/ holds the level's script\n"
    "(script.lst), the scenes (*.vr), their hot spots (*.zon) and the pictures (*.tga).\n"
    "The garden's scene and hot spots are inside the package garden.pak, listed in\n"
    "directory.pkh. Everything here was made by `panotool demo`; run\n"
    "`panotool script-check house/script.lst` to see how the script compiles.\n";

bool writePictures(GameFiles& files, std::string& error) {
  const fs::path level = kLevelFolder;
  if (!files.writePicture(level / "cursor.tga", drawCursor(), error) ||
      !files.writePicture(level / "cursor_over.tga", drawCursorOverZone(), error) ||
      !files.writePicture(level / "key.tga", drawKeySprite(), error))
    return false;
  for (int frame = 0; frame < kKeyIconFrames; ++frame)
    if (!files.writePicture(level / ("keyicon" + std::to_string(frame) + ".tga"),
                            drawKeyIcon(frame), error))
      return false;
  for (const Caption& caption : captions())
    if (!files.writePicture(level / (std::string(caption.sprite) + ".tga"), drawCaption(caption),
                            error))
      return false;
  const auto& flare = flareElements();
  for (size_t i = 0; i < flare.size(); ++i)
    if (!files.writePicture(level / (std::string(flare[i].sprite) + ".tga"),
                            drawFlareElement(static_cast<int>(i)), error))
      return false;
  return true;
}

}  // namespace

bool writeDemoGame(const std::string& folder, const Progress& progress, std::string& error) {
  GameFiles files(folder, progress);
  const fs::path level = kLevelFolder;
  files.report("settings and level file");
  if (!writeSettings(files, error)) return false;
  files.report("script");
  if (!files.write(level / "script.lst", textBytes(levelScript()), error)) return false;
  files.report("pictures");
  if (!writePictures(files, error)) return false;
  files.report("intro movie");
  if (!files.write(level / kIntroMovie, introMovie(), error)) return false;

  files.report("scene 1/4: the study");
  const Layout study = studyLayout();
  if (!files.write(level / kStudyWarp, cubeWarp(*makeStudy()), error) ||
      !files.write(level / "study.zon", zoneFile(zonesOf(study.eye, study.zones)), error))
    return false;
  files.report("scene 2/4: the note");
  if (!files.write(level / kNoteWarp, pictureWarp(drawNote()), error) ||
      !files.write(level / "note.zon", zoneFile({wholePicture()}), error))
    return false;
  files.report("scene 3/4: the hall");
  const Layout hall = hallLayout();
  if (!files.write(level / kHallWarp, cubeWarp(*makeHall()), error) ||
      !files.write(level / "hall.zon", zoneFile(zonesOf(hall.eye, hall.zones)), error))
    return false;
  files.report("scene 4/4: the garden (packaged)");
  const Layout garden = gardenLayout();
  if (!writeGardenPackage(files, cubeWarp(*makeGarden()),
                          zoneFile(zonesOf(garden.eye, garden.zones)), error))
    return false;
  return files.write("README.txt", textBytes(kReadme), error);
}

}  // namespace demo
