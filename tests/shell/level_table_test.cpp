/*
 * Writes small level files into a temporary folder, reads them back with readLevelTable and checks
 * the records, the start level and the lookup by name. Inputs that differ only in their text,
 * record count and start level share one parameterized test; the plain tests look at record
 * fields, at folders that give no table and at the choice between two level files. Every folder is
 * a fresh TempTree, so a level file left by one case cannot be picked up by another.
 */
#include "shell/level_table.h"

#include <gtest/gtest.h>

#include "tests/engine/test_files.h"

namespace {

struct TableCase {
  const char* name;
  const char* levelFile;
  // The count follows LEVELS, not the sections found: LEVELS=4 without a single [LEVEL_n] still
  // gives 4 records.
  size_t count;
  // Index of the first record with MEDIA=HD, or 0 when there is none: CD, HD, HD gives 1 and CD,
  // CD gives 0.
  size_t startLevel;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

class LevelTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(LevelTableTest, ReadsTheRecordsAndPicksTheFirstHdLevel) {
  testfiles::TempTree tree;
  tree.write("game.wbm", GetParam().levelFile);
  const std::optional<LevelTable> table = readLevelTable(tree.path());
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->records.size(), GetParam().count);
  EXPECT_EQ(table->startLevel, GetParam().startLevel);
}

INSTANTIATE_TEST_SUITE_P(
    LevelFiles, LevelTableTest,
    testing::Values(
        TableCase{"AllOnCd",
                  "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=CD\nNAME=a\n[LEVEL_1]\nMEDIA=CD\nNAME=b\n", 2,
                  0},
        TableCase{"SecondIsHd",
                  "[GAME]\nLEVELS=3\n[LEVEL_0]\nMEDIA=CD\n[LEVEL_1]\nMEDIA=HD\n[LEVEL_2]\n"
                  "MEDIA=HD\n",
                  3, 1},
        TableCase{"LowerCaseHdIsOnCd",
                  "[GAME]\nLEVELS=2\n[LEVEL_0]\nMEDIA=hd\n[LEVEL_1]\nMEDIA=HD\n", 2, 1},
        TableCase{"MissingSectionsGiveEmptyRecords", "[GAME]\nLEVELS=4\n", 4, 0}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

TEST(LevelTable, RecordsHoldNamesPathsAndCdIndices) {
  testfiles::TempTree tree;
  tree.write("game.wbm",
             "[GAME]\nLEVELS=3\n"
             "[LEVEL_0]\nMEDIA=CD\nCDINDEX=2\nNAME=intro\nPATH=data\\intro\n"
             "[LEVEL_1]\nMEDIA=HD\nCDINDEX=5\nNAME=Intro\nPATH=hd\n"
             "[LEVEL_2]\nMEDIA=CD\nCDINDEX=x1\nNAME=intro\nPATH=other\n");
  const std::optional<LevelTable> table = readLevelTable(tree.path());
  ASSERT_TRUE(table.has_value());
  // A reference, not a copy: findLevel is checked below by address, and a copied vector would hold
  // its records elsewhere.
  const auto& records = table->records;
  EXPECT_TRUE(records[0].onCd);
  EXPECT_EQ(records[0].cdIndex, 2);
  EXPECT_EQ(records[0].path, "data\\intro");
  EXPECT_FALSE(records[1].onCd);
  EXPECT_EQ(records[1].cdIndex, 0);  // HD levels have no CD
  EXPECT_EQ(records[2].cdIndex, 0);  // not a number
  // Names are compared exactly, and the first of two equal names wins.
  EXPECT_EQ(findLevel(*table, "intro"), &records[0]);
  EXPECT_EQ(findLevel(*table, "Intro"), &records[1]);
  EXPECT_EQ(findLevel(*table, "INTRO"), nullptr);
  EXPECT_EQ(findLevel(*table, ""), nullptr);
}

TEST(LevelTable, NoTableWithoutALevelFileOrWithoutLevels) {
  for (const char* text :
       {"", "[GAME]\nLEVELS=0\n", "[GAME]\nLEVELS=-3\n", "[GAME]\nLEVELS=99999999\n"}) {
    SCOPED_TRACE(text);
    testfiles::TempTree tree;
    tree.write("game.wbm", text);
    EXPECT_FALSE(readLevelTable(tree.path()).has_value());
  }
  testfiles::TempTree empty;
  // The text would make a valid table of two levels, so it is the file's name that rules it out.
  empty.write("game.ini", "[GAME]\nLEVELS=2\n");
  EXPECT_FALSE(readLevelTable(empty.path()).has_value());
}

TEST(LevelTable, TheFirstLevelFileInNameOrderIsRead) {
  testfiles::TempTree tree;
  // The two counts tell which file was read. A.WBM comes first whether or not case matters in the
  // ordering, and its extension is in capitals.
  tree.write("b.wbm", "[GAME]\nLEVELS=1\n");
  tree.write("A.WBM", "[GAME]\nLEVELS=2\n");
  const std::optional<LevelTable> table = readLevelTable(tree.path());
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->records.size(), 2u);
}

}  // namespace
