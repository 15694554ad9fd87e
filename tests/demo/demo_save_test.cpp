// Saved games in the demo, played by the real panoplay program headless: a game saved in
// the garden through the Escape menu, the program quit and started again, and the save
// loaded from the title lands in the same scene with the same variables.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/demo/demo_game.h"

namespace {

using demotest::click;
using demotest::DemoGame;
using demotest::press;
using demotest::RunResult;
using demotest::variables;

// The last warp the run logged as loaded.
std::string lastWarp(const RunResult& run) {
  std::string last;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "log  ", suffix = " loaded";
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      last = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  }
  return last;
}

TEST(DemoSave, AGameSavedInTheGardenLoadsFromTheTitleIntoTheSameScene) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  // New game, the key, the door, the garden door; in the garden Escape, then 1.
  const std::string toTheGarden = click(5) + click(40) + click(160) + click(210);
  const RunResult saving = demo.play(toTheGarden + press(420, 27) + press(440, 49), 480);
  ASSERT_EQ(saving.exitCode, 0) << saving.err;
  EXPECT_EQ(saving.err.find("log !"), std::string::npos) << saving.err;
  EXPECT_EQ(lastWarp(saving), "garden.vr");
  const std::map<std::string, std::string> saved = variables(saving);
  EXPECT_EQ(saved.at("HasKey"), "1");
  EXPECT_EQ(saved.at("DoorOpen"), "1");
  ASSERT_TRUE(std::filesystem::exists(demo.tree("game/save_01.dat")));

  testfiles::TempTree scratch;
  const RunResult info =
      demotest::runIn(demo.tree("game"), demotest::panotool() + " save-info save_01.dat", scratch);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out.rfind("level garden\nambient amb_garden.wav\n", 0), 0u) << info.out;

  // Started again: 1 on the title loads the first slot.
  const RunResult loading = demo.play(press(5, 49), 60);
  ASSERT_EQ(loading.exitCode, 0) << loading.err;
  EXPECT_EQ(loading.err.find("log !"), std::string::npos) << loading.err;
  EXPECT_EQ(lastWarp(loading), "garden.vr");
  EXPECT_EQ(variables(loading), saved);
}

// A game installed where its player cannot write (here: the superuser's copy, played by
// nobody; or a folder made read-only for an ordinary user) saves in the user's data folder
// and loads from there.
TEST(DemoSave, AReadOnlyGameSavesInTheUsersDataFolder) {
  namespace fs = std::filesystem;
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const std::string game = demo.copyGame();
  const bool superuser = std::system("test \"$(id -u)\" = 0") == 0;
  const std::string data = demo.tree("data");
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  demotest::PlayOptions asTheUser;
  std::string& launcher = asTheUser.launcher;
  launcher = "XDG_DATA_HOME='" + data + "'";
  if (superuser) {
    launcher += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  } else {
    fs::permissions(game, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  const std::string toTheGarden = click(5) + click(40) + click(160) + click(210);
  const RunResult saving = demo.play(toTheGarden + press(420, 27) + press(440, 49), 480, asTheUser);
  ASSERT_EQ(saving.exitCode, 0) << saving.err;
  EXPECT_FALSE(fs::exists(game + "/save_01.dat"));
  EXPECT_TRUE(fs::exists(data + "/panoplay/game/save_01.dat"));
  const RunResult loading = demo.play(press(5, 49), 60, asTheUser);
  ASSERT_EQ(loading.exitCode, 0) << loading.err;
  EXPECT_EQ(lastWarp(loading), "garden.vr");
  EXPECT_EQ(variables(loading), variables(saving));
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);
}

TEST(DemoSave, LoadingAnEmptySlotStaysOnTheTitle) {
  DemoGame demo;
  ASSERT_EQ(demo.error(), "");
  const RunResult run = demo.play(press(5, 50), 40);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(lastWarp(run), "title.vr");
}

}  // namespace
