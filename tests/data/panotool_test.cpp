// The package commands of panotool, run as a user runs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/platform_common/temp_dir.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

// Inside single quotes the shell takes every character literally except the quote itself, which is
// written by closing the string, adding an escaped quote and opening it again: it's becomes
// 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class Panotool : public ::testing::Test {
 protected:
  Result run(const std::vector<std::string>& args) {
    std::string command = quoted(PANOPLAY_BINARY_DIR "/tools/panotool");
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " >" + quoted(logs / "out") + " 2>" + quoted(logs / "err");
    // Waits for the tool to finish, so both logs are complete when read. An exit code of 2 arrives
    // here as 0x200.
    int raw = std::system(command.c_str());
    // std::system gives the wait status: the exit code is in its second byte.
    return {(raw >> 8) & 0xFF, logs.read("out"), logs.read("err")};
  }
  // The fixed seed gives the same bytes on every run. They include zeros and line ends, which
  // shows that contents are not handled as text.
  std::string binary(size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
  }
  void SetUp() override {
    script = sources.write("Script.LST", "[WARP]\nhall\n");
    warp = sources.write("hall.vr", binary(20000));
    picture = sources.write("Other.TGA", binary(300));
  }

  // The sources are kept apart from the game folder, so an extracted file can only have come from
  // a package and not from a loose original.
  TempDir sources, game, logs, outputs;
  std::string script, warp, picture;
};

TEST_F(Panotool, CreateListAndExtractRoundTrip) {
  ASSERT_EQ(
      run({"pkg-create", game.str(), "level1.pak", "--link-warp", "insert_disc", script, warp})
          .status,
      0);
  // Adds to the directory that the first command made; the listing below shows both packages in
  // the order of creation.
  Result second = run({"pkg-create", game.str(), "Common.PAK", picture});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("Other.TGA"), std::string::npos);  // progress names each file

  Result list = run({"pkg-list", game.str()});
  ASSERT_EQ(list.status, 0) << list.err;
  // The link line comes before the entries, and the entries carry base names without the source
  // folder, in the case in which they were given.
  EXPECT_EQ(list.out,
            "package level1.pak\n"
            "link level1.pak insert_disc\n"
            "entry level1.pak Script.LST\n"
            "entry level1.pak hall.vr\n"
            "package Common.PAK\n"
            "entry Common.PAK Other.TGA\n");

  // Each name is asked for in a different case from the stored one.
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"SCRIPT.LST", sources.read("Script.LST")},
      {"Hall.VR", sources.read("hall.vr")},
      {"other.tga", sources.read("Other.TGA")},
  };
  for (const Case& c : cases) {
    Result extract = run({"pkg-extract", game.str(), c.name, outputs / "x"});
    ASSERT_EQ(extract.status, 0) << c.name << ": " << extract.err;
    EXPECT_EQ(outputs.read("x"), c.expected) << c.name;
  }
  // What no package lists is a loose file of the game folder.
  game.write("Loose.txt", "loose");
  ASSERT_EQ(run({"pkg-extract", game.str(), "loose.TXT", outputs / "loose"}).status, 0);
  EXPECT_EQ(outputs.read("loose"), "loose");
}

TEST_F(Panotool, ExitStatusTellsListedButUnreadableFromMissing) {
  ASSERT_EQ(
      run({"pkg-create", game.str(), "level1.pak", "--link-warp", "insert_disc", warp}).status, 0);
  // The directory still lists the entry but its package file is gone. That gives status 2 and the
  // link warp in the message, while a name found nowhere gives 1.
  std::filesystem::remove(game.path() / "level1.pak");
  Result listed = run({"pkg-extract", game.str(), "hall.vr", outputs / "x"});
  EXPECT_EQ(listed.status, 2);
  EXPECT_NE(listed.err.find("insert_disc"), std::string::npos) << listed.err;
  EXPECT_FALSE(std::filesystem::exists(outputs.path() / "x"));

  // A copy on a disc is found again.
  TempDir disc;
  // The disc gets a complete package folder of its own, but the game folder's directory is the one
  // that lists the entry; only level1.pak is needed from the disc.
  ASSERT_EQ(run({"pkg-create", disc.str(), "level1.pak", warp}).status, 0);
  ::setenv("PANOPLAY_CDROM_ROOTS", disc.str().c_str(), 1);
  // The tool runs as a child process and inherits the variable set just before.
  Result fromDisc = run({"pkg-extract", game.str(), "hall.vr", outputs / "x"});
  ::unsetenv("PANOPLAY_CDROM_ROOTS");
  EXPECT_EQ(fromDisc.status, 0) << fromDisc.err;
  EXPECT_EQ(outputs.read("x"), sources.read("hall.vr"));

  EXPECT_EQ(run({"pkg-extract", game.str(), "nowhere.vr", outputs / "y"}).status, 1);
}

TEST_F(Panotool, UsageAndHelp) {
  for (const char* command : {"pkg-create", "pkg-list", "pkg-extract"}) {
    Result help = run({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << command;
    // Without arguments the usage text goes to the error output with status 2; when asked for, it
    // goes to standard output with status 0.
    Result bad = run({command});
    EXPECT_EQ(bad.status, 2) << command;
    EXPECT_NE(bad.err.find("Usage"), std::string::npos) << command;
  }
  Result all = run({"--help"});
  for (const char* command : {"pkg-create", "pkg-list", "pkg-extract"})
    EXPECT_NE(all.out.find(command), std::string::npos) << command;
}

TEST_F(Panotool, RefusalsLeaveTheGameFolderAsItWas) {
  ASSERT_EQ(run({"pkg-create", game.str(), "a.pak", script}).status, 0);
  // Kept to compare after each refusal, so even a partial append to the directory would be
  // noticed.
  const std::string directory = game.read("directory.pkh");
  // 256 is one above the longest name allowed. "A.PAK" clashes with the "a.pak" created above,
  // because package names are compared without regard to case.
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"package name over 255", {"pkg-create", game.str(), std::string(256, 'p'), script}},
      {"link warp over 255",
       {"pkg-create", game.str(), "b.pak", "--link-warp", std::string(256, 'w'), script}},
      {"package listed already", {"pkg-create", game.str(), "A.PAK", warp}},
      {"package name with a folder", {"pkg-create", game.str(), "sub/b.pak", warp}},
      {"same base name twice", {"pkg-create", game.str(), "b.pak", script, script}},
      {"missing file", {"pkg-create", game.str(), "b.pak", sources / "missing"}},
  };
  for (const Case& c : cases) {
    Result result = run(c.args);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_FALSE(result.err.empty()) << c.what;
    EXPECT_EQ(game.read("directory.pkh"), directory) << c.what;
    // A refused command must not leave behind a package file that no directory lists.
    EXPECT_FALSE(std::filesystem::exists(game.path() / "b.pak")) << c.what;
  }
  // A directory file without the expected header is refused and left untouched, not replaced by a
  // new one.
  game.write("directory.pkh", "not a package directory");
  Result damaged = run({"pkg-create", game.str(), "b.pak", script});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("PKGH"), std::string::npos) << damaged.err;
  EXPECT_EQ(game.read("directory.pkh"), "not a package directory");
  EXPECT_EQ(run({"pkg-list", game.str()}).status, 1);
}

}  // namespace
