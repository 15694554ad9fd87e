/*
 * Builds a complete game folder out of generated scripts, pictures, scenes and sounds. Control
 * starts in writeDemoGame, which makes the settings, the title, the files of both playable levels,
 * the four scenes and the readme in turn. One GameFiles object puts the game folder in front of
 * the relative paths and does the writing. Canvases become TGA sprites or picture warps, while
 * scenes are painted as cubes and become cube warps. The steps return false with the error filled
 * in, and the first failure ends the run, leaving files already written in place.
 */
#include "tools/demo/game.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "data/package_files.h"
#include "data/package_writer.h"
#include "media/dct_encoder.h"
#include "media/warp_writer.h"
#include "tools/demo/animations.h"
#include "tools/demo/canvas.h"
#include "tools/demo/intro.h"
#include "tools/demo/menus.h"
#include "tools/demo/pictures.h"
#include "tools/demo/scenes.h"
#include "tools/demo/script.h"
#include "tools/demo/sounds.h"
#include "tools/demo/zones.h"
#include "tools/imageio/image_io.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

// These folder names also serve as the NAME and PATH of the levels in demo.wbm, so the files and
// the level list stay in step.
constexpr const char* kTitleFolder = "title";
constexpr const char* kLevelFolder = "house";
constexpr const char* kGardenFolder = "garden";
// Used both as the file's name and as the name recorded in directory.pkh; the two have to agree.
constexpr const char* kGardenPackage = "garden.pak";
// Warp coding quality: the scenes are smooth, so this keeps them sharp and small enough.
constexpr int kWarpQuality = 85;
// Rays a pixel along each side when painting the panoramas.
constexpr int kSamples = 2;

using Bytes = std::vector<uint8_t>;

// Copies the characters as they are, with no terminator and no line-ending conversion, so each
// text brings its own endings.
Bytes textBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The files of the game by path under the game folder, in the order they are made.
class GameFiles {
 public:
  GameFiles(fs::path folder, const Progress& progress)
      : folder_(std::move(folder)), progress_(progress) {}

  // Replaces the file if it exists, which lets a game be written again over an old one. A folder
  // that cannot be created needs no check of its own: the stream then fails to open, and the test
  // after writing reports it.
  bool write(const fs::path& relative, const Bytes& bytes, std::string& error) {
    const fs::path path = folder_ / relative;
    std::error_code failure;
    fs::create_directories(path.parent_path(), failure);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Small files may still sit in the stream's buffer after write, so the result is tested only
    // once flush has pushed them out. A failed open is caught here too, because the stream stays
    // in its failed state.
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
    // Alpha is kept, so the parts of a sprite that were never painted stay transparent.
    return imageio::writeTga(path.string(), canvas.toImage(true), error);
  }

  void report(const std::string& step) const {
    // An empty function is allowed and means that no progress is reported.
    if (progress_) progress_(step);
  }

 private:
  fs::path folder_;
  // Held by reference, so the function must outlive this object. The one made in writeDemoGame
  // refers to that function's own parameter, which does.
  const Progress& progress_;
};

// The layout and quality are given twice, once to code the pixels and once to describe them in the
// warp file. Both calls must get the same values, or the file would misdescribe its payload.
Bytes cubeWarp(const Scene& scene) {
  std::vector<uint8_t> cube;
  paintCube(scene, kSamples, cube);
  const Bytes payload =
      media::EncodeDctImage(cube.data(), media::DctLayout::Cube, kWarpQuality, nullptr);
  return media::MakeImageWarpFile(media::DctLayout::Cube, kWarpQuality, payload);
}

Bytes pictureWarp(const Canvas& picture) {
  // Warps take three bytes a pixel, so alpha is dropped here, and a picture has to be painted over
  // its whole area to look right.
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
  // The directory opens with the package's name and the hall as its link warp; the entry names
  // follow in the loop.
  appendNameChunk(directory, PackageId, kGardenPackage);
  appendNameChunk(directory, PackageLinkWarpId, kHallWarp);
  const std::pair<const char*, const Bytes*> entries[] = {{kGardenWarp, &warp},
                                                          {"garden.zon", &zones}};
  // Each entry goes to two places: its data into the package and its name into the directory. Both
  // are built in memory, so an entry that cannot be compressed returns before either file is
  // written.
  for (const auto& [name, bytes] : entries) {
    if (!appendEntryChunks(package, name, bytes->data(), static_cast<uint32_t>(bytes->size()))) {
      error = std::string(kGardenPackage) + ": entry " + name + " cannot be compressed";
      return false;
    }
    appendNameChunk(directory, PackageEntryId, name);
  }
  // The package is written first. If that fails, the directory listing it is not written.
  return files.write(kGardenPackage, package, error) &&
         files.write("directory.pkh", directory, error);
}

bool writeSettings(GameFiles& files, std::string& error) {
  // The title comes first: the first installed level is where the game starts.
  std::string levels = "[GAME]\r\nLEVELS=3\r\n";
  // LEVELS in the header above, the length of this array and the loop bound all have to be 3
  // together. Index 1, for example, gives [LEVEL_1] with NAME=house and PATH=house.
  const char* folders[] = {kTitleFolder, kLevelFolder, kGardenFolder};
  for (int i = 0; i < 3; ++i) {
    levels += "\r\n[LEVEL_" + std::to_string(i) + "]\r\nMEDIA=HD\r\nNAME=" + folders[i] +
              "\r\nPATH=" + folders[i] + "\r\n";
  }
  // MODE 0: the software renderer.
  return files.write("game.ini", textBytes("[ENGINE]\r\nMODE=0\r\n"), error) &&
         files.write("demo.wbm", textBytes(levels), error);
}

// The text repeats facts that are set elsewhere, such as the folder names, the three save slots,
// the keys and the timer's file names, so a change to any of them has to be made here as well.
const char kReadme[] =
    "THE SUNDIAL - the panoplay demo game\n"
    "====================================\n"
    "\n"
    "Your uncle Tobias has left you his house. You wake in his study.\n"
    "\n"
    "The title\n"
    "- A short intro movie plays first; Escape or Space skips it.\n"
    "- Click, or press N, for a new game.\n"
    "- 1, 2 or 3 loads the game saved in that slot (its picture is shown above the\n"
    "  number); C continues from slot 1. Q quits.\n"
    "\n"
    "How to play\n"
    "- Move the mouse to look around; the ring in the middle of the screen is where\n"
    "  you point. It turns golden over things you can use, and a caption names them.\n"
    "- Click (left button) to use what you point at: take things, open doors, read.\n"
    "- Backspace takes you back to the scene you came from (in the garden: back into\n"
    "  the house).\n"
    "- Once the study door is open, H takes you straight to the hall.\n"
    "- Escape opens the save menu: 1, 2 or 3 saves the game in that slot, Backspace\n"
    "  goes back to the game. F5 quick-saves and F6 quick-loads at any time. There is\n"
    "  no saving while a countdown runs.\n"
    "- Close the window to stop playing.\n"
    "\n"
    "What to do (spoilers)\n"
    "1. Take the brass key from the desk in front of you.\n"
    "2. Read the note beside it (click the note, wait for its seal to be pressed;\n"
    "   click again to put it down).\n"
    "3. Open the door on the right with the key and walk into the hall.\n"
    "4. Go through the garden door at the end of the hall.\n"
    "5. Find the sundial in the garden and read its inscription.\n"
    "6. A countdown starts: pick a rose (click the rose bed) before it runs out.\n"
    "\n"
    "Listen: a clock ticks on the study's shelves and birds sing behind the roses;\n"
    "both sound from where they are as you turn.\n"
    "\n"
    "Files\n"
    "demo.wbm and game.ini start the game. It has three levels, each a folder with its\n"
    "script (script.lst): title/ (the title and its menu), house/ (the study, the note\n"
    "and the hall) and garden/. The folders hold the scenes (*.vr), their hot spots\n"
    "(*.zon), the pictures (*.tga; the countdown's faces are Timer_00.cur to\n"
    "Timer_10.cur, the hall's light is light.tga) and the sounds (*.wav). The garden's\n"
    "scene and hot spots are inside the package garden.pak, listed in directory.pkh.\n"
    "Saved games are save_01.dat to save_03.dat here (or, when this folder is\n"
    "read-only, in ~/.local/share/panoplay/ under this folder's name).\n"
    "Everything here was made by `panotool demo`; run\n"
    "`panotool script-check house/script.lst` to see how a script compiles and\n"
    "`panotool save-info save_01.dat` to see what a save holds.\n";

// Kept apart from writePictures because the title needs the two cursors but none of the keys,
// captions or flares.
bool writeCursors(GameFiles& files, const fs::path& level, std::string& error) {
  return files.writePicture(level / "cursor.tga", drawCursor(), error) &&
         files.writePicture(level / "cursor_over.tga", drawCursorOverZone(), error);
}

// The pictures every level of the house and garden loads.
bool writePictures(GameFiles& files, const fs::path& level, std::string& error) {
  if (!writeCursors(files, level, error) ||
      !files.writePicture(level / "key.tga", drawKeySprite(), error))
    return false;
  // The frames are numbered from 0 without padding: keyicon0.tga, keyicon1.tga and so on, up to
  // kKeyIconFrames - 1.
  for (int frame = 0; frame < kKeyIconFrames; ++frame)
    if (!files.writePicture(level / ("keyicon" + std::to_string(frame) + ".tga"),
                            drawKeyIcon(frame), error))
      return false;
  for (const Caption& caption : captions())
    if (!files.writePicture(level / (std::string(caption.sprite) + ".tga"), drawCaption(caption),
                            error))
      return false;
  const auto& flare = flareElements();
  // The same index picks the sprite's name and the drawing, so each picture lands under the name
  // of its own element.
  for (size_t i = 0; i < flare.size(); ++i)
    if (!files.writePicture(level / (std::string(flare[i].sprite) + ".tga"),
                            drawFlareElement(static_cast<int>(i)), error))
      return false;
  return true;
}

// Walks through all the game's sounds and writes those whose file name is in the list. A name that
// matches no sound writes nothing and still gives true, so the spelling must be the one used in
// gameSounds.
bool writeSounds(GameFiles& files, const fs::path& level, std::initializer_list<const char*> names,
                 std::string& error) {
  for (const GameSound& sound : gameSounds())
    for (const char* name : names)
      if (std::string(name) == sound.file &&
          !files.write(level / name, waveFile(sound.samples), error))
        return false;
  return true;
}

// A menu: its picture as the menu's warp and as each choice's warp, and a zone file whose
// one zone is the whole picture.
bool writeMenu(GameFiles& files, const fs::path& level, const Canvas& picture,
               const std::vector<const char*>& warps, const char* zoneFileName,
               std::string& error) {
  // Coded once and written under every name, so going from the menu to one of its choices leaves
  // the same picture on the screen.
  const Bytes warp = pictureWarp(picture);
  for (const char* name : warps)
    if (!files.write(level / name, warp, error)) return false;
  return files.write(level / zoneFileName, zoneFile({wholePicture()}), error);
}

bool writeSaveMenu(GameFiles& files, const fs::path& level, std::string& error) {
  // The menu's own warp leads the list and the choices follow. House and garden both get this set,
  // as each level folder carries its own files.
  std::vector<const char*> warps = {kSaveMenuWarp};
  warps.insert(warps.end(), std::begin(kSaveChoices), std::end(kSaveChoices));
  return writeMenu(files, level, drawSaveMenu(), warps, "menu.zon", error);
}

// The title level is complete after this call except for the intro movie, which writeDemoGame adds
// to the same folder.
bool writeTitle(GameFiles& files, std::string& error) {
  const fs::path level = kTitleFolder;
  std::vector<const char*> warps = {kTitleWarp};
  warps.insert(warps.end(), std::begin(kTitleChoices), std::end(kTitleChoices));
  return files.write(level / "script.lst", textBytes(titleScript()), error) &&
         writeCursors(files, level, error) &&
         writeMenu(files, level, drawTitle(), warps, "title.zon", error) &&
         writeSounds(files, level, {"music_title.wav"}, error);
}

bool writeTimerFaces(GameFiles& files, const fs::path& level, std::string& error) {
  // Both ends are included, so there are kTimerSteps + 1 faces. A value of 3 gives Timer_03.cur.
  // The contents are TGA like the other pictures, whatever the extension says.
  for (int tenths = 0; tenths <= kTimerSteps; ++tenths) {
    char name[32];
    std::snprintf(name, sizeof name, "Timer_%02d.cur", tenths);
    if (!files.writePicture(level / name, drawTimerFace(tenths), error)) return false;
  }
  return true;
}

}  // namespace

// Each part is reported before it is made, so the last line reported names the part that failed.
bool writeDemoGame(const std::string& folder, const Progress& progress, std::string& error) {
  GameFiles files(folder, progress);
  const fs::path level = kLevelFolder, garden = kGardenFolder;
  files.report("settings and level file");
  if (!writeSettings(files, error)) return false;
  files.report("the title");
  if (!writeTitle(files, error)) return false;
  files.report("intro movie");
  if (!files.write(fs::path(kTitleFolder) / kIntroMovie, introMovie(), error)) return false;
  files.report("scripts, pictures and sounds");
  // The calls run from left to right and stop at the first that fails, so the error belongs to
  // that file and is not overwritten by a later one.
  if (!files.write(level / "script.lst", textBytes(houseScript()), error) ||
      !files.write(garden / "script.lst", textBytes(gardenScript()), error) ||
      !writePictures(files, level, error) || !writePictures(files, garden, error) ||
      !files.writePicture(level / "light.tga", drawHallLight(), error) ||
      !writeTimerFaces(files, garden, error) || !writeSaveMenu(files, level, error) ||
      !writeSaveMenu(files, garden, error) ||
      !writeSounds(files, level, {"amb_house.wav", "clock.wav", "door.wav", "chime.wav"}, error) ||
      !writeSounds(files, garden, {"amb_garden.wav", "birds.wav", "door.wav"}, error))
    return false;

  files.report("scene 1/4: the study");
  // The layout supplies both the zones and the eye they are seen from. That eye has to be the
  // point the scene is painted from, or the hot spots would not lie over the objects in the
  // picture.
  const Layout study = studyLayout();
  if (!files.write(level / kStudyWarp, cubeWarp(*makeStudy()), error) ||
      !files.write(level / "study.zon", zoneFile(zonesOf(study.eye, study.zones)), error))
    return false;
  files.report("scene 2/4: the note");
  // The animation blocks are appended to a finished warp file, whose header size is then updated,
  // so the still must be wrapped first. The still and the frames share one quality and the same
  // candle drawing, which lets the blocks blend into the picture around them.
  if (!files.write(level / kNoteWarp,
                   addNoteAnimations(pictureWarp(drawNoteWithCandle()), kWarpQuality), error) ||
      !files.write(level / "note.zon", zoneFile({wholePicture()}), error))
    return false;
  files.report("scene 3/4: the hall");
  const Layout hall = hallLayout();
  // Painting and coding a cube is the slow part, so the hall is made once and its bytes are
  // written to both levels.
  const Bytes hallWarp = cubeWarp(*makeHall());
  const Bytes hallZones = zoneFile(zonesOf(hall.eye, hall.zones));
  // The garden level keeps the hall too: the engine shows it when the garden's package is
  // missing, and its entry leads back into the house.
  if (!files.write(level / kHallWarp, hallWarp, error) ||
      !files.write(level / "hall.zon", hallZones, error) ||
      !files.write(garden / kHallWarp, hallWarp, error) ||
      !files.write(garden / "hall.zon", hallZones, error))
    return false;
  files.report("scene 4/4: the garden (packaged)");
  const Layout gardenScene = gardenLayout();
  // The garden's scene and zones go only into the package; its folder holds the script, pictures,
  // sounds, menu and the copy of the hall.
  if (!writeGardenPackage(files, cubeWarp(*makeGarden()),
                          zoneFile(zonesOf(gardenScene.eye, gardenScene.zones)), error))
    return false;
  return files.write("README.txt", textBytes(kReadme), error);
}

}  // namespace demo
