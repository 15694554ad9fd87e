// The interpreter: values, statements, conditions, block structure, stops, command lookup,
// reentrant blocks and directly executed lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_names.h"
#include "tests/script/fake_engine.h"

namespace {

// What the test commands saw: one entry a call, "NAME@line:arg|arg|...".
std::vector<std::string> calls;

std::string describeCall(int line, int argc, char** argv) {
  std::string text = std::string(argv[0]) + "@" + std::to_string(line) + ":";
  for (int i = 1; i < argc; ++i) text += (i > 1 ? "|" : "") + std::string(argv[i]);
  // Handlers may rely on a null pointer after the last argument, as in a C main function.
  EXPECT_EQ(argv[argc], nullptr);
  return text;
}

// Returning 0 lets the block go on with its next statement.
int record(EngineInterface*, int line, int argc, char** argv) {
  calls.push_back(describeCall(line, argc, argv));
  return 0;
}

// Returning 1 stops the running block and the branches around it.
int recordAndStop(EngineInterface* engine, int line, int argc, char** argv) {
  record(engine, line, argc, argv);
  return 1;
}

// GOTO(name): switches warps (running the new warp's entry block) and stops, like GOTO_WARP.
int gotoWarp(EngineInterface* engine, int line, int argc, char** argv) {
  // Recorded before the switch, because GotoWarp runs the new entry block at once and its calls
  // must come later in the list. The scripts here must pass a name, since argv[1] is used
  // unchecked.
  record(engine, line, argc, argv);
  engine->GotoWarp(argv[1]);
  return 1;
}

// FIRE(index [, kind]): like EVENT, passes on the fired block's stop only with one argument.
int fire(EngineInterface* engine, int line, int argc, char** argv) {
  record(engine, line, argc, argv);
  // Kind 2 is the value of _CLIC_EVENT, so FIRE(3) fires the click block of zone 3.
  float index = 0, kind = 2;
  engine->EvaluateToken(argv[1], &index);
  if (argc == 3) engine->EvaluateToken(argv[2], &kind);
  int result = engine->FireZoneEvent(static_cast<int>(index), static_cast<int>(kind));
  // argc counts the command name, so 2 means one argument. With a kind given, the result is
  // dropped and the calling block continues after the fired block stops.
  return argc == 2 ? result : 0;
}

// An END of the game's own, hidden by the engine's END.
int gameEnd(EngineInterface* engine, int line, int argc, char** argv) {
  return record(engine, line, argc, argv);
}

// The table has no length; the pair of null pointers ends it. Its END is there to prove that the
// engine table is searched first.
const GameCommand gameCommands[] = {
    {"REC", record}, {"STOP", recordAndStop}, {"GOTO", gotoWarp},
    {"FIRE", fire},  {"END", gameEnd},        {nullptr, nullptr},
};

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is global and would otherwise carry calls over from the previous test.
    calls.clear();
    engine.SetGameCommandTable(gameCommands);
  }

  // Compiles declarations followed by a warp whose entry zone holds body (the body starts
  // at line declarations + 2), and runs the entry block. Returns its result.
  int run(const std::string& declarations, const std::string& body) {
    std::string text = declarations + "[WARP] : w.vr , w.tst\n[TEST] : -1\n" + body;
    EXPECT_TRUE(engine.compile(text));
    engine.log.clear();
    // Zone events look in the current warp, so it has to be set before a body that uses FIRE runs.
    engine.currentWarp = 0;
    return engine.script.runEntryBlock(engine, 0);
  }

  // Reads the variable itself and not a token's value, so it also sees a variable that a constant
  // of the same name hides.
  float value(const char* name) {
    float v = -999;
    EXPECT_TRUE(engine.script.getVariable(name, &v)) << name;
    return v;
  }

  FakeEngine engine;
};

// ---- Values ----

struct EvaluateCase {
  // The token exactly as EvaluateToken receives it, quotes not included.
  const char* text;
  bool ok;
  float value;  // when ok; -7 means "left as it was"
};

// The quotes keep the empty token visible in the test output.
void PrintTo(const EvaluateCase& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

// Interpreter is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Evaluate : public Interpreter, public ::testing::WithParamInterface<EvaluateCase> {};

TEST_P(Evaluate, ValueTokens) {
  // The last two names are chosen to collide: "1" also reads as a number and _ON is also a
  // constant.
  ASSERT_TRUE(engine.compile("[VAR] : Score = 4\n[VAR] : 1 = 9\n[VAR] : _ON = 5\n"));
  const EvaluateCase& c = GetParam();
  // No token in the table has the value -7, so finding it afterwards means nothing was written.
  // The empty token relies on this: it succeeds but leaves the caller's value alone.
  float v = -7;
  EXPECT_EQ(engine.EvaluateToken(c.text, &v), c.ok);
  if (c.ok) {
    EXPECT_EQ(v, c.value);
  }
}

// A number is read as far as it goes and the rest is ignored: "12abc" is 12, "0x10" stops at the x
// and is 0, and "1e" is 1 because an exponent without digits does not count. Without a single
// digit, as in "-." or "e5", the token is looked up as a name and fails. Names are case sensitive,
// so "_true" and "score" are unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, Evaluate,
    ::testing::Values(
        EvaluateCase{"_TRUE", true, 1}, EvaluateCase{"_true", false, 0},
        EvaluateCase{"3.5", true, 3.5f}, EvaluateCase{"-2", true, -2},
        EvaluateCase{".5", true, 0.5f}, EvaluateCase{"+3", true, 3},
        EvaluateCase{"12abc", true, 12}, EvaluateCase{"abc", false, 0}, EvaluateCase{"", true, -7},
        // Only decimal forms are numbers: the C library's words and hexadecimal are not.
        EvaluateCase{"1e3", true, 1000}, EvaluateCase{"-2.5E-1", true, -0.25f},
        EvaluateCase{"5.", true, 5}, EvaluateCase{"1e", true, 1}, EvaluateCase{"2e+x", true, 2},
        EvaluateCase{"0x10", true, 0}, EvaluateCase{"-0X1p4", true, 0},
        EvaluateCase{"inf", false, 0}, EvaluateCase{"-INF", false, 0},
        EvaluateCase{"Infinity", false, 0}, EvaluateCase{"information", false, 0},
        EvaluateCase{"nan", false, 0}, EvaluateCase{"NaN", false, 0},
        EvaluateCase{"nancy", false, 0}, EvaluateCase{"+", false, 0}, EvaluateCase{"-.", false, 0},
        EvaluateCase{"e5", false, 0}, EvaluateCase{"Score", true, 4},
        EvaluateCase{"score", false, 0},
        // A variable hides a number; a constant hides a variable.
        EvaluateCase{"1", true, 9}, EvaluateCase{"_ON", true, 1},
        EvaluateCase{"_UNKNOWN", false, 0}, EvaluateCase{"_ON_IDDLE", true, 0},
        EvaluateCase{"_BLEND_AVERAGE", true, 2}, EvaluateCase{"_BOTH_MOUSE_BUTTON", true, 3},
        EvaluateCase{"_CURSOR_FOLLOW", true, 3}, EvaluateCase{"_CLIC_EVENT", true, 2},
        EvaluateCase{"_FILTER_ALWAYS", true, 2}, EvaluateCase{"_KEY_RIGHT_CLIC", true, 7},
        EvaluateCase{"_KEY_ESCAPE", true, 27}, EvaluateCase{"_KEY_HELP", true, 47},
        EvaluateCase{"_KEY_0", true, 48}, EvaluateCase{"_KEY_9", true, 57},
        EvaluateCase{"_KEY_A", true, 65}, EvaluateCase{"_KEY_Z", true, 90},
        EvaluateCase{"_KEY_NUM0", true, 96}, EvaluateCase{"_KEY_NUM9", true, 105},
        EvaluateCase{"_KEY_SUBSTRACT", true, 109}, EvaluateCase{"_KEY_DIVIDE", true, 111},
        EvaluateCase{"_KEY_F1", true, 112}, EvaluateCase{"_KEY_F8", true, 119},
        EvaluateCase{"_KEY_F9", false, 0}, EvaluateCase{"_KEY_LSHIFT", true, 160},
        EvaluateCase{"_KEY_RCONTROL", true, 163}),
    casenames::byPrintedCase());

// Assignment looks only for a variable while evaluation tries the constants first. After _ON = 8
// the variable holds 8, yet the token _ON still gives 1.
TEST_F(Interpreter, AssignmentReachesAVariableTheConstantHides) {
  run("[VAR] : _ON = 5\n", "_ON = 8\n");
  EXPECT_EQ(value("_ON"), 8);
  float v = 0;
  ASSERT_TRUE(engine.EvaluateToken("_ON", &v));
  EXPECT_EQ(v, 1);
}

// Indices start at 0 and follow the order of declaration. With two variables, -1 and 2 are the
// nearest indices that must fail.
TEST_F(Interpreter, VariableAt) {
  ASSERT_TRUE(engine.compile("[VAR] : A = 1\n[VAR] : B = 2\n"));
  char name[32];
  float v = 0;
  EXPECT_FALSE(engine.GetVariableAt(-1, name, &v));
  EXPECT_FALSE(engine.GetVariableAt(2, name, &v));
  ASSERT_TRUE(engine.GetVariableAt(1, name, &v));
  EXPECT_STREQ(name, "B");
  EXPECT_EQ(v, 2);
  EXPECT_EQ(engine.GetVariableCount(), 2);
  // Setting an undeclared name fails and does not create it, as the lookup on the next line
  // confirms.
  EXPECT_FALSE(engine.SetVariable("C", 1));
  EXPECT_FALSE(engine.GetVariable("C", &v));
}

// ---- Assignments and command calls ----

TEST_F(Interpreter, Assignments) {
  run("[VAR] : Score = 1\n[VAR] : Other = 6\n",
      "Score = 3 4\n"   // line 4: tokens after the value are ignored
      "Score 3\n"       // 5
      "Score = Nope\n"  // 6
      "Score =\n"       // 7
      "Other = Score\n"
      "Other = nancy\n"     // 9: a name, not the C library's not-a-number
      "Score = infinity\n"  // 10
      "Other = 0x10x\n");   // 11: the decimal 0, then ignored text
  EXPECT_EQ(value("Score"), 3);
  EXPECT_EQ(value("Other"), 0);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"!Line 5: Syntax error ('var' = 'value')",
                                                  "!Line 6: Syntax error ('var' = 'value')",
                                                  "!Line 7: Syntax error ('var' = 'value')",
                                                  "!Line 9: Syntax error ('var' = 'value')",
                                                  "!Line 10: Syntax error ('var' = 'value')"}));
}

TEST_F(Interpreter, AVariableNamedLikeACommandTurnsItsLinesIntoAssignments) {
  run("[VAR] : REC\n", "REC(1)\nREC = 2\n");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(value("REC"), 2);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"!Line 3: Syntax error ('var' = 'value')"}));
}

struct CallCase {
  const char* line;
  const char* call;     // what the handler saw, "" when it was not called
  const char* message;  // "" when nothing is logged
};

void PrintTo(const CallCase& c, std::ostream* out) {
  *out << c.line;
}

class Calls : public Interpreter, public ::testing::WithParamInterface<CallCase> {};

TEST_P(Calls, ParseArgumentLists) {
  const CallCase& c = GetParam();
  // The faulty statement is skipped and the next line runs.
  EXPECT_EQ(run("", std::string(c.line) + "\nREC(next)\n"), 0);
  std::vector<std::string> expectedCalls;
  if (c.call[0] != '\0') expectedCalls.push_back(c.call);
  expectedCalls.push_back("REC@3:next");
  EXPECT_EQ(calls, expectedCalls);
  std::vector<std::string> expectedLog;
  if (c.message[0] != '\0') expectedLog.push_back(c.message);
  EXPECT_EQ(engine.log, expectedLog);
}

// Empty arguments are passed on and counted: "()" has none, "(,)" has two. Eleven is the limit, so
// eleven values with a trailing comma fail just as twelve values do. Quotes keep the space in "my
// file.wav" within one argument, whereas "a b" without a comma is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calls,
    ::testing::Values(CallCase{"REC", "REC@2:", ""}, CallCase{"REC()", "REC@2:", ""},
                      CallCase{"rec ( ) ; note", "rec@2:", ""}, CallCase{"REC(,x)", "REC@2:|x", ""},
                      CallCase{"REC(a,)", "REC@2:a|", ""}, CallCase{"REC(,)", "REC@2:|", ""},
                      CallCase{"REC(\"my file.wav\", 50, _ON)", "REC@2:my file.wav|50|_ON", ""},
                      CallCase{"REC(-5, >=, a.b)", "REC@2:-5|>=|a.b", ""},
                      CallCase{"REC(1,2,3,4,5,6,7,8,9,10,11)", "REC@2:1|2|3|4|5|6|7|8|9|10|11", ""},
                      CallCase{"REC(1,2,3,4,5,6,7,8,9,10,11,12)", "",
                               "!line 2: Syntax error in function prototype"},
                      CallCase{"REC(1,2,3,4,5,6,7,8,9,10,11,)", "",
                               "!line 2: Syntax error in function prototype"},
                      CallCase{"REC(a b)", "", "!line 2: Syntax error in function prototype"},
                      CallCase{"REC(a, b", "", "!line 2: Syntax error in function prototype"},
                      CallCase{"REC x", "", "!line 2: Syntax error in function prototype"},
                      CallCase{"REC(a / b)", "", "!line 2: Syntax error in function prototype"},
                      CallCase{"REC(\";x\")", "", "!line 2: Syntax error in function prototype"},
                      CallCase{"NOPE(1)", "", "!Line 2: Syntax error (unknown function)"},
                      CallCase{"5", "", "!Line 2: Syntax error (unknown function)"},
                      CallCase{"[VAR] : Late", "", "!Line 2: Syntax error (unknown function)"},
                      CallCase{"   ; a comment", "", ""}, CallCase{"/ x", "", ""}),
    casenames::byPrintedCase());

TEST_F(Interpreter, CommandLookupTakesTheEngineTableFirstThenTheGames) {
  // Lower case "end" still finds the engine's END, since command names ignore case. Were the
  // game's END taken, it would be recorded and REC(1) would run.
  run("", "end\nREC(1)\n");
  EXPECT_EQ(engine.endScriptCalls, 1);  // the engine's END, which also stops the block
  EXPECT_TRUE(calls.empty());

  const GameCommand* found = engine.script.findCommand("Rec");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->handler, &record);
  // This relies on END being the first entry of the engine table; reordering that table means
  // changing the index here.
  EXPECT_EQ(engine.script.findCommand("END")->handler, script::engineCommandTable()[0].handler);
  // The whole name has to match, and a longer word that begins with a command is not found.
  EXPECT_EQ(engine.script.findCommand("ENDX"), nullptr);

  // Either table may be null and then counts as empty. Dropping the game's table leaves the
  // engine's commands reachable.
  engine.SetGameCommandTable(nullptr);
  EXPECT_EQ(engine.script.findCommand("REC"), nullptr);
  EXPECT_NE(engine.script.findCommand("Break"), nullptr);
  engine.script.setEngineCommandTable(nullptr);
  EXPECT_EQ(engine.script.findCommand("BREAK"), nullptr);
}

// ---- Conditions ----

struct ConditionCase {
  // Extra [VAR] lines, each ended by a newline because the lines are counted; R is declared in
  // front of them.
  const char* declarations;
  const char* condition;  // the conditional's line
  float result;           // R after the run: 1 true branch, 2 false branch
  // A printf format whose %d receives the line of the conditional, or "" when nothing is logged.
  const char* message;
};

void PrintTo(const ConditionCase& c, std::ostream* out) {
  *out << c.declarations << c.condition;
}

class Conditions : public Interpreter, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, PickTheBranch) {
  const ConditionCase& c = GetParam();
  std::string declarations = std::string("[VAR] : R\n") + c.declarations;
  int first = 0;
  // Counts the declaration lines, R included. [WARP] and [TEST] follow, so the conditional is on
  // line first + 2: with A and B declared, first is 3 and the line is 5.
  for (char ch : declarations) first += ch == '\n';
  // Both branches assign R, which starts at neither 1 nor 2, so the value also shows whether a
  // branch ran at all.
  run(declarations, std::string(c.condition) + "\nR = 1\n[ELSE]\nR = 2\n[ENDIF]\n");
  EXPECT_EQ(value("R"), c.result);
  std::vector<std::string> expected;
  if (c.message[0] != '\0') {
    char text[200];
    std::snprintf(text, sizeof(text), c.message, first + 2);
    expected.push_back(text);
  }
  EXPECT_EQ(engine.log, expected);
}

// [IFAND] starts out true and [IFOR] false, and a faulty condition is left out of the result. "A =
// 1 Q" therefore picks the true branch under [IFAND] and the false one under [IFOR], though A is
// 1. The same holds for an empty list. A missing colon or a bare [IFOR] is different: the true
// branch runs for both keywords. A lone value is true when it is not 0, so 0.5 counts as true.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conditions,
    ::testing::Values(
        ConditionCase{"[VAR] : Flag = 0.5\n", "[IFAND] : Flag", 1, ""},
        ConditionCase{"[VAR] : Flag = 0\n", "[IFAND] : Flag", 2, ""},
        ConditionCase{"[VAR] : Flag = 0\n", "[ifor]:Flag", 2, ""},
        ConditionCase{"[VAR]:A=1\n[VAR]:B=3\n", "[IFAND] : A = 1, B > 2", 1, ""},
        ConditionCase{"[VAR]:A=1\n[VAR]:B=2\n", "[IFAND] : A = 1, B > 2", 2, ""},
        ConditionCase{"[VAR]:A=0\n[VAR]:B=3\n", "[IFOR] : A = 1, B > 2", 1, ""},
        ConditionCase{"[VAR]:A=0\n[VAR]:B=2\n", "[IFOR] : A = 1, B > 2", 2, ""},
        // Every condition is evaluated, also after the result is decided.
        ConditionCase{"", "[IFOR] : 1, Nope", 1, "!line %d: 'Nope' Unknow token"},
        ConditionCase{"", "[IFAND] : 0, Nope", 2, "!line %d: 'Nope' Unknow token"},
        ConditionCase{"", "[IFAND] : Nope = 1", 1, "!line %d: 'Nope' Unknow token"},
        ConditionCase{"", "[IFAND] : 1 = Nope", 1, "!line %d: 'Nope' Unknow token"},
        ConditionCase{"", "[IFAND] : information", 1, "!line %d: 'information' Unknow token"},
        ConditionCase{"", "[IFOR] : nan = nan", 2, "!line %d: 'nan' Unknow token"},
        ConditionCase{"", "[IFOR] : 0x10", 2, ""},
        ConditionCase{"[VAR]:A=1\n", "[IFAND] : A = 1 Q", 1,
                      "!line %d: Syntax error (A=1Q too many parameters)"},
        ConditionCase{"[VAR]:A=1\n", "[IFOR] : A = 1 Q", 2,
                      "!line %d: Syntax error (A=1Q too many parameters)"},
        ConditionCase{"[VAR]:A=1\n", "[IFOR] : A 1", 2,
                      "!line %d: Syntax error (A1 unknown condition)"},
        ConditionCase{"[VAR]:A=1\n", "[IFOR] : A == 1", 2, "!line %d: 'A==1' Unknow condition"},
        ConditionCase{"[VAR]:A=1\n", "[IFOR] : A <> 1", 2, "!line %d: 'A<>1' Unknow condition"},
        ConditionCase{"", "[IFAND] 0", 1, "!line %d: Syntax error (':' is missing)"},
        ConditionCase{"", "[IFOR] 0", 1, "!line %d: Syntax error (':' is missing)"},
        ConditionCase{"", "[IFOR]", 1, "!line %d: Syntax error ([IF] no condition)"},
        ConditionCase{"", "[IFAND] :", 1, ""}, ConditionCase{"", "[IFOR] :", 2, ""},
        ConditionCase{"", "[IFAND] : , 1 ,, 1 ,", 1, ""},
        ConditionCase{"", "[IFAND] : 1, / 1", 1, "!line %d: Syntax error ( too many parameters)"},
        ConditionCase{"", "[IFAND] : _TRUE, _ON", 1, ""},
        ConditionCase{"", "[IFOR] : 1 != 1, 2 >= 3, 3 <= 2, 1 < 1, 1 > 1", 2, ""},
        ConditionCase{"", "[IFAND] : 1 != 2, 3 >= 3, 2 <= 2, 1 < 2, 2 > 1, 2 = 2", 1, ""}),
    casenames::byPrintedCase());

// ---- Block structure ----

TEST_F(Interpreter, ConditionalWithoutElseOrEndIfStopsTheBlock) {
  // Both values are tried because the true and the false case have to find different lines to go
  // on from.
  for (const char* flag : {"1", "0"}) {
    calls.clear();
    EXPECT_EQ(run(std::string("[VAR] : F = ") + flag + "\n", "[IFAND] : F\nREC(a)\n"), 1);
    EXPECT_TRUE(calls.empty()) << flag;
  }
}

// With an [ELSE] the true branch has a known end and runs. Only then is the [ENDIF] needed to go
// on, and its absence stops the block with 1. A false condition stops before REC(b).
TEST_F(Interpreter, ElseWithoutEndIfRunsTheTrueBranchThenStops) {
  EXPECT_EQ(run("", "[IFAND] : 1\nREC(a)\n[ELSE]\nREC(b)\n"), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@3:a"}));
  calls.clear();
  EXPECT_EQ(run("", "[IFAND] : 0\nREC(a)\n[ELSE]\nREC(b)\n"), 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Interpreter, NestedConditionals) {
  EXPECT_EQ(run("[VAR] : In = 0\n",
                "[IFAND] : 1\n"  // 3
                "REC(a)\n"
                "[IFAND] : In\n"
                "REC(b)\n"
                "[ELSE]\n"  // the inner else does not end the outer true branch
                "REC(c)\n"
                "[ENDIF]\n"
                "REC(d)\n"
                "[ELSE]\n"
                "REC(e)\n"
                "[ENDIF]\n"
                "REC(f)\n"),
            0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@4:a", "REC@8:c", "REC@10:d", "REC@14:f"}));
}

TEST_F(Interpreter, FalseConditionSkipsNestedConditionalsToTheElse) {
  run("",
      "[IFOR] : 0\n"
      "[IFAND] : 1\n[ELSE]\n[ENDIF]\n"
      "REC(a)\n"
      "[ELSE]\n"
      "REC(b)\n"
      "[ENDIF]\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@8:b"}));
}

// A branch is run up to its closing keyword and not through it, so a keyword met as a statement
// has no conditional. It stops the block with 1, and the message quotes it as written.
TEST_F(Interpreter, StrayBlockKeywordsStop) {
  EXPECT_EQ(run("", "REC(a)\n[else]\nREC(b)\n"), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@2:a"}));
  EXPECT_EQ(engine.log, (std::vector<std::string>{"!Line 3: Syntax error ([else] unexpected)"}));
  calls.clear();
  EXPECT_EQ(run("", "[ENDIF]\nREC(b)\n"), 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(engine.log, (std::vector<std::string>{"!Line 2: Syntax error ([ENDIF] unexpected)"}));
}

// BREAK does not merely leave the conditional: the branch's stop is passed up, so REC(c) after the
// [ENDIF] is skipped too.
TEST_F(Interpreter, BreakInATrueBranchStopsTheBranchAndTheEnclosingBlock) {
  EXPECT_EQ(run("", "[IFAND] : 1\nREC(a)\nBREAK\nREC(b)\n[ENDIF]\nREC(c)\n"), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@3:a"}));
}

TEST_F(Interpreter, StopFromACommandLeavesEveryEnclosingBranch) {
  EXPECT_EQ(run("", "[IFAND] : 1\n[IFOR] : 1\nSTOP\nREC(a)\n[ENDIF]\nREC(b)\n[ENDIF]\nREC(c)\n"),
            1);
  EXPECT_EQ(calls, (std::vector<std::string>{"STOP@4:"}));
}

// The first argument is the line of the keyword to match, and the search begins on the line after
// it. The second is the end of the range. A result of -1 means that no match was found at the same
// nesting level.
TEST_F(Interpreter, BlockFinders) {
  ASSERT_TRUE(
      engine.compile("[IFAND] : 1\n"  // 0
                     "[IFOR] : 1\n"   // 1
                     "[ELSE]\n"       // 2
                     "[ENDIF]\n"      // 3
                     "\"\"\n"         // 4: an empty token 0 is no keyword
                     "[ELSE]\n"       // 5
                     "[ENDIF]\n"      // 6
                     "[IFAND] : 1\n"  // 7: no [ENDIF] of its own
                     "[ENDIF]\n"));   // 8
  const script::Script& s = engine.script;
  EXPECT_EQ(s.findElse(0, 9), 5);
  EXPECT_EQ(s.findEndIf(0, 9), 6);
  EXPECT_EQ(s.findEndIf(5, 9), 6);
  EXPECT_EQ(s.findElse(1, 9), 2);
  EXPECT_EQ(s.findElse(2, 9), -1);  // an [ENDIF] at this level comes first
  EXPECT_EQ(s.findEndIf(0, 6), -1);
  EXPECT_EQ(s.findEndIf(7, 9), 8);
  EXPECT_EQ(s.findEndIf(6, 9), -1);  // the nested conditional at 7 takes the [ENDIF]
  EXPECT_EQ(s.findEndIf(0, 1000), 6);
  // Going one past the largest int would overflow, so such a start has to be handled before the
  // search steps on.
  EXPECT_EQ(s.findElse(2147483647, 9), -1);
}

// Both bounds are cut down to the two lines of the script. The first call runs each line once; the
// second range starts past the end and runs nothing, which is not an error and returns 0.
TEST_F(Interpreter, BlockRangesOutsideTheScriptRunWhatLiesInside) {
  ASSERT_TRUE(engine.compile("REC(a)\nREC(b)\n"));
  EXPECT_EQ(engine.script.runBlock(engine, -50, 2147483647), 0);
  EXPECT_EQ(engine.script.runBlock(engine, 2147483647, -5), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@0:a", "REC@1:b"}));
}

// ---- Event blocks and reentrancy ----

const char* const zonesScript =
    "[VAR] : R\n"            // 0
    "[WARP] : one.vr , a\n"  // 1
    "[TEST] : -1\n"          // 2
    "[IN]\n"                 // 3
    "REC(entry1)\n"          // 4
    "[CLIC]\n"               // 5
    "REC(not run)\n"         // 6
    "[TEST] : 3\n"           // 7
    "[CLIC]\n"               // 8
    "REC(click3)\n"          // 9
    "BREAK\n"                // 10
    "[IN]\n"                 // 11
    "REC(in3)\n"             // 12
    "STOP\n"                 // 13
    "[TEST] : 4\n"           // 14
    "REC(body4)\n"           // 15
    "[TEST] : 5\n"           // 16
    "[OUT]\n"                // 17
    "REC(out5)\n"            // 18
    "[TEST] : 5\n"           // 19
    "[IN]\n"                 // 20
    "REC(in5b)\n"            // 21
    "[TEST] : 6\n"           // 22
    "FIRE(3)\n"              // 23
    "REC(after3)\n"          // 24
    "FIRE(3, _IN_EVENT)\n"   // 25
    "REC(after_in3)\n"       // 26
    "[TEST] : 7\n"           // 27
    "REC(before)\n"          // 28
    "GOTO(two.vr)\n"         // 29
    "REC(after goto)\n"      // 30
    "[TEST] : 8\n"           // 31
    "FIRE(8)\n"              // 32
    "[WARP] : two.vr , b\n"  // 33
    "[TEST] : -1\n"          // 34
    "REC(entry2)\n"          // 35
    "FIRE(4)\n";             // 36

// Runs against the script above, whose line numbers the expected calls repeat. Inserting a line
// there shifts every number after it.
class Events : public Interpreter {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it clears the recorded calls and installs the command
    // table that the script's REC, STOP, GOTO and FIRE need.
    Interpreter::SetUp();
    ASSERT_TRUE(engine.compile(zonesScript));
    engine.log.clear();
    engine.currentWarp = 0;
  }
};

TEST_F(Events, EntryBlockIsTheInBlockOrTheWholeBody) {
  EXPECT_EQ(engine.script.runEntryBlock(engine, 0), 0);
  EXPECT_EQ(engine.script.runEntryBlock(engine, 1), 0);
  EXPECT_EQ(engine.script.runEntryBlock(engine, 2), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@4:entry1", "REC@35:entry2", "FIRE@36:4",
                                             "REC@15:body4"}));
}

TEST_F(Events, FireZoneEventPicksTheBlock) {
  EXPECT_EQ(engine.FireZoneEvent(3, script::ClicEvent), 1);
  EXPECT_EQ(engine.FireZoneEvent(3, script::InEvent), 1);
  EXPECT_EQ(engine.FireZoneEvent(3, script::OutEvent), 0);   // no OUT block anywhere
  EXPECT_EQ(engine.FireZoneEvent(4, script::ClicEvent), 0);  // the whole body
  // Several zones may share an index. The search goes past the first zone 5, which has only an
  // [OUT] block, to the one that has the wanted block.
  EXPECT_EQ(engine.FireZoneEvent(5, script::InEvent), 0);    // the second zone 5 has it
  EXPECT_EQ(engine.FireZoneEvent(5, script::OutEvent), 0);
  // An unknown kind or an unknown index is not an error; nothing runs and the result is 0.
  EXPECT_EQ(engine.FireZoneEvent(3, 3), 0);
  EXPECT_EQ(engine.FireZoneEvent(99, script::ClicEvent), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@9:click3", "REC@12:in3", "STOP@13:",
                                             "REC@15:body4", "REC@21:in5b", "REC@18:out5"}));
  // Without a current warp there are no zones to search, so even the click block that ran above is
  // not found.
  engine.currentWarp = -1;
  EXPECT_EQ(engine.FireZoneEvent(3, script::ClicEvent), 0);
}

TEST_F(Events, ClickBlockRules) {
  const script::Script& s = engine.script;
  // findZone returns a pointer, and these zones must exist in warp 0 for it to be dereferenced.
  // For index 5 it gives the first of the two zones.
  EXPECT_EQ(engine.script.runClickBlock(engine, *s.findZone(0, 3)), 1);
  EXPECT_EQ(engine.script.runClickBlock(engine, *s.findZone(0, 4)), 0);
  EXPECT_EQ(engine.script.runClickBlock(engine, *s.findZone(0, 5)), 0);  // OUT only: nothing
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@9:click3", "REC@15:body4"}));
}

TEST_F(Events, EventWithOneArgumentPassesOnTheStopWithTwoNever) {
  EXPECT_EQ(engine.FireZoneEvent(6, script::ClicEvent), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"FIRE@23:3", "REC@9:click3"}));
}

TEST_F(Events, EventWithTwoArgumentsLetsTheCallerContinue) {
  EXPECT_EQ(engine.script.runBlock(engine, 24, 27), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"FIRE@25:3|_IN_EVENT", "REC@12:in3",
                                             "STOP@13:", "REC@26:after_in3"}));
}

TEST_F(Events, WarpSwitchRunsTheNewEntryBlockInsideTheStatement) {
  EXPECT_EQ(engine.FireZoneEvent(7, script::ClicEvent), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@28:before", "GOTO@29:two.vr", "REC@35:entry2",
                                             "FIRE@36:4"}));
  EXPECT_EQ(engine.currentWarp, 1);
  // Zone 4 belongs to the first warp: the new current warp has none.
}

// Zone 8 fires itself, one call per level. The 128 permitted blocks each make one call, and the
// next block is refused with a single message and a stop that every FIRE passes up.
TEST_F(Events, RunawayRecursionStopsAtTheDepthLimit) {
  EXPECT_EQ(engine.FireZoneEvent(8, script::ClicEvent), 1);
  EXPECT_EQ(static_cast<int>(calls.size()), script::MaxBlockDepth);
  ASSERT_EQ(engine.log.size(), 1u);
  EXPECT_EQ(engine.log[0], "!!Line 31: Blocks nested too deeply (128 max)");
  // The depth is given back: the next event runs normally.
  calls.clear();
  EXPECT_EQ(engine.FireZoneEvent(4, script::ClicEvent), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@15:body4"}));
}

// FIRE with a kind always returns 0, so the stop cannot travel up through the handlers. The
// interpreter itself has to end each running block as control comes back to it.
TEST_F(Interpreter, RunawayRecursionAbandonsEveryRunningBlock) {
  // Each block fires itself twice without passing stops on: without abandoning the
  // running blocks this would take 2^128 calls.
  EXPECT_EQ(run("", "FIRE(-1, 0)\nFIRE(-1, 0)\n[IN]\nFIRE(-1, 0)\nFIRE(-1, 0)\n"), 1);
  // One call for each level: every block gets as far as its first FIRE, and the second is not
  // reached on the way out.
  EXPECT_EQ(static_cast<int>(calls.size()), script::MaxBlockDepth);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"!!Line 4: Blocks nested too deeply (128 max)"}));
  calls.clear();
  // Abandoning must end once the outermost block has returned, or this later line would be dropped
  // as well.
  EXPECT_EQ(engine.ExecuteLine("REC(again)"), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@-1:again"}));
}

// A branch counts as a nested block, so 300 conditionals pass the limit of 128 without any event
// being fired. The innermost REC is not reached, and the refusal is logged once.
TEST_F(Interpreter, DeeplyNestedConditionalsStopAtTheDepthLimit) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "[IFAND] : 1\n";
  body += "REC(deep)\n";
  for (int i = 0; i < 300; ++i) body += "[ENDIF]\n";
  EXPECT_EQ(run("", body), 1);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(engine.log.size(), 1u);
  EXPECT_NE(engine.log[0].find("Blocks nested too deeply"), std::string::npos);
}

// ---- ExecuteLine ----

TEST_F(Interpreter, ExecuteLine) {
  ASSERT_TRUE(engine.compile("[VAR] : Score = 1\n"));
  engine.log.clear();
  EXPECT_EQ(engine.ExecuteLine("Score = 7"), 0);
  EXPECT_EQ(value("Score"), 7);
  EXPECT_EQ(engine.ExecuteLine("REC(a, \"b c\")"), 0);
  // The handler's result is returned unchanged, so the caller can tell a stop from a line that ran
  // through.
  EXPECT_EQ(engine.ExecuteLine("stop"), 1);
  EXPECT_EQ(engine.ExecuteLine(""), 0);
  EXPECT_EQ(engine.ExecuteLine("  ; nothing"), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"REC@-1:a|b c", "stop@-1:"}));
  EXPECT_TRUE(engine.log.empty());

  // Errors return 0, just like success, and can be told apart only by the log. The interpreter's
  // own messages quote the text where a script line would show its number.
  EXPECT_EQ(engine.ExecuteLine("Score 7"), 0);
  EXPECT_EQ(engine.ExecuteLine("REC(a b)"), 0);
  EXPECT_EQ(engine.ExecuteLine("NOPE"), 0);
  // A conditional needs following lines for its branches, so a lone line does not treat it as a
  // keyword and looks it up as a command.
  EXPECT_EQ(engine.ExecuteLine("[IFAND] : 1"), 0);
  // The percent signs must come back unchanged, so the line has to reach the log as data. Used as
  // part of a printf format, %s and %n would read arguments that do not exist.
  EXPECT_EQ(engine.ExecuteLine("REC(100%s%n)"), 0);
  EXPECT_EQ(engine.log,
            (std::vector<std::string>{"!Line 'Score 7': Syntax error ('var' = 'value')",
                                      "!line 'REC(a b)': Syntax error in function prototype",
                                      "!Line 'NOPE': Syntax error (unknown function)",
                                      "!Line '[IFAND] : 1': Syntax error (unknown function)",
                                      "!line 'REC(100%s%n)': Syntax error in function prototype"}));
}

}  // namespace
