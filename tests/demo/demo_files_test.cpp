// The demo game's files: written the same every time, complete, and consistent with what
// the engine expects of them (script, warps, zone files, pictures, package, settings).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "data/package_files.h"
#include "data/stream.h"
#include "media/warp_file.h"
#include "tests/demo/demo_game.h"
#include "tools/imageio/image_io.h"

namespace {

namespace fs = std::filesystem;
using demotest::DemoGame;
using demotest::readFile;

// The blank-separated words of each line of `text` that starts with `first`.
std::vector<std::vector<std::string>> linesStartingWith(const std::string& text,
                                                        const std::string& first) {
  std::vector<std::vector<std::string>> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty() && fields[0] == first) found.push_back(fields);
  }
  return found;
}

// Every file under `root` by relative path, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).string()] = readFile(entry.path().string());
  return files;
}

TEST(DemoGameFiles, EveryRunWritesTheSameBytesAndRewritesAnExistingGame) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const auto first = filesUnder(demo.game());
  // Another run into a fresh folder, and one more over that game, give the same bytes.
  const auto fresh = demo.generate("again");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  EXPECT_NE(fresh.err.find("demo: scene 4/4"), std::string::npos) << "progress is reported";
  ASSERT_EQ(demo.generate("again").exitCode, 0);
  const auto other = filesUnder(demo.tree("again"));
  ASSERT_EQ(other.size(), first.size());
  for (const auto& [name, bytes] : first) {
    ASSERT_TRUE(other.count(name)) << name;
    EXPECT_TRUE(other.at(name) == bytes) << name << " differs";
  }
}

TEST(DemoGameFiles, BadCommandLinesAndUnwritableFolders) {
  testfiles::TempTree scratch;
  EXPECT_EQ(demotest::runIn(scratch.path(), demotest::panotool() + " demo", scratch).exitCode, 2);
  EXPECT_EQ(demotest::runIn(scratch.path(), demotest::panotool() + " demo a b", scratch).exitCode,
            2);
  const auto help = demotest::runIn(scratch.path(), demotest::panotool() + " demo --help", scratch);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("OUTDIR"), std::string::npos);
  // A file where the game folder should be.
  scratch.write("blocked", "x");
  const auto blocked = demotest::runIn(
      scratch.path(), demotest::panotool() + " demo '" + scratch.path("blocked") + "'", scratch);
  EXPECT_EQ(blocked.exitCode, 1);
  EXPECT_NE(blocked.err.find("blocked"), std::string::npos) << blocked.err;
}

// The warps of a level's script as script-check lists them ("FILE ZONEFILE"), and the
// number of its zones; every zone block has an IN, OUT or CLIC block or is an entry zone.
struct CheckedScript {
  std::vector<std::string> warps;
  int zones = 0;
};

CheckedScript checkScript(const DemoGame& demo, const std::string& script) {
  testfiles::TempTree scratch;
  const auto check =
      demotest::runIn(demo.game(), demotest::panotool() + " script-check " + script, scratch);
  EXPECT_EQ(check.exitCode, 0) << check.out;
  EXPECT_EQ(check.out.find("log !"), std::string::npos) << check.out;
  CheckedScript checked;
  for (const auto& fields : linesStartingWith(check.out, "warp")) {
    EXPECT_EQ(fields.size(), 5u);
    if (fields.size() == 5) checked.warps.push_back(fields[2] + " " + fields[3]);
  }
  for (const auto& fields : linesStartingWith(check.out, "zone")) {
    // zone W I INDEX LINE ENDLINE CLICLINE CLICEND INLINE INEND OUTLINE OUTEND
    EXPECT_EQ(fields.size(), 12u);
    if (fields.size() != 12) continue;
    ++checked.zones;
    const bool entry = fields[3] == "-1";
    const bool hasBlock = fields[6] != "0" || fields[8] != "0" || fields[10] != "0";
    EXPECT_TRUE(entry || hasBlock) << script << " " << fields[1] << " " << fields[2];
  }
  return checked;
}

const std::vector<std::string> kSaveMenuWarps = {"savemenu.vr menu.zon", "save1.vr menu.zon",
                                                 "save2.vr menu.zon", "save3.vr menu.zon",
                                                 "resume.vr menu.zon"};

TEST(DemoGameFiles, SettingsLevelFileAndScriptsCompileCleanly) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const std::string ini = readFile(demo.game("game.ini"));
  EXPECT_NE(ini.find("[ENGINE]"), std::string::npos);
  EXPECT_NE(ini.find("MODE=0"), std::string::npos) << "the software renderer";
  const std::string levels = readFile(demo.game("demo.wbm"));
  // The title first: the game starts with the first installed level.
  for (const char* line :
       {"[GAME]\r\nLEVELS=3", "[LEVEL_0]\r\nMEDIA=HD\r\nNAME=title\r\nPATH=title",
        "[LEVEL_1]\r\nMEDIA=HD\r\nNAME=house\r\nPATH=house",
        "[LEVEL_2]\r\nMEDIA=HD\r\nNAME=garden\r\nPATH=garden"})
    EXPECT_NE(levels.find(line), std::string::npos) << line;
  EXPECT_NE(readFile(demo.game("README.txt")).find("Backspace"), std::string::npos);

  // The warps in the order each level needs them: the first is where it starts.
  const CheckedScript title = checkScript(demo, "title/script.lst");
  EXPECT_EQ(title.warps, (std::vector<std::string>{"title.vr title.zon", "newgame.vr title.zon",
                                                   "load1.vr title.zon", "load2.vr title.zon",
                                                   "load3.vr title.zon", "quit.vr title.zon"}));
  EXPECT_EQ(title.zones, 7);  // the title's entry and click, one entry a choice
  const CheckedScript house = checkScript(demo, "house/script.lst");
  std::vector<std::string> houseWarps = {"study.vr study.zon", "note.vr note.zon",
                                         "hall.vr hall.zon"};
  houseWarps.insert(houseWarps.end(), kSaveMenuWarps.begin(), kSaveMenuWarps.end());
  EXPECT_EQ(house.warps, houseWarps);
  // Study: entry, key, five hot spots; note: entry, page; hall: entry, three; the menu's
  // warps: an entry each.
  EXPECT_EQ(house.zones, 7 + 2 + 4 + 5);
  const CheckedScript garden = checkScript(demo, "garden/script.lst");
  std::vector<std::string> gardenWarps = {"garden.vr garden.zon", "hall.vr hall.zon"};
  gardenWarps.insert(gardenWarps.end(), kSaveMenuWarps.begin(), kSaveMenuWarps.end());
  EXPECT_EQ(garden.warps, gardenWarps);
  EXPECT_EQ(garden.zones, 4 + 1 + 5);
}

// A loose file of the level folder, or an entry of the garden's package.
std::string gameData(const DemoGame& demo, const std::string& name) {
  if (fs::exists(demo.game("house/" + name))) return readFile(demo.game("house/" + name));
  const std::string package = demo.game("garden.pak");
  const uint32_t size = readEntry(package.c_str(), name.c_str(), nullptr, 0);
  std::string bytes(size, '\0');
  if (size == 0 || readEntry(package.c_str(), name.c_str(), bytes.data(), size) != size) return {};
  return bytes;
}

TEST(DemoGameFiles, TheGardenLivesInItsPackageWithTheHallAsLinkWarp) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const std::string directory = demo.game("directory.pkh");
  std::vector<std::string> packages, entries;
  ASSERT_EQ(listPackages(directory.c_str(), &packages), 1);
  EXPECT_EQ(packages[0], "garden.pak");
  ASSERT_EQ(listEntries(directory.c_str(), "garden.pak", &entries), 2);
  EXPECT_EQ(entries, (std::vector<std::string>{"garden.vr", "garden.zon"}));
  char link[128] = {};
  ASSERT_TRUE(readLinkWarp(directory.c_str(), "garden.pak", link, sizeof link));
  EXPECT_STREQ(link, "hall.vr");
  for (const std::string& name : entries) {
    EXPECT_FALSE(fs::exists(demo.game("house/" + name))) << name << " is only in the package";
    EXPECT_FALSE(fs::exists(demo.game("garden/" + name))) << name << " is only in the package";
    EXPECT_FALSE(gameData(demo, name).empty()) << name;
  }
}

// Mean and spread of the red channel of a decoded picture: a scene is not a flat colour.
double spread(const std::vector<uint16_t>& pixels) {
  double sum = 0, squares = 0;
  for (const uint16_t pixel : pixels) {
    const double red = pixel >> 11;
    sum += red;
    squares += red * red;
  }
  const double mean = sum / pixels.size();
  return std::sqrt(squares / pixels.size() - mean * mean);
}

TEST(DemoGameFiles, WarpsDecodeAsCubesOrThePictureAndZoneFilesHoldTheirShapes) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  struct Case {
    const char* warp;
    bool cube;
    const char* zones;
    size_t shapes;
  };
  const Case cases[] = {{"study.vr", true, "study.zon", 5},
                        {"note.vr", false, "note.zon", 1},
                        {"hall.vr", true, "hall.zon", 3},
                        {"garden.vr", true, "garden.zon", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warp);
    const std::string bytes = gameData(demo, c.warp);
    ASSERT_FALSE(bytes.empty());
    auto stream = createMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<uint16_t> cube(static_cast<size_t>(media::kCubeWidth) * media::kCubeHeight);
    std::vector<uint16_t> flat(static_cast<size_t>(media::kPictureWidth) * media::kPictureHeight);
    EXPECT_EQ(media::ReadCubeWarpImage(*stream, cube.data(), 16, nullptr), c.cube);
    EXPECT_EQ(media::ReadPictureWarpImage(*stream, flat.data(), 16, nullptr), !c.cube);
    EXPECT_GT(spread(c.cube ? cube : flat), 2.0) << "the scene has content";

    const std::string zones = gameData(demo, c.zones);
    ASSERT_EQ(zones.size(), 16 * c.shapes);
    for (size_t record = 0; record < c.shapes; ++record) {
      float edges[4];
      std::memcpy(edges, zones.data() + 16 * record, sizeof edges);
      for (int i = 0; i < 2; ++i) {
        EXPECT_GE(edges[i], 0.0f);
        EXPECT_LT(edges[i], 6.2831855f);
        EXPECT_GE(edges[2 + i], 0.0f);
        EXPECT_LE(edges[2 + i], 3.1415927f);
      }
      EXPECT_LT(edges[2], edges[3]) << "pitch edges low to high";
    }
  }
}

// The picture files of SPRITE_LOAD(name, file ...) and CURSOR_LOAD(slot, file ...) lines.
std::set<std::string> picturesLoadedBy(const std::string& script) {
  std::set<std::string> pictures;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("SPRITE_LOAD(", 0) != 0 && line.rfind("CURSOR_LOAD(", 0) != 0) continue;
    const size_t start = line.find(", ") + 2, end = line.find_first_of(",)", start);
    pictures.insert(line.substr(start, end - start));
  }
  return pictures;
}

// A 32-bit TGA of the level folder, read; its size and whether it has clear and drawn pixels.
struct Picture {
  int width = 0, height = 0;
  bool clear = false, drawn = false;
};

Picture readPicture(const std::string& path) {
  Picture picture;
  const std::string bytes = readFile(path);
  EXPECT_GE(bytes.size(), 18u);
  if (bytes.size() < 18) return picture;
  EXPECT_EQ(bytes[2], 2) << "uncompressed true colour";
  EXPECT_EQ(bytes[16], 32) << "32 bits with alpha";
  imageio::RgbImage image;
  std::string error;
  EXPECT_TRUE(imageio::readImage(path, image, error)) << error;
  EXPECT_EQ(image.channels, 4);
  picture.width = image.width;
  picture.height = image.height;
  for (size_t i = 3; i < image.pixels.size(); i += 4) {
    picture.clear |= image.pixels[i] == 0;
    picture.drawn |= image.pixels[i] > 40;
  }
  return picture;
}

TEST(DemoGameFiles, EveryPictureTheScriptsLoadIsATrueColourTgaWithAlpha) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const std::pair<const char*, size_t> levels[] = {{"title", 2}, {"house", 20}, {"garden", 20}};
  for (const auto& [level, least] : levels) {
    const std::string folder = std::string(level) + "/";
    const std::set<std::string> pictures =
        picturesLoadedBy(readFile(demo.game(folder + "script.lst")));
    EXPECT_GE(pictures.size(), least) << level;
    for (const std::string& name : pictures) {
      SCOPED_TRACE(folder + name);
      const Picture picture = readPicture(demo.game(folder + name));
      EXPECT_TRUE(picture.drawn) << "something is drawn";
      if (name.rfind("cursor", 0) == 0 || name == "key.tga") {
        EXPECT_TRUE(picture.clear) << "shaped";
      }
    }
  }
}

// The pictures the game commands load: the countdown's eleven faces and the hall's light.
TEST(DemoGameFiles, TheCountdownFacesAndTheLightArePicturesOfTheirSize) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  for (int step = 0; step <= 10; ++step) {
    char name[32];
    std::snprintf(name, sizeof name, "garden/Timer_%02d.cur", step);
    SCOPED_TRACE(name);
    const Picture face = readPicture(demo.game(name));
    EXPECT_EQ(face.width, 64);
    EXPECT_TRUE(face.drawn && face.clear);
  }
  const Picture light = readPicture(demo.game("house/light.tga"));
  EXPECT_EQ(light.width, 640);
  EXPECT_EQ(light.height, 480);
  EXPECT_TRUE(light.drawn && light.clear) << "a pool of light, dark at the edges";
}

}  // namespace
