// The three declaration passes: the variable, warp and zone tables and every message.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/case_names.h"
#include "tests/script/fake_engine.h"

namespace {

using Messages = std::vector<std::string>;
using Variables = std::vector<std::pair<std::string, float>>;

// Logged without a line number when a compile ends with an empty warp table. It is a report and
// not a failure: compile still returns true.
const std::string noWarp = "!!There is no warp defined";

// Copies the table in its own order with duplicates kept, so comparing the result checks order and
// repeated names as well as values.
Variables variablesOf(const script::Script& s) {
  Variables all;
  for (const script::ScriptVariable& v : s.variables()) all.emplace_back(v.name, v.value);
  return all;
}

struct VariableCase {
  std::string script;
  Messages messages;  // besides the missing-warp message
  Variables variables;
};

// GoogleTest finds this overload through the argument's namespace and prints the script itself for
// a failing case, instead of the bytes of the struct.
void PrintTo(const VariableCase& c, std::ostream* out) {
  *out << c.script;
}

class VariablePassTest : public ::testing::TestWithParam<VariableCase> {};

// Script errors are only logged, so compile has to succeed even for the cases that expect
// messages. None of these scripts declares a warp, which is why the missing-warp message is
// appended here once, after the messages of the variable pass, instead of being repeated in each
// case.
TEST_P(VariablePassTest, DeclaresAndReports) {
  const VariableCase& c = GetParam();
  FakeEngine engine;
  ASSERT_TRUE(engine.compile(c.script));
  Messages expected = c.messages;
  expected.push_back(noWarp);
  EXPECT_EQ(engine.log, expected);
  EXPECT_EQ(variablesOf(engine.script), c.variables);
}

// The two sides of the 31 character limit: the first name is accepted whole, the second is refused
// and leaves no variable.
const std::string name31(31, 'n'), name32(32, 'n');

// Message lines count from 0. A number is read up to the first character that does not fit, so
// 12abc gives 12 and 0x10 gives 0, while words such as information and nan are refused although
// strtod would read them as infinity and NaN. A name used as a value must be declared on an
// earlier line. A refused line adds no variable, but a duplicate is reported and still added, with
// one message per earlier entry of that name: the third A logs twice. Names differ by case,
// keywords do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariablePassTest,
    ::testing::Values(
        VariableCase{"[VAR] : Score\n", {}, {{"Score", 0}}},
        VariableCase{"[VAR]:Score=5\n", {}, {{"Score", 5}}},
        VariableCase{"[BOOL] : Score = 5\n", {}, {{"Score", 5}}},
        VariableCase{"[bool]:Flag=_TRUE ; set\n", {}, {{"Flag", 1}}},
        VariableCase{"[VAR] : A = -2.5\n[VAR] : B = 12abc\n", {}, {{"A", -2.5f}, {"B", 12}}},
        VariableCase{"[VAR] : Score = 2\n[VAR] : B = Score\n", {}, {{"Score", 2}, {"B", 2}}},
        VariableCase{
            "[VAR] : A = information\n[VAR] : B = nan\n",
            {"!Line 0: Unrecognized token 'information'", "!Line 1: Unrecognized token 'nan'"},
            {}},
        VariableCase{"[VAR] : A = 0x10\n[VAR] : B = 1e3\n", {}, {{"A", 0}, {"B", 1000}}},
        VariableCase{"[VAR] : C = Later\n[VAR] : Later = 1\n",
                     {"!Line 0: Unrecognized token 'Later'"},
                     {{"Later", 1}}},
        VariableCase{"[VAR] : " + name31 + "\n", {}, {{name31, 0}}},
        VariableCase{
            "[VAR] : " + name32 + "\n", {"!Line 0: Variable label too long (31 char max)"}, {}},
        VariableCase{"[VAR] : Score = 5 6\n", {"!Line 0: Too many parameters"}, {}},
        VariableCase{"[VAR] : Score 5\n", {"!Line 0: Too many parameters"}, {}},
        VariableCase{"\n[VAR] : Score =\n", {"!Line 0: Value expected for 'Score'"}, {}},
        // Quoted text cannot be used in declarations.
        VariableCase{"[VAR] : A = \"5\"\n", {"!Line 0: Value expected for 'A'"}, {}},
        VariableCase{"[VAR] Score\n", {"!Line 0: Syntax error (':' is missing)"}, {}},
        VariableCase{"[VAR] :\n", {"!Line 0: No variable name"}, {}},
        VariableCase{
            "x\n[VAR] : A = 1\n[VAR] : A = 2\n[VAR] : A\n",
            {"!Line 2: Variable 'A' already defined", "!Line 3: Variable 'A' already defined",
             "!Line 3: Variable 'A' already defined"},
            {{"A", 1}, {"A", 2}, {"A", 0}}},
        VariableCase{"[VAR] : a\n[VAR] : A\n", {}, {{"a", 0}, {"A", 0}}},
        VariableCase{"  [VAR] : Late\n", {}, {{"Late", 0}}},
        VariableCase{"[VARS] : A\nVAR : B\n", {}, {}}),
    casenames::byPrintedCase());

// Both A entries stay in the table, yet reading and writing by name reach only the first: after
// the write the table holds 7 and 2, the second value being untouched.
TEST(VariablePass, LookupsFindTheFirstOfDuplicates) {
  FakeEngine engine;
  ASSERT_TRUE(engine.compile("[VAR] : A = 1\n[VAR] : A = 2\n"));
  float value = 0;
  ASSERT_TRUE(engine.script.getVariable("A", &value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(engine.script.setVariable("A", 7));
  EXPECT_EQ(variablesOf(engine.script), (Variables{{"A", 7}, {"A", 2}}));
}

// Unlike in the variable cases, messages is the complete log here, so a case whose table stays
// empty lists the missing-warp message itself.
struct WarpCase {
  std::string script;
  Messages messages;
  std::vector<std::string> warps;  // "fileName zoneFileName declLine"
};

void PrintTo(const WarpCase& c, std::ostream* out) {
  *out << c.script;
}

class WarpPassTest : public ::testing::TestWithParam<WarpCase> {};

TEST_P(WarpPassTest, DeclaresAndReports) {
  const WarpCase& c = GetParam();
  FakeEngine engine;
  ASSERT_TRUE(engine.compile(c.script));
  EXPECT_EQ(engine.log, c.messages);
  std::vector<std::string> warps;
  for (const script::Warp& w : engine.script.warps()) {
    warps.push_back(w.fileName + " " + w.zoneFileName + " " + std::to_string(w.declLine));
    // Compiling only declares a warp: its state is still 0 and it has no shapes, whatever the
    // script says about it.
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.shapeCount(), 0);
  }
  EXPECT_EQ(warps, c.warps);
}

// The longest accepted file name and one character more. The limit applies separately to the warp
// file and to the test file, each with its own message.
const std::string file126(126, 'f'), file127(127, 'f');

// A refused line adds no warp, so when it is the only one the missing-warp message follows its
// error. A duplicate is different: a.VR matches A.vr without regard to case and is reported, but
// is still added as a second entry, so warp numbers keep counting it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarpPassTest,
    ::testing::Values(
        WarpCase{"[WARP] : hall.vr , hall.tst\n", {}, {"hall.vr hall.tst 0"}},
        WarpCase{"x\n[warp]:a.vr,a.tst\n[WARP] : b.vr , b.tst ; b\n",
                 {},
                 {"a.vr a.tst 1", "b.vr b.tst 2"}},
        WarpCase{
            "[WARP] hall.vr , hall.tst\n", {"!Line 0: Syntax error (':' is missing)", noWarp}, {}},
        WarpCase{"[WARP] :\n", {"!Line 0: No warp filename", noWarp}, {}},
        WarpCase{"[WARP] : " + file126 + " , t\n", {}, {file126 + " t 0"}},
        WarpCase{"[WARP] : " + file127 + " , t\n",
                 {"!Line 0: Warp filename too long (126 char max)", noWarp},
                 {}},
        WarpCase{"[WARP] : a.vr a.tst\n", {"!Line 0: Syntax error (',' is missing)", noWarp}, {}},
        WarpCase{"[WARP] : a.vr ,\n", {"!Line 0: No test zones defined", noWarp}, {}},
        WarpCase{"[WARP] : a.vr , " + file127 + "\n",
                 {"!Line 0: Test filename too long (126 char max)", noWarp},
                 {}},
        WarpCase{"[WARP] : A.vr , x\n[WARP] : a.VR , y\n",
                 {"!Line 1: Warp 'a.VR' already defined"},
                 {"A.vr x 0", "a.VR y 1"}},
        WarpCase{"", {noWarp}, {}}, WarpCase{"[TEST] : 1\n", {noWarp}, {}}),
    casenames::byPrintedCase());

// A zone as "index line endLine clicLine clicEnd inLine inEnd outLine outEnd".
std::string describe(const script::TestZone& z) {
  // End lines are exclusive. A block that the zone lacks shows as 0 0, which cannot be mistaken
  // for a real block, because a warp line and a zone line must come before it and its first line
  // is therefore at least 2.
  std::string text;
  for (int v : {z.index, z.line, z.endLine, z.clicLine, z.clicEnd, z.inLine, z.inEnd, z.outLine,
                z.outEnd}) {
    text += (text.empty() ? "" : " ") + std::to_string(v);
  }
  return text;
}

// The outer list has one entry per warp, even for a warp without zones: a single empty inner list
// means one warp with no zones, not an empty warp table.
struct ZoneCase {
  std::string script;
  Messages messages;
  std::vector<std::vector<std::string>> zones;  // per warp
};

void PrintTo(const ZoneCase& c, std::ostream* out) {
  *out << c.script;
}

class ZonePassTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ZonePassTest, BuildsZoneTables) {
  const ZoneCase& c = GetParam();
  FakeEngine engine;
  ASSERT_TRUE(engine.compile(c.script));
  EXPECT_EQ(engine.log, c.messages);
  std::vector<std::vector<std::string>> zones;
  for (const script::Warp& w : engine.script.warps()) {
    // Added before the zones are read, so that a warp without zones still takes its place in the
    // list.
    zones.emplace_back();
    for (const script::TestZone& z : w.zones) zones.back().push_back(describe(z));
    EXPECT_EQ(w.zoneCount(), static_cast<int>(w.zones.size()));
  }
  EXPECT_EQ(zones, c.zones);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZonePassTest,
    ::testing::Values(
        // IN, then CLIC, then OUT: each block ends where the next one starts.
        ZoneCase{"[WARP] : a.vr , a.tst\n"  // 0
                 "[TEST] : 4\n"             // 1
                 "[IN]\n"                   // 2
                 "x\n"                      // 3
                 "[CLIC]\n"                 // 4
                 "[OUT]\n"                  // 5
                 "y\n",                     // 6
                 {},
                 {{"4 1 7 4 5 2 4 5 7"}}},
        // OUT, then IN, then CLIC.
        ZoneCase{"[WARP] : a.vr , a.tst\n[TEST] : 0\n[OUT]\n[IN]\n[CLIC]\nz\n",
                 {},
                 {{"0 1 6 4 6 3 4 2 3"}}},
        // Zones end at the next zone of the section and at the next warp.
        ZoneCase{"[WARP] : a.vr , a.tst\n"  // 0
                 "before the first zone\n"  // 1
                 "[TEST] : -1\n"            // 2
                 "[CLIC]\n"                 // 3
                 "[STEST] : 3\n"            // 4
                 "[WARP] : b.vr , b.tst\n"  // 5
                 "[test] : 2.5\n"           // 6
                 "[in]\n"                   // 7
                 "[IN]\n",                  // 8
                 {},
                 {{"-1 2 4 3 4 0 0 0 0", "8195 4 5 0 0 0 0 0 0"}, {"2 6 9 0 0 8 9 0 0"}}},
        ZoneCase{"[TEST] : 1\n[WARP] : a.vr , a.tst\n", {}, {{}}},
        ZoneCase{"[WARP] : a.vr , a.tst\n"
                 "[TEST] 3\n"
                 "[TEST] :\n"
                 "[TEST] : x1\n"
                 "[TEST] : +-\n"
                 "[TEST] : +7\n",
                 {"!Line 1: Syntax error (':' is missing)",
                  "!Line 2: Syntax error (test index is missing)",
                  "!Line 3: Syntax error (test index isn't a number)",
                  "!Line 4: Syntax error (test index isn't a number)"},
                 {{"7 5 6 0 0 0 0 0 0"}}},
        // The statement tokenizer reads the index, so a quoted index is read too.
        ZoneCase{"[WARP] : a.vr , a.tst\n[TEST] : \"5\"\n", {}, {{"5 1 2 0 0 0 0 0 0"}}},
        ZoneCase{
            "[WARP] : a.vr , a.tst\n[TEST] : 99999999999\n", {}, {{"1000000000 1 2 0 0 0 0 0 0"}}}),
    casenames::byPrintedCase());

// A good script is compiled first, so the empty tables afterwards prove that a failed load clears
// the old contents. A null stream is refused as well.
TEST(Compile, FailedLoadLeavesNothing) {
  FakeEngine engine;
  ASSERT_TRUE(engine.compile("[VAR] : A\n[WARP] : a.vr , a.tst\n[TEST] : 1\n"));
  TextStream unopenable("[VAR] : B\n", false);
  EXPECT_FALSE(engine.script.compile(engine, &unopenable));
  EXPECT_EQ(engine.script.getVariableCount(), 0);
  EXPECT_TRUE(engine.script.warps().empty());
  EXPECT_FALSE(engine.script.compile(engine, nullptr));
}

// The second script has no zone, so a zone left over from the first would show up under b.vr.
// Unloading then drops the text along with the variables.
TEST(Compile, RecompilingReplacesEveryTable) {
  FakeEngine engine;
  ASSERT_TRUE(engine.compile("[VAR] : A\n[WARP] : a.vr , a.tst\n[TEST] : 1\n"));
  ASSERT_TRUE(engine.compile("[VAR] : B\n[WARP] : b.vr , b.tst\n"));
  EXPECT_EQ(variablesOf(engine.script), (Variables{{"B", 0}}));
  ASSERT_EQ(engine.script.warps().size(), 1u);
  EXPECT_EQ(engine.script.warps()[0].fileName, "b.vr");
  EXPECT_TRUE(engine.script.warps()[0].zones.empty());
  engine.script.unload();
  EXPECT_FALSE(engine.script.hasText());
  EXPECT_EQ(engine.script.getVariableCount(), 0);
}

TEST(Compile, TimesEachPass) {
  // The fake clock stands still: every pass takes 0 s, and the figures are written.
  FakeEngine engine;
  TextStream stream("[WARP] : a.vr , a.tst\n");
  // Starts at 9 because the expected figures are 0, which a zeroed struct would already hold if
  // compile wrote nothing.
  script::CompileTimes times{9, 9, 9};
  ASSERT_TRUE(engine.script.compile(engine, &stream, &times));
  EXPECT_EQ(times.vars, 0);
  EXPECT_EQ(times.warps, 0);
  EXPECT_EQ(times.tests, 0);
}

TEST(Lookup, FindsWarpsWithoutRegardToCaseAndZonesByIndex) {
  FakeEngine engine;
  ASSERT_TRUE(
      engine.compile("[WARP] : Hall.vr , h.tst\n[TEST] : 2\n[TEST] : 2\n[WARP] : b.vr , b.tst\n"));
  EXPECT_EQ(engine.script.findWarp("HALL.VR"), 0);
  EXPECT_EQ(engine.script.findWarp("b.vr"), 1);
  EXPECT_EQ(engine.script.findWarp("c.vr"), -1);
  const script::TestZone* zone = engine.script.findZone(0, 2);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->line, 1);
  EXPECT_EQ(engine.script.findZone(0, 3), nullptr);
  EXPECT_EQ(engine.script.findZone(2, 2), nullptr);
  EXPECT_EQ(engine.script.findZone(-1, 2), nullptr);
}

}  // namespace
