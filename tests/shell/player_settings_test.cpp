// The player's settings file: read, damaged, overridden by the command line and written
// back; and the names of screen captures.
#include "shell/player_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/game_shell.h"
#include "shell/screen_capture.h"
#include "tests/engine/test_files.h"

namespace {

using platform::SdlFiltering;
using platform::SdlScaling;

struct SettingsCase {
  const char* name;
  const char* text;
  // {} stands for settings with nothing chosen.
  PlayerSettings expected;
  size_t warnings;
  // Looked for only when there is a warning, so the cases without one leave it empty.
  const char* warningPart;  // in the first warning
};
// A failing case is printed by its name.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.name;
}

// The same choices as the text of the "Everything" case, where mode=window becomes fullScreen =
// false and background_mute=no becomes muteInBackground = false. A setting added to that text has
// to be added here too.
PlayerSettings everything() {
  PlayerSettings all;
  all.fullScreen = false;
  all.windowScale = 3;
  all.scaling = SdlScaling::Integer;
  all.filtering = SdlFiltering::Nearest;
  all.rendererMode = SoftwareRenderer;
  all.muteInBackground = false;
  all.volume = 35;
  return all;
}

PlayerSettings onlyVolume(int volume) {
  PlayerSettings settings;
  settings.volume = volume;
  return settings;
}

class ParseSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(ParseSettings, GivesTheChoicesAndWarnsOfWhatItCannotUse) {
  std::vector<std::string> warnings;
  EXPECT_EQ(parseSettings(GetParam().text, "settings.ini", warnings), GetParam().expected);
  // Stops the test on a wrong count. The text checks that follow read only the first warning.
  ASSERT_EQ(warnings.size(), GetParam().warnings);
  if (!warnings.empty()) {
    EXPECT_NE(warnings[0].find("settings.ini"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(GetParam().warningPart), std::string::npos) << warnings[0];
  }
}

// Two degrees of trouble are told apart. A bad value or an unknown key costs just that key:
// volume=70 survives beside scaling=huge. A line that is no setting at all discards the whole
// file, even the good volume=5 before it, and gives one warning.
INSTANTIATE_TEST_SUITE_P(
    Files, ParseSettings,
    testing::Values(
        SettingsCase{"Empty", "", {}, 0, ""},
        SettingsCase{"Everything",
                     "[display]\nmode=window\nwindow_scale=3\nscaling=integer\n"
                     "filtering=nearest\nrenderer=software\n[sound]\nbackground_mute=no\n"
                     "volume=35\n",
                     everything(), 0, ""},
        SettingsCase{"BadValueLosesOnlyItsKey", "[display]\nscaling=huge\n[sound]\nvolume=70\n",
                     onlyVolume(70), 1, "'huge' is not one of fit or integer"},
        SettingsCase{"VolumeOutOfRange", "[sound]\nvolume=101\n", {}, 1, "0 to 100"},
        SettingsCase{
            "NegativeScale", "[display]\nwindow_scale=-1\n", {}, 1, "[display] window_scale"},
        SettingsCase{"UnknownKeyIsIgnored", "[sound]\nvolume=5\nbass=11\n", onlyVolume(5), 1,
                     "unknown setting"},
        SettingsCase{"DamagedFileGivesTheDefaults",
                     "[sound]\nvolume=5\nthis is not a setting\n",
                     {},
                     1,
                     "damaged"},
        SettingsCase{"BinaryJunk", "\x01\x02\xff\xfe[[[\n=\n", {}, 1, "damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, WrittenSettingsReadBackTheSame) {
  testfiles::TempTree tree;
  // The test makes neither config nor panoplay itself, so the write has to cope with folders that
  // are not there yet.
  const std::string path = tree.path("config/panoplay/settings.ini");
  std::string error;
  ASSERT_TRUE(writeSettingsFile(path, everything(), error)) << error;
  std::vector<std::string> warnings;
  EXPECT_EQ(readSettingsFile(path, warnings), everything());
  EXPECT_TRUE(warnings.empty());
  // The second write must replace the first one's content: a window_scale=3 left over from it
  // would make the comparison below fail.
  ASSERT_TRUE(writeSettingsFile(path, onlyVolume(9), error)) << error;
  EXPECT_EQ(readSettingsFile(path, warnings), onlyVolume(9));
}

TEST(SettingsFile, AMissingFileChoosesNothingWithoutAWarning) {
  testfiles::TempTree tree;
  std::vector<std::string> warnings;
  EXPECT_EQ(readSettingsFile(tree.path("none.ini"), warnings), PlayerSettings{});
  EXPECT_TRUE(warnings.empty());
}

TEST(SettingsFile, TheCommandLineWinsForWhatItChooses) {
  PlayerSettings chosen;
  // Both values differ from those of everything(), which has fullScreen false and volume 35, so
  // the merged result shows which side won. Scaling is not chosen here and has to come through
  // from the first argument.
  chosen.fullScreen = true;
  chosen.volume = 80;
  PlayerSettings merged = overrideSettings(everything(), chosen);
  EXPECT_EQ(merged.fullScreen, true);
  EXPECT_EQ(merged.volume, 80);
  EXPECT_EQ(merged.scaling, SdlScaling::Integer);
  platform::SdlSettings sdl;
  applySettings(merged, sdl);
  EXPECT_EQ(sdl.volume, 80);
  EXPECT_EQ(sdl.windowScale, 3);
  EXPECT_EQ(sdl.filtering, SdlFiltering::Nearest);
  EXPECT_FALSE(sdl.muteInBackground);
}

TEST(SettingsFile, LivesUnderTheConfigHome) {
  // The variable belongs to the whole test process, so it is removed again below. The check
  // between is an EXPECT, which lets that removal run even when it fails.
  setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  EXPECT_EQ(settingsFilePath(), "/somewhere/config/panoplay/settings.ini");
  unsetenv("XDG_CONFIG_HOME");
}

TEST(ScreenCapture, NamedAfterTheGameAndTheTime) {
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so 11 is December.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 18;
  when.tm_hour = 23;
  when.tm_min = 5;
  when.tm_sec = 9;
  // A negative value lets mktime work out daylight saving itself. It reads the fields as local
  // time, and the names below show the same 23:05:09, so they are in local time too.
  when.tm_isdst = -1;
  const std::time_t time = std::mktime(&when);
  EXPECT_EQ(captureFileName("The Sundial", time), "The_Sundial-2026-12-18_23-05-09.png");
  EXPECT_EQ(captureFileName("", time), "game-2026-12-18_23-05-09.png");
  // Dots and slashes each become one underscore, "../x/y" giving "___x_y", so a title cannot lead
  // the capture into another folder.
  EXPECT_EQ(captureFileName("../x/y", time), "___x_y-2026-12-18_23-05-09.png");
}

}  // namespace
