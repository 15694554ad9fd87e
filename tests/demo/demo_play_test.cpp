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

using demotest::click;
using demotest::DemoGame;
using demotest::press;
using demotest::RunResult;
using demotest::variables;

// The pointer moved from the middle of the screen by (dx, dy): the view turns that way.
std::string turn(int frame, int dx, int dy) {
  return std::to_string(frame) + " mouse_move " + std::to_string(320 + dx) + " " +
         std::to_string(240 + dy) + "\n";
}

// The frames the title takes: a click on it at the start begins a new game, and the house
// is there before this many frames have passed.
constexpr int kTitleFrames = 10;

// The replay moved on by the title's frames, after the click that leaves the title.
std::string fromTheTitle(const std::string& replay) {
  std::string moved = click(2);
  std::istringstream lines(replay);
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    moved +=
        std::to_string(std::stoi(line.substr(0, blank)) + kTitleFrames) + line.substr(blank) + "\n";
  }
  return moved;
}

// The warps whose " NAME loaded" lines the run logged in the house and garden, in order
// (the title's are left out).
std::vector<std::string> loadedWarps(const RunResult& run) {
  std::vector<std::string> warps;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "log  ", suffix = " loaded";
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      warps.push_back(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
  }
  std::erase_if(warps,
                [](const std::string& warp) { return warp == "title.vr" || warp == "newgame.vr"; });
  return warps;
}

// The variables printed at the end of the run.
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

  // Plays from the title: a new game, then the replay in the house.
  RunResult play(const std::string& replay, int frames, const std::string& framesFolder = "",
                 const std::string& arguments = "") {
    demotest::PlayOptions options;
    options.framesFolder = framesFolder;
    options.arguments = arguments;
    RunResult run = demo_.play(fromTheTitle(replay), frames + kTitleFrames, options);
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
  // The garden is a level of its own: Backspace there leads back into the house (its first
  // scene, the study, sends the player on into the hall).
  const RunResult run = play(walkToTheGarden(), 560);
  EXPECT_EQ(loadedWarps(run), (std::vector<std::string>{"study.vr", "hall.vr", "garden.vr",
                                                        "hall.vr", "study.vr", "hall.vr"}));
  const auto vars = variables(run);
  EXPECT_EQ(vars.at("HasKey"), "1");
  EXPECT_EQ(vars.at("DoorOpen"), "1");
  EXPECT_EQ(vars.at("LockedTries"), "0");
  EXPECT_EQ(vars.at("GardenVisits"), "1");
  EXPECT_EQ(vars.at("Arrival"), "0");
  EXPECT_EQ(vars.at("NoteRead"), "0");
  EXPECT_EQ(vars.at("SundialRead"), "0") << "without the note the inscription stays a riddle";
}

// The README's recorded-input example does what the README says it does.
TEST_F(DemoPlay, TheReadmesReplayTakesTheKey) {
  const std::string readme = testfiles::readFile(PANOPLAY_SOURCE_DIR "/README.md");
  const size_t section = readme.find("### Recorded input");
  ASSERT_NE(section, std::string::npos);
  const size_t start = readme.find("```\n", section);
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```", start + 4);
  const std::string replay = readme.substr(start + 4, end - start - 4);
  ASSERT_NE(replay.find("button_down left"), std::string::npos) << replay;
  ASSERT_NE(readme.find("--frames 100", section), std::string::npos);
  // The README's replay starts with the intro movie and the title, as a player's recording
  // would: nothing is added to it.
  demotest::PlayOptions asRecorded;
  asRecorded.withIntro = true;
  const RunResult run = demo_.play(replay, 100, asRecorded);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(variables(run).at("HasKey"), "1") << replay;
}

// Every level (the title with its intro movie, the house, the garden) on CD, and the garden's
// package, all on a disc image whose names are in other letter cases than the game's data gives
// them, played through --cd.
TEST_F(DemoPlay, TheLevelsTheIntroMovieAndTheGardensPackagePlayFromADiscImage) {
  namespace fs = std::filesystem;
  const std::string game = demo_.copyGame(), disc = demo_.tree("disc");
  fs::create_directories(disc);
  for (const std::string level : {"title", "house", "garden"}) {
    std::string upperLevel = level;
    for (char& c : upperLevel) c = char(std::toupper(static_cast<unsigned char>(c)));
    fs::rename(game + "/" + level, disc + "/" + upperLevel);
    for (const auto& entry : fs::directory_iterator(disc + "/" + upperLevel)) {
      std::string upper = entry.path().filename().string();
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      fs::rename(entry.path(), disc + "/" + upperLevel + "/" + upper);
    }
  }
  fs::rename(game + "/garden.pak", disc + "/Garden.PAK");
  std::ifstream levels(game + "/demo.wbm");
  std::string text((std::istreambuf_iterator<char>(levels)), {});
  for (const std::string level : {"[LEVEL_0]", "[LEVEL_1]", "[LEVEL_2]"}) {
    const size_t media = text.find("MEDIA=HD", text.find(level));
    ASSERT_NE(media, std::string::npos) << level;
    text.replace(media, 8, "MEDIA=CD\nCDINDEX=1");
  }
  std::ofstream(game + "/demo.wbm") << text;
  const std::string image = demo_.tree("sundial.iso");
  ASSERT_EQ(std::system(("genisoimage -quiet -J -R -o '" + image + "' '" + disc + "'").c_str()), 0);

  const RunResult run = play(walkToTheGarden(), 560, "", "--cd '" + image + "'");
  EXPECT_NE(run.err.find("log  Movie 'intro.kine' ended after 1 frames"), std::string::npos)
      << run.err;
  EXPECT_EQ(loadedWarps(run), (std::vector<std::string>{"study.vr", "hall.vr", "garden.vr",
                                                        "hall.vr", "study.vr", "hall.vr"}));
  EXPECT_EQ(variables(run).at("GardenVisits"), "1");
}

TEST_F(DemoPlay, WithoutTheGardensPackageTheGardenDoorLeadsBackIntoTheHall) {
  std::filesystem::remove(demo_.copyGame() + "/garden.pak");
  const RunResult run = play(click(30) + click(150) + click(200), 420);
  EXPECT_EQ(loadedWarps(run),
            (std::vector<std::string>{"study.vr", "hall.vr", "hall.vr", "study.vr", "hall.vr"}));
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
    std::snprintf(name, sizeof name, "frames/frame_%06d.png", number + kTitleFrames);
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

// Summed absolute differences of two frames inside the rectangle [x0, x1) x [y0, y1), and
// outside it and `other`.
struct AreaDifference {
  double inside = 0, outside = 0;
};
AreaDifference areaDifference(const std::string& a, const std::string& b, const int (&area)[4],
                              const int (&other)[4]) {
  imageio::RgbImage first, second;
  std::string error;
  EXPECT_TRUE(imageio::readImage(a, first, error)) << error;
  EXPECT_TRUE(imageio::readImage(b, second, error)) << error;
  AreaDifference sums;
  if (first.pixels.size() != second.pixels.size()) return {-1, -1};
  const auto within = [](const int(&r)[4], int x, int y) {
    return x >= r[0] && x < r[2] && y >= r[1] && y < r[3];
  };
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (static_cast<size_t>(y) * first.width + x) * first.channels + c;
        const double d = std::abs(int(first.pixels[i]) - int(second.pixels[i]));
        if (within(area, x, y)) {
          sums.inside += d;
        } else if (!within(other, x, y)) {
          sums.outside += d;
        }
      }
  return sums;
}

// In the close-up of the note the candle's flame flickers on while nothing else moves, and
// the seal, pressed once, marks the note read.
TEST_F(DemoPlay, TheNotesCandleFlickersAndItsSealIsPressedOnce) {
  const RunResult run = play(turn(10, -60, 0) + click(60), 130, "frames");
  EXPECT_EQ(variables(run).at("NoteRead"), "1");
  const auto frame = [this](int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%06d.png", number);
    return demo_.tree(name);
  };
  const int flame[4] = {584, 352, 632, 408}, seal[4] = {224, 384, 288, 448};
  // The flame: a new picture every few frames, the seal done by the end of the run.
  int flameChanges = 0;
  for (int number = 100; number < 128; number += 4) {
    const AreaDifference step = areaDifference(frame(number), frame(number + 4), flame, seal);
    EXPECT_EQ(step.outside, 0.0) << "frames " << number << " and " << number + 4;
    flameChanges += step.inside > 0;
    EXPECT_EQ(areaDifference(frame(number), frame(number + 4), seal, flame).inside, 0.0)
        << "the seal stays as it was pressed";
  }
  EXPECT_GE(flameChanges, 4);
  EXPECT_GT(areaDifference(frame(70), frame(128), seal, flame).inside, 0.0)
      << "the seal was pressed while the note was shown";
}

}  // namespace
