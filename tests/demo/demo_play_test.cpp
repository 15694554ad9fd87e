// The demo game played by the real panoplay program, headless, with recorded input: from
// warp to warp through its doors, with the key, the note and the sundial remembered in its
// variables, and frames that change with the view.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/demo/demo_game.h"
#include "tools/imageio/image_io.h"

namespace {

using demotest::DemoGame;
using demotest::RunResult;

// A left click pressed before `frame` and released two frames later.
std::string click(int frame) {
  return std::to_string(frame) + " button_down left\n" + std::to_string(frame + 2) +
         " button_up left\n";
}
// A key pressed and released.
std::string press(int frame, int key) {
  return std::to_string(frame) + " key_down " + std::to_string(key) + "\n" +
         std::to_string(frame + 2) + " key_up " + std::to_string(key) + "\n";
}
// The pointer moved from the middle of the screen by (dx, dy): the view turns that way.
std::string turn(int frame, int dx, int dy) {
  return std::to_string(frame) + " mouse_move " + std::to_string(320 + dx) + " " +
         std::to_string(240 + dy) + "\n";
}

// The warps whose " NAME loaded" lines the run logged, in order.
std::vector<std::string> loadedWarps(const RunResult& run) {
  std::vector<std::string> warps;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "log  ", suffix = " loaded";
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      warps.push_back(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
  }
  return warps;
}

// The variables printed at the end of the run.
std::map<std::string, std::string> variables(const RunResult& run) {
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string word, name, value; lines >> word >> name >> value;)
    if (word == "var") values[name] = value;
  return values;
}

// Error messages of the run (they begin with '!').
std::string errors(const RunResult& run) {
  std::string found;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("log !", 0) == 0) found += line + "\n";
  return found;
}

class DemoPlay : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(demo_.error(), ""); }

  RunResult play(const std::string& replay, int frames, const std::string& framesFolder = "",
                 const std::string& options = "") {
    RunResult run = demo_.play(replay, frames, framesFolder, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(errors(run), "");
    return run;
  }

  DemoGame demo_;
};

// Key, door, garden door, sundial, then Backspace back to the hall.
std::string walkToTheGarden() {
  return click(30) + click(150) + click(200) + click(360) + press(400, 8);
}

TEST_F(DemoPlay, TheKeyOpensTheDoorThroughTheHallIntoTheGardenAndBackspaceGoesBack) {
  const RunResult run = play(walkToTheGarden(), 450);
  EXPECT_EQ(loadedWarps(run),
            (std::vector<std::string>{"study.vr", "hall.vr", "garden.vr", "hall.vr"}));
  const auto vars = variables(run);
  EXPECT_EQ(vars.at("HasKey"), "1");
  EXPECT_EQ(vars.at("DoorOpen"), "1");
  EXPECT_EQ(vars.at("LockedTries"), "0");
  EXPECT_EQ(vars.at("GardenVisits"), "1");
  EXPECT_EQ(vars.at("Arrival"), "0");
  EXPECT_EQ(vars.at("NoteRead"), "0");
  EXPECT_EQ(vars.at("SundialRead"), "0") << "without the note the inscription stays a riddle";
}

// The house as a level on CD and the garden's package, both on a disc image whose names
// are in other letter cases than the game's data gives them, played through --cd.
TEST_F(DemoPlay, TheHouseAndTheGardensPackagePlayFromADiscImage) {
  namespace fs = std::filesystem;
  const std::string game = demo_.copyGame(), disc = demo_.tree("disc");
  fs::create_directories(disc + "/MOVIES");
  fs::rename(game + "/house", disc + "/HOUSE");
  for (const auto& entry : fs::directory_iterator(disc + "/HOUSE")) {
    std::string upper = entry.path().filename().string();
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    fs::rename(entry.path(), disc + "/HOUSE/" + upper);
  }
  fs::rename(game + "/garden.pak", disc + "/Garden.PAK");
  std::ofstream(disc + "/MOVIES/Intro.MOV") << "a movie opens by name; it does not play yet";
  std::ifstream levels(game + "/demo.wbm");
  std::string text((std::istreambuf_iterator<char>(levels)), {});
  const size_t media = text.find("MEDIA=HD");
  ASSERT_NE(media, std::string::npos);
  text.replace(media, 8, "MEDIA=CD\nCDINDEX=1");
  std::ofstream(game + "/demo.wbm") << text;
  const std::string image = demo_.tree("sundial.iso");
  ASSERT_EQ(std::system(("genisoimage -quiet -J -R -o '" + image + "' '" + disc + "'").c_str()), 0);

  const RunResult run = play(walkToTheGarden(), 450, "", "--cd '" + image + "'");
  EXPECT_EQ(loadedWarps(run),
            (std::vector<std::string>{"study.vr", "hall.vr", "garden.vr", "hall.vr"}));
  EXPECT_EQ(variables(run).at("GardenVisits"), "1");
}

TEST_F(DemoPlay, WithoutTheGardensPackageTheGardenDoorLeadsBackIntoTheHall) {
  std::filesystem::remove(demo_.copyGame() + "/garden.pak");
  const RunResult run = play(click(30) + click(150) + click(200), 300);
  EXPECT_EQ(loadedWarps(run), (std::vector<std::string>{"study.vr", "hall.vr", "hall.vr"}));
  const auto vars = variables(run);
  EXPECT_EQ(vars.at("GardenVisits"), "0");
  EXPECT_EQ(vars.at("Arrival"), "0");
}

TEST_F(DemoPlay, ReadingTheNoteFirstLetsTheSundialEndTheGame) {
  // Turn left onto the note, read it, put it down (back to the study), turn back onto the
  // key, then the same way out as above.
  const std::string replay = turn(10, -60, 0) + click(60) + click(100) + turn(130, 60, 0) +
                             click(180) + click(300) + click(340) + click(500);
  const RunResult run = play(replay, 540);
  EXPECT_EQ(loadedWarps(run),
            (std::vector<std::string>{"study.vr", "note.vr", "study.vr", "hall.vr", "garden.vr"}));
  const auto vars = variables(run);
  EXPECT_EQ(vars.at("NoteRead"), "1");
  EXPECT_EQ(vars.at("HasKey"), "1");
  EXPECT_EQ(vars.at("SundialRead"), "1");
}

TEST_F(DemoPlay, WithoutTheKeyTheDoorStaysShutAndCountsTheTries) {
  // Four turns to the right bring the door in front; three clicks on it.
  const std::string replay = turn(10, 100, 0) + turn(60, 100, 0) + turn(110, 100, 0) +
                             turn(160, 100, 0) + click(230) + click(250) + click(270);
  const RunResult run = play(replay, 300);
  EXPECT_EQ(loadedWarps(run), (std::vector<std::string>{"study.vr"}));
  const auto vars = variables(run);
  EXPECT_EQ(vars.at("LockedTries"), "3");
  EXPECT_EQ(vars.at("DoorOpen"), "0");
  EXPECT_EQ(vars.at("HasKey"), "0");
}

TEST_F(DemoPlay, AClickOnTheWindowZoomsIn) {
  const RunResult run = play(turn(10, 0, -60) + click(60), 140);
  EXPECT_EQ(variables(run).at("Zoomed"), "1");
}

// Mean absolute difference of the red, green and blue bytes of two frames.
double difference(const std::string& a, const std::string& b) {
  imageio::RgbImage first, second;
  std::string error;
  EXPECT_TRUE(imageio::readImage(a, first, error)) << error;
  EXPECT_TRUE(imageio::readImage(b, second, error)) << error;
  if (first.pixels.size() != second.pixels.size() || first.pixels.empty()) return -1;
  double sum = 0;
  for (size_t i = 0; i < first.pixels.size(); ++i)
    sum += std::abs(int(first.pixels[i]) - int(second.pixels[i]));
  return sum / first.pixels.size();
}

TEST_F(DemoPlay, FramesChangeWithTheViewAndTheScene) {
  // The key (the view turns to the door), then the door. (Few frames: writing each one
  // takes the program a while.)
  play(click(12) + click(110), 116, "frames");
  const auto frame = [this](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%06d.png", number);
    return demo_.tree(name);
  };
  // Nothing moves while the player stands still...
  EXPECT_EQ(difference(frame(5), frame(8)), 0.0);
  // ...but turning to the door and entering the hall each change the picture.
  const int views[] = {5, 105, 115};
  for (int a : views)
    for (int b : views)
      if (a < b) {
        EXPECT_GT(difference(frame(a), frame(b)), 10.0) << a << " and " << b;
      }
}

}  // namespace
