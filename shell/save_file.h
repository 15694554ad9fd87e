#pragma once
// Save files ("save_NN.dat"): the level a game was saved in, its ambient sound, the
// engine's scrambled state blob and a thumbnail of the screen. Little-endian:
//   0    260  level name, NUL-terminated, zero-padded
//   260  64   ambient sound name, NUL-terminated
//   324  4    blob length N
//   328  N    the state blob
//   328+N 24576 thumbnail: 96 rows of 128 16-bit pixels, top row first

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace savefile {

constexpr size_t LevelNameSize = 260;
constexpr size_t AmbientNameSize = 64;
constexpr size_t HeaderSize = LevelNameSize + AmbientNameSize + 4;  // 328
constexpr int ThumbnailWidth = 128, ThumbnailHeight = 96;
constexpr size_t ThumbnailPixels = size_t(ThumbnailWidth) * ThumbnailHeight;
constexpr size_t ThumbnailBytes = ThumbnailPixels * 2;

using Thumbnail = std::array<uint16_t, ThumbnailPixels>;

struct SaveFile {
  std::string levelName;     // at most 259 characters
  std::string ambientSound;  // at most 63 characters
  std::vector<uint8_t> blob;
  Thumbnail thumbnail{};
};

// The file's bytes; names longer than their fields are cut.
std::vector<uint8_t> encodeSaveFile(const SaveFile& save);

// How much of a save a file holds.
enum class ReadResult {
  Complete,   // every field
  Truncated,  // the names and the blob length, but the blob or thumbnail stop early
  NotASave,   // shorter than the 328 bytes before the blob
};

// Reads a save from its bytes, never past them: whatever part of the blob and thumbnail
// is there is kept (the rest of the thumbnail stays zero). `reason` says what is missing
// unless the result is Complete.
ReadResult readSaveFile(const std::vector<uint8_t>& bytes, SaveFile& save, std::string& reason);

// The file name of a slot: "save_%d%d.dat" with slot / 10 and slot % 10.
std::string slotFileName(int slot);

}  // namespace savefile
