// Opening game data by name: loose files, packaged entries, and the switch to a package's
// link warp when the package holding a name cannot be found.

#include <gtest/gtest.h>

#include <filesystem>

#include "data/chunk.h"
#include "data/data_handler.h"
#include "data/package_writer.h"
#include "tests/engine/warp_test_support.h"

namespace {

class LinkWarpTest : public WarpEngineTest {
 protected:
  // "directory.pkh" lists the package "disc2.pak" (not on disk) holding `entries`, with
  // the link warp "insert.vr"; the engine's data handler reads it from the level folder.
  void listMissingPackage(const std::vector<std::string>& entries) {
    Bytes directory = newDirectoryFile();
    appendNameChunk(directory, chunkId("QDPK"), "disc2.pak");
    for (const std::string& entry : entries) appendNameChunk(directory, chunkId("QDFL"), entry);
    appendNameChunk(directory, chunkId("QDWP"), "insert.vr");
    writeLevelFile("directory.pkh", std::string(directory.begin(), directory.end()));
    std::filesystem::current_path(tree_.path("level"));
    engine_->SetDataHandler(new PackageHandler());
  }
  void loadGame(const std::string& insertEntry = "") {
    writeFlatWarp("insert.vr");
    ASSERT_TRUE(
        loadScript("[WARP] : first.vr , first.zon\n"
                   "[WARP] : far.vr , far.zon\n[TEST] : -1\nREC(far)\n"
                   "[WARP] : insert.vr , insert.zon\n[TEST] : -1\nREC(insert)\n" +
                   insertEntry));
    engine_->GotoWarp("first.vr");
    logged_.clear();
  }
};

TEST_F(LinkWarpTest, ANameInAMissingPackageEntersThePackagesLinkWarp) {
  listMissingPackage({"far.vr"});
  loadGame();
  engine_->GotoWarp("far.vr");
  EXPECT_EQ(engine_->currentWarp(), 2);
  EXPECT_EQ(logged_, (std::vector<std::string>{" insert.vr loaded"}));
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"insert"}));
  // Going back from the link warp tries the missing warp again.
  engine_->GoBack();
  EXPECT_EQ(engine_->currentWarp(), 2);
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"insert", "insert"}));
}

TEST_F(LinkWarpTest, ALinkWarpThatIsMissingTooIsNotEnteredAgain) {
  listMissingPackage({"far.vr", "insert.vr"});
  loadGame();
  engine_->GotoWarp("far.vr");
  EXPECT_EQ(logged_, (std::vector<std::string>{"!!Link warp reentrance with the data handler"}));
  EXPECT_TRUE(warptest::recorded.empty());
  EXPECT_EQ(engine_->currentWarp(), 2);
  EXPECT_EQ(engine_->compiledScript().warps()[2].state, -1);
}

TEST_F(LinkWarpTest, EverythingMissingWhileTheLinkWarpIsEnteredIsRefusedWithoutSwitchingAgain) {
  // The link warp's zone file is missing, and its entry block asks for the missing warp.
  listMissingPackage({"far.vr", "insert.zon"});
  loadGame("GOTO_WARP(far.vr)\n");
  engine_->GotoWarp("far.vr");
  EXPECT_EQ(logged_, (std::vector<std::string>{"!!Link warp reentrance with the data handler",
                                               " insert.vr loaded",
                                               "!!Link warp reentrance with the data handler"}));
  EXPECT_EQ(warptest::recorded, (std::vector<std::string>{"insert"}));
}

TEST_F(LinkWarpTest, AtDeveloperLevelZeroTheReentranceEndsTheScript) {
  listMissingPackage({"far.vr", "insert.vr"});
  engine_->setDeveloperLevel(0);
  ASSERT_TRUE(loadScript("[WARP] : far.vr , far.zon\n[WARP] : insert.vr , insert.zon\n"));
  EXPECT_TRUE(runFrames(5));  // ended by the message before the quit message came
  EXPECT_TRUE(snapshots_.empty());
  EXPECT_EQ(logged_.back(), "!!Link warp reentrance with the data handler");
}

TEST_F(LinkWarpTest, NamesNoPackageListsAreLooseFiles) {
  listMissingPackage({"far.vr"});
  writeLevelFile("first.zon", warptest::zoneFile({{1, 2, 3, 4}}));
  loadGame();
  EXPECT_EQ(engine_->compiledScript().warps()[0].shapeCount(), 1);
  EXPECT_EQ(engine_->compiledScript().warps()[0].state, 1);
}

}  // namespace
