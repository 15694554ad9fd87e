// Streams and the file layer under them.
#include "data/stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/paths.h"
#include "tests/platform_common/temp_dir.h"

namespace {

std::unique_ptr<Stream> tenBytes() {
  return createMemoryStream("0123456789", 10);
}

TEST(MemoryStream, SeekAndSetPosition) {
  struct Case {
    uint32_t start;
    int32_t offset;
    int origin;  // -1: setPosition(offset)
    uint32_t expected;
  } cases[] = {
      {0, 3, SeekEnd, 7},  // counts back from the end
      {0, 0, SeekEnd, 10},
      {5, 20, SeekBegin, 10},    // clamped to the length
      {2, -4, SeekCurrent, 10},  // the unsigned sum passes the length: clamped
      {2, 5, SeekCurrent, 7},
      {4, -11, SeekEnd, 10},  // a negative offset passes the end: clamped
      {4, 9, 3, 4},           // an unknown origin leaves the position
      {4, 9, -1, 9},
      {4, 10, -1, 4},  // setPosition only inside the data
  };
  for (const Case& c : cases) {
    auto stream = tenBytes();
    stream->seek(int32_t(c.start), SeekBegin);
    if (c.origin == -1) {
      stream->setPosition(uint32_t(c.offset));
    } else {
      EXPECT_EQ(stream->seek(c.offset, c.origin), c.expected)
          << "from " << c.start << " seek " << c.offset << " origin " << c.origin;
    }
    EXPECT_EQ(stream->tell(), c.expected) << "from " << c.start << " offset " << c.offset;
  }
}

TEST(MemoryStream, ReadsStopAtTheEndAndWritesNothing) {
  auto stream = tenBytes();
  char buffer[8];
  stream->setPosition(6);
  EXPECT_EQ(stream->read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(stream->tell(), 10u);
  EXPECT_EQ(stream->read(buffer, 8), 0u);
  EXPECT_EQ(stream->write("xx", 2), 0u);
  EXPECT_TRUE(stream->open(ModeRead));  // rewinds
  EXPECT_EQ(stream->read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "01");
  EXPECT_EQ(stream->size(), 10u);
  stream->close();  // the data stays
  EXPECT_EQ(stream->read(buffer, 1), 1u);
}

TEST(MemoryStream, OwnsACopy) {
  char bytes[] = "abc";
  auto stream = createMemoryStream(bytes, 3);
  bytes[0] = 'X';
  char out[3];
  stream->read(out, 3);
  EXPECT_EQ(std::string(out, 3), "abc");
  auto empty = createMemoryStream(nullptr, 0);
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_EQ(empty->read(out, 3), 0u);
}

TEST(FileStream, WriteNewThenReadBack) {
  TempDir dir;
  const std::string name = dir / "Zone.DAT";
  auto writer = createFileStream(name.c_str());
  EXPECT_FALSE(std::filesystem::exists(name));  // untouched until open
  ASSERT_TRUE(writer->open(ModeWrite | ModeCreate));
  EXPECT_EQ(writer->write("0123456789", 10), 10u);
  writer->close();
  writer->close();  // twice is harmless

  auto reader = createFileStream((dir.str() + "\\zone.dat").c_str());
  ASSERT_TRUE(reader->open(ModeRead));
  EXPECT_EQ(reader->size(), 10u);
  EXPECT_EQ(reader->seek(-3, SeekEnd), 7u);  // relative to the end as the system moves
  EXPECT_EQ(reader->seek(2, SeekEnd), 12u);  // a positive offset passes the end
  reader->setPosition(4);
  EXPECT_EQ(reader->tell(), 4u);
  char buffer[16];
  EXPECT_EQ(reader->read(buffer, 16), 6u);
  EXPECT_EQ(reader->write("x", 1), 0u);  // read-only
}

TEST(FileStream, FailuresAreResults) {
  TempDir dir;
  auto missing = createFileStream((dir / "missing").c_str());
  EXPECT_FALSE(missing->open(ModeRead));
  auto* file = static_cast<FileStream*>(missing.get());
  EXPECT_EQ(file->isOpen, 0);
  char buffer[4];
  EXPECT_EQ(missing->read(buffer, 4), 0u);
  EXPECT_EQ(missing->write(buffer, 4), 0u);
  EXPECT_EQ(missing->size(), 0u);
}

TEST(FileLayer, EdgeCases) {
  TempDir dir;
  dir.write("f", "abcdef");
  FileHandle handle = fileOpen((dir / "f").c_str(), ModeRead);
  ASSERT_TRUE(fileIsValid(handle));
  EXPECT_EQ(fileSeek(handle, 2, SeekBegin), 2u);
  EXPECT_EQ(fileSeek(handle, 77, 3), 77u);  // other origins: the offset, no move
  EXPECT_EQ(fileSeek(handle, 0, SeekCurrent), 2u);
  char buffer[4];
  EXPECT_EQ(fileRead(handle, buffer, 0), 0u);
  EXPECT_EQ(fileRead(handle, nullptr, 4), 0u);
  EXPECT_EQ(fileSeek(handle, 0, SeekCurrent), 2u);  // nothing was read
  EXPECT_EQ(fileSize(handle), 6u);
  fileClose(handle);
  fileClose(InvalidFileHandle);
  EXPECT_FALSE(fileIsValid(fileOpen(nullptr, ModeRead)));
}

TEST(FileLayer, CurrentDirectory) {
  TempDir dir;
  const std::string saved = std::filesystem::current_path().string();
  ASSERT_TRUE(setCurrentDir(dir.str().c_str()));
  char buffer[4096];
  uint32_t length = getCurrentDir(buffer, sizeof buffer);
  EXPECT_EQ(length, std::strlen(buffer));
  EXPECT_EQ(std::filesystem::path(buffer), std::filesystem::canonical(dir.path()));
  char tiny[2] = "x";
  EXPECT_EQ(getCurrentDir(tiny, sizeof tiny), 0u);  // does not fit: nothing half copied
  EXPECT_STREQ(tiny, "");
  ASSERT_TRUE(setCurrentDir(saved.c_str()));
}

TEST(FileLayer, CdRomRootsFromTheSetting) {
  TempDir d, f;
  ::setenv("PANOPLAY_CDROM_ROOTS", (d.str() + ":" + f.str()).c_str(), 1);
  // Mounted discs follow the listed folders; this machine may have some.
  std::vector<std::string> expected = platform::cdRomRoots();
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(expected[0], d.str() + "/");
  EXPECT_EQ(expected[1], f.str() + "/");
  expected.push_back("");  // and then no further root
  char root[4096];
  std::vector<std::string> seen;
  firstCdRomRoot(root, sizeof root);
  seen.push_back(root);
  for (size_t i = 1; i < expected.size(); ++i) {
    nextCdRomRoot(root, sizeof root);
    seen.push_back(root);
  }
  EXPECT_EQ(seen, expected);
  firstCdRomRoot(root, sizeof root);  // starts again
  EXPECT_EQ(std::string(root), d.str() + "/");
  char small[4];
  firstCdRomRoot(small, sizeof small);  // roots that do not fit are no roots
  ::unsetenv("PANOPLAY_CDROM_ROOTS");
  EXPECT_STREQ(small, "");
}

}  // namespace
