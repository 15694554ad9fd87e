// The flow and arithmetic commands of the engine command table.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/engine_commands.h"
#include "tests/case_names.h"
#include "tests/script/fake_engine.h"

namespace {

// Runs body as the entry block of a one-warp script with the variables x = 4, y = 3 and
// flag = 0 (the body starts at line 5).
struct BlockRun {
  FakeEngine engine;
  // What runEntryBlock returned: 0 when the block ran to its end, 1 when a command stopped it.
  int result = 0;
  explicit BlockRun(const std::string& body) {
    EXPECT_TRUE(
        engine.compile("[VAR] : x = 4\n[VAR] : y = 3\n[VAR] : flag\n"
                       "[WARP] : w.vr , w.tst\n[TEST] : -1\n" +
                       body));
    // Compiling may log messages of its own; they are dropped here so that tests compare only what
    // the run reports.
    engine.log.clear();
    result = engine.script.runEntryBlock(engine, 0);
  }
  float value(const char* name) {
    // The start value is one that no case expects, so a failed lookup also shows up in the
    // comparison that follows.
    float v = -999;
    EXPECT_TRUE(engine.GetVariable(name, &v));
    return v;
  }
};

// One statement run on x = 4, y = 3. An empty message means that nothing may be logged.
struct ArithmeticCase {
  const char* line;
  float x;  // x afterwards
  const char* message;
};

// Googletest finds this overload by argument lookup and prints the script line instead of the raw
// bytes of the struct.
void PrintTo(const ArithmeticCase& c, std::ostream* out) {
  *out << c.line;
}

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, StoresTheResult) {
  const ArithmeticCase& c = GetParam();
  BlockRun run(std::string(c.line) + "\n");
  EXPECT_EQ(run.result, 0);  // failed or not, the block goes on
  // A faulty statement must leave x alone, which is why the error cases expect its initial 4.
  EXPECT_EQ(run.value("x"), c.x);
  std::vector<std::string> expected;
  if (c.message[0] != '\0') expected.push_back(c.message);
  EXPECT_EQ(run.engine.log, expected);
}

// AND and OR drop the fraction of both operands first: 7.9 and -1.5 become 7 and -1, and 7 & -1 is
// 7. The parameter count error quotes the command as the script spells it, hence "Mul".
INSTANTIATE_TEST_SUITE_P(
    Cases, Arithmetic,
    ::testing::Values(
        ArithmeticCase{"ADD(x, 2, 3)", 5, ""}, ArithmeticCase{"ADD(x, x, 1)", 5, ""},
        ArithmeticCase{"add(x, -1.5, _TRUE)", -0.5f, ""}, ArithmeticCase{"SUB(x, 10, y)", 7, ""},
        ArithmeticCase{"MUL(x, y, 2.5)", 7.5f, ""}, ArithmeticCase{"DIV(x, 7, 2)", 3.5f, ""},
        ArithmeticCase{"AND(x, 6, 3)", 2, ""}, ArithmeticCase{"AND(x, 7.9, -1.5)", 7, ""},
        ArithmeticCase{"OR(x, 4, 1.9)", 5, ""}, ArithmeticCase{"OR(x, -2, 1)", -1, ""},
        // An empty value counts as 0.
        ArithmeticCase{"ADD(x, , 2)", 2, ""},
        ArithmeticCase{"ADD(nope, 1, 2)", 4, "!Line 5: unknown token 'nope'"},
        ArithmeticCase{"ADD(x, q, 1)", 4, "!Line 5: unknown token 'q'"},
        ArithmeticCase{"SUB(x, 1, q)", 4, "!Line 5: unknown token 'q'"},
        ArithmeticCase{"ADD(x, 1)", 4, "!Line 5: ADD - number of parameters error (3)"},
        ArithmeticCase{"Mul(x, 1, 2, 3)", 4, "!Line 5: Mul - number of parameters error (3)"},
        ArithmeticCase{"DIV", 4, "!Line 5: DIV - number of parameters error (3)"}),
    casenames::byPrintedCase());

// The quotient is stored as floating point gives it, with no message: 1/0 is plus infinity, 0/0 is
// not a number, -1/0 is minus infinity.
TEST(Arithmetic, DivisionByZeroGivesInfinityOrNotANumber) {
  BlockRun run("DIV(x, 1, 0)\nDIV(y, 0, 0)\nDIV(flag, -1, 0)\n");
  EXPECT_TRUE(std::isinf(run.value("x")) && run.value("x") > 0);
  EXPECT_TRUE(std::isnan(run.value("y")));
  EXPECT_TRUE(std::isinf(run.value("flag")) && run.value("flag") < 0);
  EXPECT_TRUE(run.engine.log.empty());
}

TEST(Arithmetic, BitwiseOperationsOnValuesOutsideTheIntRange) {
  // NaN and out-of-range values truncate to the integer-indefinite value 0x80000000.
  BlockRun run("DIV(y, 0, 0)\nAND(x, y, -1)\nOR(flag, 1e20, 0)\n");
  // The y operand is NaN from the DIV before it. 0x80000000 & -1 keeps only the sign bit, which is
  // -2147483648 as a signed int and exact as a float.
  EXPECT_EQ(run.value("x"), -2147483648.0f);
  EXPECT_EQ(run.value("flag"), -2147483648.0f);
}

// The log is not cleared after compile, so its warning about the missing warp comes first. A
// directly executed line has no number, and the handlers report it as -1.
TEST(Arithmetic, ResultThatCannotBeStoredIsReported) {
  FakeEngine engine;
  ASSERT_TRUE(engine.compile("[VAR] : x\n"));
  engine.refuseSetVariable = true;
  EXPECT_EQ(engine.ExecuteLine("ADD(x, 1, 2)"), 0);
  EXPECT_EQ(engine.ExecuteLine("NOT(x)"), 0);
  EXPECT_EQ(engine.log,
            (std::vector<std::string>{"!!There is no warp defined", "!Line -1: unable to set 'x'",
                                      "!Line -1: unable to set 'x'"}));
}

// Any nonzero value counts as set: x goes from 4 to 0, and y from 3 to 0 and then to 1.
TEST(Not, TogglesAFlag) {
  BlockRun run("NOT(flag)\nNOT(x)\nNOT(y)\nNOT(y)\n");
  EXPECT_EQ(run.value("flag"), 1);
  EXPECT_EQ(run.value("x"), 0);
  EXPECT_EQ(run.value("y"), 1);
  EXPECT_TRUE(run.engine.log.empty());
}

// NOT writes to its argument, so a constant such as _ON is refused as an unknown token although it
// can be read as a value.
TEST(Not, Errors) {
  BlockRun run("NOT(flag, 1)\nNOT\nNOT(nope)\nNOT(_ON)\n");
  EXPECT_EQ(run.value("flag"), 0);
  EXPECT_EQ(run.engine.log, (std::vector<std::string>{
                                "!Line 5: NOT - number of parameters error (1)",
                                "!Line 6: NOT - number of parameters error (1)",
                                "!Line 7: unknown token 'nope'", "!Line 8: unknown token '_ON'"}));
}

// The three names behave alike. The ADD after them would make x 9, so x staying 4 proves that the
// block stopped.
TEST(End, EndsTheScriptAndStopsTheBlock) {
  for (const char* name : {"END", "END_SCRIPT", "quit_script"}) {
    BlockRun run(std::string(name) + "\nADD(x, 0, 9)\n");
    EXPECT_EQ(run.result, 1) << name;
    EXPECT_EQ(run.engine.endScriptCalls, 1) << name;
    EXPECT_EQ(run.value("x"), 4) << name;
    EXPECT_TRUE(run.engine.log.empty()) << name;
  }
}

// A misused End_Script neither ends the script nor stops the block: the ADD still runs and x
// becomes 9.
TEST(End, WithArgumentsOnlyReports) {
  BlockRun run("End_Script(1)\nADD(x, 0, 9)\n");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.engine.endScriptCalls, 0);
  EXPECT_EQ(run.value("x"), 9);
  EXPECT_EQ(run.engine.log,
            (std::vector<std::string>{"!Line 5: End_Script - no parameter expected"}));
}

TEST(Break, StopsWithoutEndingTheScriptAlsoWhenMisused) {
  BlockRun plain("BREAK\nADD(x, 0, 9)\n");
  EXPECT_EQ(plain.result, 1);
  EXPECT_EQ(plain.value("x"), 4);
  EXPECT_EQ(plain.engine.endScriptCalls, 0);
  EXPECT_TRUE(plain.engine.log.empty());

  // Unlike End_Script, BREAK stops the block even when its arguments are wrong; the message is
  // logged as well.
  BlockRun misused("BREAK(1)\nADD(x, 0, 9)\n");
  EXPECT_EQ(misused.result, 1);
  EXPECT_EQ(misused.value("x"), 4);
  EXPECT_EQ(misused.engine.log,
            (std::vector<std::string>{"!Line 5: BREAK - no parameters expected"}));
}

}  // namespace
