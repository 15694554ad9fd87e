// panotool zones-to-text and zones-from-text: hot spots written by hand reach the engine as
// the radians it tests, and a zone file survives the trip through text byte for byte.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/zone_file.h"
#include "tests/engine/test_files.h"
#include "tools/demo/zones.h"

namespace {

using Result = testfiles::ProgramResult;

class ZonesTextTest : public testing::Test {
 protected:
  // Runs the built tool on files of the tree. The directory is in quotes so that a build path with
  // spaces stays one word, and the file names in the arguments are relative to the tree.
  Result panotool(const std::string& arguments) {
    return testfiles::runProgram(tree_.path(),
                                 "'" PANOPLAY_BINARY_DIR "/tools/panotool' " + arguments);
  }
  // Reads the zone file back with the engine's own parser, so the tests check what the engine gets
  // and not what the tool believes it wrote.
  std::vector<script::ZoneShape> shapesOf(const std::string& zoneFile) {
    const std::string bytes = testfiles::readFile(tree_.path(zoneFile));
    return zone_file::parseShapes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // gtest builds a new fixture for each test, so no test sees files that another one left.
  testfiles::TempTree tree_;
};

// The text mixes what an author may type: comment lines, a comment after the numbers, a blank
// line, and commas or a tab as separators. Only the two lines with numbers become zones.
TEST_F(ZonesTextTest, HandWrittenZonesBecomeTheRadiansTheEngineTests) {
  tree_.write("hall.txt",
              "# the hall\n"
              "350 10 60 120   # the door, across north\n"
              "\n"
              "90, 135, 80.5, 100\t# the portrait\n");
  const Result result = panotool("zones-from-text hall.txt hall.zon");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "wrote hall.zon (2 zones)\n");
  const std::vector<script::ZoneShape> shapes = shapesOf("hall.zon");
  ASSERT_EQ(shapes.size(), 2u);
  const float degree = static_cast<float>(M_PI / 180);
  EXPECT_FLOAT_EQ(shapes[0].yawA, 350 * degree);
  EXPECT_FLOAT_EQ(shapes[1].pitchA, 80.5f * degree);
  // The door covers north and not the other way round; the portrait lies east.
  EXPECT_TRUE(Engine::hitTest(shapes[0], 0, 90 * degree));
  // The door runs from yaw 350 to yaw 10, so its start is greater than its end and the zone passes
  // through 0. Yaw 0 is inside and yaw 180 is not; the pitch of 90 lies within 60 to 120 in both
  // calls, so only the yaw decides.
  EXPECT_FALSE(Engine::hitTest(shapes[0], 180 * degree, 90 * degree));
  EXPECT_TRUE(Engine::hitTest(shapes[1], 100 * degree, 90 * degree));
}

TEST_F(ZonesTextTest, AZoneFileSurvivesTheTripThroughText) {
  // The first record is 350, 10, 60 and 120 degrees in radians. The second has values that are not
  // round in degrees, so the text needs enough digits to give back the same floats.
  const std::vector<demo::ZoneRecord> records = {{6.1086524f, 0.17453292f, 1.0471976f, 2.0943952f},
                                                 {0.123456789f, 1.5f, 0.0001f, 3.14159265f},
                                                 {demo::wholePicture()}};
  const std::vector<uint8_t> bytes = demo::zoneFile(records);
  tree_.write("a.zon", std::string(bytes.begin(), bytes.end()));
  const Result text = panotool("zones-to-text a.zon");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // 6.1086524 radians must print as plain 350, not as a long fraction, for the text to stay fit
  // for editing by hand.
  EXPECT_NE(text.out.find("\n350 10 60 120  # zone 0\n"), std::string::npos) << text.out;
  tree_.write("a.txt", text.out);
  // This file is here for its folder: back/ has to exist when the tool writes back/a.zon.
  tree_.write("back/readme.txt", "");
  ASSERT_EQ(panotool("zones-from-text a.txt back/a.zon").exitCode, 0);
  EXPECT_EQ(testfiles::readFile(tree_.path("back/a.zon")),
            testfiles::readFile(tree_.path("a.zon")));
  // The two files have different paths but must give the same text, so the text cannot carry the
  // path as it was given.
  EXPECT_EQ(panotool("zones-to-text back/a.zon").out, text.out);
}

struct TextMistake {
  // Also used as the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  const char* text;
  // What follows "in.txt:" on stderr, starting with the number of the bad line.
  const char* message;
};
// A failing case is printed by its name.
void PrintTo(const TextMistake& c, std::ostream* out) {
  *out << c.name;
}

class ZonesTextMistakeTest : public ZonesTextTest,
                             public testing::WithParamInterface<TextMistake> {};

TEST_P(ZonesTextMistakeTest, NamesTheLineAndLeavesTheZoneFileAsItWas) {
  // Any output file would do here; this one is as long as one record, so a length check alone
  // could not tell it from a zone file.
  tree_.write("old.zon", "sixteen bytes!!!");
  tree_.write("in.txt", GetParam().text);
  const Result result = panotool("zones-from-text in.txt old.zon");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            std::string("panotool zones-from-text: in.txt:") + GetParam().message + "\n");
  EXPECT_EQ(testfiles::readFile(tree_.path("old.zon")), "sixteen bytes!!!");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ZonesTextMistakeTest,
    testing::Values(
        TextMistake{"ThreeNumbers", "# ok\n1 2 3\n",
                    "2: a zone is four numbers (yaw from, yaw to, pitch from, pitch to), found 3"},
        TextMistake{"AWord", "10 20 door 90\n", "1: 'door' is not a number"},
        TextMistake{"ANegativeYaw", "0 0 0 0\n-10 10 80 100\n",
                    "2: a yaw is 0 to 360 degrees (for a zone across north give 350 10)"},
        TextMistake{"ElevationInsteadOfPitch", "10 20 -20 20\n",
                    "1: a pitch is 0 (straight down) to 180 (straight up) degrees"}),
    [](const testing::TestParamInfo<TextMistake>& info) { return info.param.name; });

TEST_F(ZonesTextTest, MissingFilesAndUsage) {
  // Status 2 stands for a wrong command line, and status 1, further down, for a file that fails.
  EXPECT_EQ(panotool("zones-to-text").exitCode, 2);
  EXPECT_EQ(panotool("zones-from-text a.txt").exitCode, 2);
  EXPECT_EQ(panotool("zones-to-text --help").exitCode, 0);
  const Result missing = panotool("zones-to-text nowhere.zon");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "panotool zones-to-text: nowhere.zon: cannot be read\n");
  // 20 bytes are one whole record of 16 and 4 left over. The zeros come out as zone 0, and the
  // rest is only a warning on stderr, so the status stays 0.
  tree_.write("short.zon", std::string(20, '\0'));
  const Result extra = panotool("zones-to-text short.zon");
  EXPECT_EQ(extra.exitCode, 0);
  EXPECT_NE(extra.out.find("\n0 0 0 0  # zone 0\n"), std::string::npos);
  EXPECT_NE(extra.err.find("the last 4 bytes are no whole 16-byte record"), std::string::npos);
}

}  // namespace
