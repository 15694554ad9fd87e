// The line table and the two tokenizers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/tokenizer.h"
#include "tests/case_names.h"
#include "tests/script/fake_engine.h"

namespace {

using script::getToken;
using script::splitTokens;
using script::TokenSize;

// Checks the script reader with tables of cases: getToken picks out token k of a statement,
// splitTokens fills a row of slots from a declaration, and readScriptText cuts a stream into lines
// that getLine copies out. The two tokenizers have separate tables because they treat quotes
// differently. Their tests first fill the output buffers with marker text, so that a buffer left
// untouched can be told from one set to empty. The remaining tests cover failed loads and keyword
// comparison.
struct TokenCase {
  std::string text;
  int k;
  const char* expected;
  // A false result does not imply an empty text: token 2 of PLAY(";x") is expected to give ;x
  // together with false.
  bool result;
};

void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << "token " << c.k << " of " << c.text;
}

class GetTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(GetTokenTest, GivesTokenK) {
  const TokenCase& c = GetParam();
  char out[TokenSize] = "garbage";
  EXPECT_EQ(getToken(c.text.c_str(), c.k, out), c.result);
  EXPECT_STREQ(out, c.expected);
}

// The two lengths belong together: a word of 200 characters is cut to 127 and the rest of it is
// skipped, so token 1 is x and not the remaining 73 characters.
const std::string longWord(200, 'w');
const std::string cutWord(127, 'w');

// A minus sign stays with its number, so x=-5 has three tokens. A lone slash stops progress
// without ending the statement: in a / b the tokens 1, 2 and 9 are empty with true, whereas //
// ends the text and gives false. Signs such as # and $, like bytes outside ASCII, yield no token
// of their own, so g is token 6 in the long row of signs.
INSTANTIATE_TEST_SUITE_P(
    Statements, GetTokenTest,
    ::testing::Values(
        TokenCase{"SET(a, b) ; comment", 0, "SET", true},
        TokenCase{"SET(a, b) ; comment", 1, "(", true},
        TokenCase{"SET(a, b) ; comment", 2, "a", true},
        TokenCase{"SET(a, b) ; comment", 3, ",", true},
        TokenCase{"SET(a, b) ; comment", 4, "b", true},
        TokenCase{"SET(a, b) ; comment", 5, ")", true},
        TokenCase{"SET(a, b) ; comment", 6, "", false}, TokenCase{"x=-5", 0, "x", true},
        TokenCase{"x=-5", 1, "=", true}, TokenCase{"x=-5", 2, "-5", true},
        TokenCase{"x=-5", 3, "", false}, TokenCase{"\"my file.wav\"", 0, "my file.wav", true},
        TokenCase{"\"my file.wav\"", 1, "", false},
        // The apostrophe closes the string; the last quote opens a text holding the CR.
        TokenCase{"\"it's\"\r", 0, "it", true}, TokenCase{"\"it's\"\r", 1, "s", true},
        TokenCase{"\"it's\"\r", 2, "\r", false}, TokenCase{"PLAY(\";x\")", 2, ";x", false},
        TokenCase{"PLAY(\"a;b//c\")", 2, "a;b//c", true},
        TokenCase{"PLAY(\"a;b//c\")", 3, ")", true}, TokenCase{"\"\"", 0, "", true},
        TokenCase{"\"abc", 0, "abc", true}, TokenCase{"\"abc", 1, "", false},
        TokenCase{"ab\"cd\"ef", 0, "ab", true}, TokenCase{"ab\"cd\"ef", 1, "cd", true},
        TokenCase{"ab\"cd\"ef", 2, "ef", true}, TokenCase{"[IFAND]:a>=b", 0, "[IFAND]", true},
        TokenCase{"[IFAND]:a>=b", 1, ":", true}, TokenCase{"[IFAND]:a>=b", 2, "a", true},
        TokenCase{"[IFAND]:a>=b", 3, ">=", true}, TokenCase{"[IFAND]:a>=b", 4, "b", true},
        TokenCase{"a==b<>c", 1, "==", true}, TokenCase{"a==b<>c", 3, "<>", true},
        TokenCase{"a!=b", 1, "!=", true}, TokenCase{"a // b", 0, "a", true},
        TokenCase{"a // b", 1, "", false}, TokenCase{"a / b", 0, "a", true},
        TokenCase{"a / b", 1, "", true}, TokenCase{"a / b", 2, "", true},
        TokenCase{"a / b", 9, "", true}, TokenCase{"  \t  ", 0, "", false},
        TokenCase{"", 0, "", false}, TokenCase{"; only a comment", 0, "", false},
        TokenCase{"caf\xc3\xa9", 0, "caf", true}, TokenCase{"caf\xc3\xa9 x", 1, "x", true},
        TokenCase{"#a$b%c&d*e?f@g\\h^i`j{k}l|m~n", 6, "g", true}, TokenCase{"a\nb", 1, "", false},
        TokenCase{"a\rb", 1, "", false}, TokenCase{"a", -1, "", false},
        TokenCase{longWord + " x", 0, cutWord.c_str(), true},
        TokenCase{longWord + " x", 1, "x", true}),
    casenames::byPrintedCase());

struct SplitCase {
  std::string text;
  int n;
  std::vector<std::string> expected;  // the n + 1 slots
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.text;
}

class SplitTokensTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTokensTest, FillsSlots) {
  const SplitCase& c = GetParam();
  // Slots 0 to n may be written, so n can be at most 7 here; the largest case uses 6.
  char slots[8][TokenSize];
  for (auto& slot : slots) std::snprintf(slot, TokenSize, "unset");
  splitTokens(c.text.c_str(), c.n, slots);
  std::vector<std::string> got;
  for (size_t i = 0; i < c.expected.size(); ++i) got.emplace_back(slots[i]);
  EXPECT_EQ(got, c.expected);
}

// When the text runs out, one empty slot is written and the rest are left alone: [VAR] : Score
// with n = 5 fills slots 0 to 2, empties slot 3 and leaves slot 4 as unset. When the limit comes
// first, slot n is the empty one.
INSTANTIATE_TEST_SUITE_P(
    Declarations, SplitTokensTest,
    ::testing::Values(SplitCase{"[VAR]:Score=5", 5, {"[VAR]", ":", "Score", "=", "5", ""}},
                      SplitCase{"[VAR] : Score = 5 ; x", 5, {"[VAR]", ":", "Score", "=", "5", ""}},
                      SplitCase{"[VAR] : Score", 5, {"[VAR]", ":", "Score", "", "unset"}},
                      SplitCase{"a b c d e f g", 3, {"a", "b", "c", ""}},
                      // A quote does not start a text here: it gives empty tokens up to the limit.
                      SplitCase{"[VAR] : a = \"x\"", 6, {"[VAR]", ":", "a", "=", "", "", ""}},
                      SplitCase{"[WARP] : a/b.vr , t", 5, {"[WARP]", ":", "a", "", "", ""}},
                      SplitCase{"   ", 5, {""}}, SplitCase{"", 0, {""}}),
    casenames::byPrintedCase());

struct LinesCase {
  std::string file;
  std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
  *out << c.file;
}

class LineTableTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineTableTest, CutsTextIntoLines) {
  const LinesCase& c = GetParam();
  script::Script s;
  TextStream stream(c.file);
  ASSERT_TRUE(s.readScriptText(&stream));
  ASSERT_EQ(s.lineCount(), static_cast<int>(c.lines.size()));
  char buffer[script::LineSize];
  for (int i = 0; i < s.lineCount(); ++i) {
    ASSERT_TRUE(s.getLine(i, buffer));
    EXPECT_EQ(buffer, c.lines[static_cast<size_t>(i)]) << "line " << i;
  }
  EXPECT_FALSE(s.getLine(-1, buffer));
  EXPECT_FALSE(s.getLine(s.lineCount(), buffer));
  // The failed calls must also empty the buffer; otherwise it would still hold the last line read
  // by the loop.
  EXPECT_STREQ(buffer, "");
}

// A line counts once a terminator follows it: A\nB gives the single line A, and AB gives none.
// Terminators at the start of the file make no empty lines. A zero byte ends the line's text
// early, so a\0b reads as a.
INSTANTIATE_TEST_SUITE_P(
    Files, LineTableTest,
    ::testing::Values(
        // A line's text keeps all but the last character of its terminator run.
        LinesCase{"A\r\n\r\nB\r\n", {"A\r\n\r", "B\r"}}, LinesCase{"A\nB\n", {"A", "B"}},
        LinesCase{"A\nB", {"A"}}, LinesCase{"AB", {}}, LinesCase{"", {}},
        LinesCase{"\n\r\nA\n", {"A"}}, LinesCase{"  \n", {"  "}},
        LinesCase{std::string("a\0b\n", 4), {"a"}},
        // Lines longer than a line buffer are cut to 255 characters.
        LinesCase{std::string(300, 'x') + "\ny\n", {std::string(255, 'x'), "y"}}),
    casenames::byPrintedCase());

// The good load comes first so that the failed one has something to discard: the old lines must be
// gone afterwards.
TEST(LineTable, FailedReadsLeaveNothingLoaded) {
  script::Script s;
  TextStream good("A\nB\n");
  ASSERT_TRUE(s.readScriptText(&good));
  TextStream unopenable("A\n", false);
  EXPECT_FALSE(s.readScriptText(&unopenable));
  EXPECT_FALSE(s.hasText());
  EXPECT_EQ(s.lineCount(), 0);
  char buffer[script::LineSize];
  EXPECT_FALSE(s.getLine(0, buffer));
  EXPECT_FALSE(s.readScriptText(nullptr));
}

// A stream that reports more bytes than it delivers.
class ShortStream final : public Stream {
 public:
  bool open(unsigned) override { return true; }
  void close() override { closed = true; }
  uint32_t size() override { return 10; }
  uint32_t tell() override { return 0; }
  void setPosition(uint32_t) override {}
  uint32_t read(void* buffer, uint32_t) override {
    static_cast<char*>(buffer)[0] = 'A';
    return 1;
  }
  uint32_t write(const void*, uint32_t) override { return 0; }
  uint32_t seek(int32_t, int) override { return 0; }
  bool closed = false;
};

// The loader must notice that 1 byte arrived where 10 were announced, and must close the stream on
// this failing path as well.
TEST(LineTable, ShortReadFailsAndClosesTheStream) {
  script::Script s;
  ShortStream stream;
  EXPECT_FALSE(s.readScriptText(&stream));
  EXPECT_TRUE(stream.closed);
  EXPECT_FALSE(s.hasText());
}

TEST(Keywords, CompareWithoutRegardToCase) {
  EXPECT_TRUE(script::equalsIgnoreCase("[IfAnd]", "[IFAND]"));
  // The missing bracket makes this a prefix, which must not count as a match.
  EXPECT_FALSE(script::equalsIgnoreCase("[IFAND", "[IFAND]"));
  EXPECT_FALSE(script::equalsIgnoreCase("\xe9", "\xc9"));  // only ASCII letters fold
}

}  // namespace
