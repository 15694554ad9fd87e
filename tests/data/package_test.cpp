// Package directory and package files, and the search rules of the package handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "data/data_handler.h"
#include "data/scrambler.h"
#include "tests/data/package_fixtures.h"
#include "tests/platform_common/temp_dir.h"

namespace {

// The string is cut to the count that read returns, so a short read shows up as shorter contents
// in the comparison.
std::string contentsOf(Stream& stream) {
  std::string bytes(stream.size(), '\0');
  bytes.resize(stream.read(bytes.data(), uint32_t(bytes.size())));
  return bytes;
}

// A game folder with its directory file and package files, current while the test runs.
class PackageSearch : public ::testing::Test {
 protected:
  PackageSearch() : inside(game.path()) {}
  // The variable belongs to the whole process, so it is cleared after each test; otherwise the
  // disc folders of one test would still be searched in the next.
  ~PackageSearch() override { ::unsetenv("PANOPLAY_CDROM_ROOTS"); }

  // Writes only the directory. Package files are written separately, so a test can list a package
  // whose file is absent.
  void install(const std::vector<PackageContents>& packages, const std::string& directoryName) {
    game.write(directoryName, directoryOf(packages));
  }
  void writePackage(const TempDir& where, const PackageContents& package,
                    std::string fileName = "") {
    where.write(fileName.empty() ? package.name : fileName, packageOf(package));
  }
  // The handler as the engine holds it: created here, released at the end of the test.
  PackageHandler& handler() {
    // Made on first use and not in the constructor, because the handler reads the directory file
    // when it is created: a test has to call install before its first handler().
    if (!handler_) {
      handler_ = new PackageHandler;
      // Paired with the release in TearDown, which destroys the handler.
      handler_->addRef();
    }
    return *handler_;
  }
  // Runs before the members are destroyed, so the handler goes while the game folder still exists.
  void TearDown() override {
    if (handler_) handler_->release();
  }

  // The order of these members matters: inside is built from game.path(), so game must be declared
  // first, and it is then destroyed after inside.
  TempDir game;
  CurrentDirScope inside;
  PackageHandler* handler_ = nullptr;
};

// The names mix upper and lower case on purpose, so that lookups in another case have something to
// match.
const PackageContents mainPackage{
    "Main.PAK", {{"Script.LST", "[WARP]\nhall\n"}, {"hall.vr", "warp data"}}, "insert_disc"};

TEST_F(PackageSearch, NamesInAnyCase) {
  // Both files differ in case from what is looked for: the directory is in capitals, and the
  // package listed as "Main.PAK" is "main.pak" on disk.
  install({mainPackage}, "DIRECTORY.PKH");
  writePackage(game, mainPackage, "main.pak");  // copied from a disc in lower case
  ASSERT_TRUE(handler().ready);
  // The handler keeps entry names in capitals, in directory order; index 0 is the first package
  // listed.
  EXPECT_EQ(handler().entryNames[0], (std::vector<std::string>{"SCRIPT.LST", "HALL.VR"}));
  for (const char* name : {"script.lst", "SCRIPT.LST", "Script.Lst"}) {
    auto stream = handler().openStream(name);
    ASSERT_NE(stream, nullptr) << name;
    // A packaged entry comes as a memory stream, while an unlisted name gives a FileStream.
    ASSERT_NE(dynamic_cast<MemoryStream*>(stream.get()), nullptr) << name;
    EXPECT_EQ(contentsOf(*stream), "[WARP]\nhall\n") << name;
  }
}

TEST_F(PackageSearch, ANameInTwoPackagesComesFromTheFirstThatCanBeRead) {
  PackageContents first{"disc1.pak", {{"room.vr", "first copy"}}, "need_disc1"};
  PackageContents second{"disc2.pak", {{"ROOM.VR", "second copy"}}, ""};
  install({first, second}, "directory.pkh");
  // Only the second package exists so far, so the search has to pass over the missing disc1.pak.
  writePackage(game, second);
  EXPECT_EQ(contentsOf(*handler().openStream("room.vr")), "second copy");
  writePackage(game, first);
  // The same handler now finds the first package, so a package missing at one open is looked for
  // again at the next, as when a disc is inserted.
  EXPECT_EQ(contentsOf(*handler().openStream("room.vr")), "first copy");
}

TEST_F(PackageSearch, AListedNameFoundNowhereGivesNullAndTheLinkWarp) {
  install({mainPackage}, "directory.pkh");
  // No package file is written in this test, so this loose file is the only "hall.vr" there is,
  // and it still must not be opened.
  game.write("hall.vr", "a loose copy is not used for a listed name");
  EXPECT_EQ(handler().openStream("HALL.VR"), nullptr);
  char warp[LinkWarpCapacity];
  // The result is the length without the terminator, 11 here; with a null buffer the length alone
  // is given, and 0 means no link warp.
  EXPECT_EQ(handler().getLinkWarp("hall.vr", warp), int(std::strlen("insert_disc")));
  EXPECT_STREQ(warp, "insert_disc");
  EXPECT_EQ(handler().getLinkWarp("hall.vr", nullptr), 11);
  EXPECT_EQ(handler().getLinkWarp("unlisted.vr", warp), 0);
}

TEST_F(PackageSearch, PackagesStayInTheFolderTheHandlerWasMadeIn) {
  // Levels run with their own folder current; packages and their link warps are still
  // those of the game folder.
  install({mainPackage}, "directory.pkh");
  writePackage(game, mainPackage);
  // Creates the handler while the game folder is still current. Made after the change to level1,
  // it would read the decoy directory there.
  handler();
  game.write("level1/directory.pkh", "not the game's directory");
  CurrentDirScope level(game.path() / "level1");
  EXPECT_EQ(contentsOf(*handler().openStream("hall.vr")), "warp data");
  // With the package file gone the link warp is still found, since it is stored in the directory
  // and not in the package.
  std::filesystem::remove(game.path() / "Main.PAK");
  char warp[LinkWarpCapacity];
  EXPECT_EQ(handler().getLinkWarp("hall.vr", warp), 11);
  EXPECT_STREQ(warp, "insert_disc");
}

TEST_F(PackageSearch, PackagesOnCdRomRoots) {
  // disc1 stays empty, so the search must go on to the second folder of the colon-separated list.
  // The game folder holds the directory but no package.
  TempDir disc1, disc2;
  ::setenv("PANOPLAY_CDROM_ROOTS", (disc1.str() + ":" + disc2.str()).c_str(), 1);
  install({mainPackage}, "directory.pkh");
  writePackage(disc2, mainPackage, "MAIN.PAK");
  EXPECT_EQ(contentsOf(*handler().openStream("hall.vr")), "warp data");
}

TEST_F(PackageSearch, UnlistedNamesAreLooseFilesNotYetOpen) {
  for (bool withDirectory : {false, true}) {
    if (withDirectory) install({mainPackage}, "directory.pkh");
    // Each round needs a new handler, because the directory is read when the handler is made; the
    // fixture's single handler would keep the state of the first round.
    PackageHandler* handler = new PackageHandler;
    handler->addRef();
    EXPECT_EQ(handler->ready, withDirectory);
    auto stream = handler->openStream("Loose.TGA");
    auto* file = dynamic_cast<FileStream*>(stream.get());
    // A stream is returned although no such file exists. That the file is missing shows only when
    // open fails, so a non-null result does not prove that an unlisted name can be read.
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->name, "Loose.TGA");
    EXPECT_EQ(file->isOpen, 0);
    EXPECT_FALSE(stream->open(ModeRead));
    handler->release();
  }
}

TEST_F(PackageSearch, ADamagedEntryIsNotFoundAndTheSearchGoesOn) {
  PackageContents first{"a.pak", {{"pic.tga", std::string(200, 'x')}}, ""};
  PackageContents second{"b.pak", {{"pic.tga", "good"}}, ""};
  install({first, second}, "directory.pkh");
  Bytes damaged = packageOf(first);
  // A zlib stream ends with a four-byte checksum, here the last four bytes of the file. XOR with a
  // nonzero value is certain to change the byte it hits.
  damaged[damaged.size() - 2] ^= 0x5A;  // inside the zlib checksum
  game.write("a.pak", damaged);
  writePackage(game, second);
  // The size is stated ahead of the compressed data, so asking for it does not reveal the damage;
  // only reading the contents does, and the handler then goes on to b.pak.
  EXPECT_EQ(readEntry("a.pak", "pic.tga", nullptr, 0), 200u);  // the size still reads
  EXPECT_EQ(contentsOf(*handler().openStream("pic.tga")), "good");
}

TEST_F(PackageSearch, ALinkWarpAfterTheSecondPackageBelongsToIt) {
  Bytes dir = newDirectoryFile();
  appendNameChunk(dir, PackageId, "a.pak");
  appendNameChunk(dir, PackageEntryId, "x");
  appendNameChunk(dir, PackageId, "b.pak");
  appendNameChunk(dir, PackageLinkWarpId, "warp_b");
  appendNameChunk(dir, PackageLinkWarpId, "ignored");  // only the first counts
  appendNameChunk(dir, PackageEntryId, "y");
  game.write("directory.pkh", dir);
  char warp[LinkWarpCapacity] = "";
  // "x" is listed under a.pak, which has no link warp; the one that follows b.pak must not be
  // given for it.
  EXPECT_EQ(handler().getLinkWarp("x", warp), 0);
  // "y" comes after the link warps but is still in b.pak, so where the warp stands among the
  // entries does not matter. 6 is the length of "warp_b".
  EXPECT_EQ(handler().getLinkWarp("y", warp), 6);
  EXPECT_STREQ(warp, "warp_b");
}

TEST(RefCount, TheLastReleaseDestroysTheHandler) {
  // Reports its own destruction through a reference to a local of the test, which outlives the
  // object.
  struct Counted : DataHandler {
    explicit Counted(bool& gone) : gone(gone) {}
    ~Counted() override { gone = true; }
    int getLinkWarp(const char*, char*) override { return 0; }
    std::unique_ptr<Stream> openStream(const char*) override { return nullptr; }
    bool& gone;
  };
  bool gone = false;
  auto* handler = new Counted(gone);
  handler->addRef();
  handler->addRef();
  // A new handler counts no references, so two addRef calls need two releases. If the count began
  // at one, the second release below would not destroy it.
  handler->release();
  EXPECT_FALSE(gone);
  handler->release();
  EXPECT_TRUE(gone);
}

// ---------------------------------------------------------------------------------------
// The readers on their own, on good and damaged files.

class PackageReaders : public ::testing::Test {
 protected:
  std::string write(const Bytes& bytes) { return dir.write("file", bytes); }
  TempDir dir;
};

TEST_F(PackageReaders, ListsInDirectoryOrder) {
  const std::string file =
      write(directoryOf({mainPackage, {"Extra.pak", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, ""}}));
  std::vector<std::string> names;
  EXPECT_EQ(listPackages(file.c_str(), &names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Main.PAK", "Extra.pak"}));
  names.clear();
  // The package name is matched in any case too, and only the entries of that package are counted.
  EXPECT_EQ(listEntries(file.c_str(), "EXTRA.PAK", &names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(listEntries(file.c_str(), "none.pak", nullptr), 0);
  // Eight bytes hold seven characters of "insert_disc" and the terminator. Truncation still counts
  // as success.
  char warp[8];
  EXPECT_TRUE(readLinkWarp(file.c_str(), "main.pak", warp, sizeof warp));
  EXPECT_STREQ(warp, "insert_");  // truncated to the buffer
  EXPECT_FALSE(readLinkWarp(file.c_str(), "Extra.pak", warp, sizeof warp));
}

TEST_F(PackageReaders, ShortNamesAreStoredUnscrambled) {
  Bytes bytes = newDirectoryFile();
  // The explicit lengths include the terminator. appendChunk stores a payload as given, so these
  // names are in the file unscrambled, and the reader must return them unchanged.
  appendChunk(bytes, PackageId, "P\0", 2);
  appendChunk(bytes, PackageEntryId, "AB\0", 3);
  appendNameChunk(bytes, PackageEntryId, "C");  // the writer leaves it so too
  EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{'C', 0}));
  const std::string file = write(bytes);
  std::vector<std::string> names;
  EXPECT_EQ(listEntries(file.c_str(), "p", &names), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"AB", "C"}));
}

TEST_F(PackageReaders, DamagedDirectoriesStayInsideTheirBuffers) {
  Bytes good = directoryOf({mainPackage});
  Bytes longName = newDirectoryFile();
  std::string unterminated(300, 'n');  // no terminator, longer than any name
  // Scrambled by hand because appendChunk does not do it. The reader restores the 300 letters and
  // must stop at 255, the length expected in the table below.
  scrambleWords(unterminated.data(), uint32_t(unterminated.size()));
  appendChunk(longName, PackageId, unterminated.data(), uint32_t(unterminated.size()));
  Bytes huge = newDirectoryFile();
  appendNameChunk(huge, PackageId, "kept.pak");
  // An entry chunk that claims 0xFFFFFFFF bytes and has one. The package listed before it must
  // still be reported.
  huge.insert(huge.end(), {'Q', 'D', 'F', 'L', 0xFF, 0xFF, 0xFF, 0xFF, 'x'});
  // packages is the expected result of listPackages: -1 when the file does not start with a whole
  // PKGH header, 0 when it does but no whole package name follows. The cuts count from the 8-byte
  // file header: 20 = 8 + 8 + 4 ends four characters into "Main.PAK", and 8 + 8 + 9 + 3 keeps that
  // name with its terminator and three bytes of the next chunk header.
  struct Case {
    const char* what;
    Bytes bytes;
    int packages;
    std::string firstName;
  } cases[] = {
      {"empty file", {}, -1, ""},
      {"no PKGH first", Bytes(good.begin() + 8, good.end()), -1, ""},
      {"header cut short", Bytes(good.begin(), good.begin() + 6), -1, ""},
      {"cut inside the first name", Bytes(good.begin(), good.begin() + 20), 0, ""},
      {"cut after the first package", Bytes(good.begin(), good.begin() + 8 + 8 + 9 + 3), 1,
       "Main.PAK"},
      {"name without terminator", longName, 1, std::string(255, 'n')},
      {"length past the end", huge, 1, "kept.pak"},
  };
  for (const Case& c : cases) {
    const std::string file = write(c.bytes);
    std::vector<std::string> names;
    EXPECT_EQ(listPackages(file.c_str(), &names), c.packages) << c.what;
    // With a count of 0 or -1 names may be empty, so the first element is looked at only when
    // there is one.
    if (c.packages > 0) {
      EXPECT_EQ(names[0], c.firstName) << c.what;
    }
    EXPECT_EQ(listEntries(file.c_str(), "Main.PAK", nullptr), 0) << c.what;  // no whole entry
  }
}

TEST_F(PackageReaders, Entries) {
  const std::string file =
      write(packageOf({"p", {{"One.VR", "first"}, {"two", std::string(5000, 't')}}, ""}));
  // A null buffer asks for the size; a real one must hold the whole entry. One byte too few gives
  // 0, not a partial copy.
  EXPECT_EQ(readEntry(file.c_str(), "one.vr", nullptr, 0), 5u);
  char out[5000];
  EXPECT_EQ(readEntry(file.c_str(), "ONE.VR", out, 5), 5u);
  EXPECT_EQ(std::string(out, 5), "first");
  EXPECT_EQ(readEntry(file.c_str(), "two", out, sizeof out), 5000u);
  EXPECT_EQ(readEntry(file.c_str(), "two", out, 4999), 0u);  // would not fit
  EXPECT_EQ(readEntry(file.c_str(), "three", nullptr, 0), 0u);
  // A missing file gives 0 just as an unknown entry does, so the result does not tell the two
  // apart.
  EXPECT_EQ(readEntry((dir / "missing").c_str(), "two", nullptr, 0), 0u);
}

TEST_F(PackageReaders, DamagedPackages) {
  Bytes noData = newPackageFile();
  appendNameChunk(noData, EntryNameId, "e");
  appendNameChunk(noData, EntryNameId, "f");  // not the "PCKF" that must follow
  Bytes absurd = newPackageFile();
  appendNameChunk(absurd, EntryNameId, "e");
  // The first four bytes are the stated size, low byte first: 0x7FFFFFFF, or 2,147,483,647.
  // Deflate expands by little more than a thousand to one, so the four bytes after it cannot
  // produce that much.
  Bytes payload = {0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x9C, 0x03, 0x00};  // 2 GB from 4 bytes
  // Scrambled as the reader expects, so that the entry is refused for its size and not for garbled
  // bytes.
  scrambleWords(payload.data(), uint32_t(payload.size()));
  appendChunk(absurd, EntryDataId, payload.data(), uint32_t(payload.size()));
  Bytes good = packageOf({"p", {{"e", "data"}}, ""});
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no PAKG first", Bytes(good.begin() + 8, good.end())},
      {"no PCKF after the name", noData},
      {"stated size beyond any inflation", absurd},
      {"data cut short", Bytes(good.begin(), good.end() - 3)},
  };
  for (const Case& c : cases) {
    const std::string file = write(c.bytes);
    char out[16];
    // The size query must refuse these files as well, unlike the one with a damaged checksum, so
    // that a caller does not allocate a buffer for data that cannot be there.
    EXPECT_EQ(readEntry(file.c_str(), "e", nullptr, 0), 0u) << c.what;
    EXPECT_EQ(readEntry(file.c_str(), "e", out, sizeof out), 0u) << c.what;
  }
}

}  // namespace
