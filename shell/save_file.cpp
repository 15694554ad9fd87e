/*
 * Converts a save between its struct and the byte layout of a save file, and names the file of a
 * slot. Writing appends the fields in order; reading walks the same offsets but clamps each length
 * to the bytes present, so that a shortened file still gives up what it holds. No file is opened
 * here: callers pass and receive bytes.
 */
#include "shell/save_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "data/little_endian.h"

namespace savefile {

namespace {

// A NUL-terminated field of `size` bytes; the text is cut to size - 1 characters.
void putText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  // One byte is kept for the NUL: a 300-character level name in its 260-byte field becomes 259
  // characters and one zero, a 5-character name gets 255 zeros.
  const size_t length = std::min(text.size(), size - 1);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  out.insert(out.end(), size - length, 0);
}

std::string getText(const uint8_t* field, size_t size) {
  const char* text = reinterpret_cast<const char*>(field);
  // Bounded, so a field without a NUL ends at size - 1 characters instead of running into the next
  // field.
  return std::string(text, strnlen(text, size - 1));
}

}  // namespace

std::vector<uint8_t> encodeSaveFile(const SaveFile& save) {
  std::vector<uint8_t> out;
  out.reserve(HeaderSize + save.blob.size() + ThumbnailBytes);
  putText(out, save.levelName, LevelNameSize);
  putText(out, save.ambientSound, AmbientNameSize);
  uint8_t length[4];
  storeLe32(length, uint32_t(save.blob.size()));
  out.insert(out.end(), length, length + 4);
  out.insert(out.end(), save.blob.begin(), save.blob.end());
  for (uint16_t pixel : save.thumbnail) {
    // Low byte first: 0x1234 is stored as 34 12.
    out.push_back(uint8_t(pixel));
    out.push_back(uint8_t(pixel >> 8));
  }
  return out;
}

// `save` is left untouched for NotASave; otherwise its fields are all replaced, even when the
// result is Truncated.
ReadResult readSaveFile(const std::vector<uint8_t>& bytes, SaveFile& save, std::string& reason) {
  if (bytes.size() < HeaderSize) {
    reason = std::to_string(bytes.size()) + " bytes, shorter than the " +
             std::to_string(HeaderSize) + " before the state";
    return ReadResult::NotASave;
  }
  save.levelName = getText(bytes.data(), LevelNameSize);
  save.ambientSound = getText(bytes.data() + LevelNameSize, AmbientNameSize);
  const uint32_t blobLength = loadLe32(bytes.data() + LevelNameSize + AmbientNameSize);
  const size_t available = bytes.size() - HeaderSize;
  // The stored length is only a claim. In a 378-byte file that claims 100, 50 bytes follow the
  // header, so 50 are read.
  const size_t blobRead = std::min<size_t>(blobLength, available);
  save.blob.assign(bytes.begin() + HeaderSize,
                   bytes.begin() + static_cast<std::ptrdiff_t>(HeaderSize + blobRead));
  save.thumbnail.fill(0);
  const size_t thumbnailStart = HeaderSize + blobRead;
  // thumbnailStart never exceeds the file size, because the blob was clamped, so the subtraction
  // cannot wrap. Halving drops an odd last byte that would be half a pixel.
  const size_t thumbnailRead = std::min(ThumbnailBytes, bytes.size() - thumbnailStart) / 2;
  for (size_t i = 0; i < thumbnailRead; ++i) {
    const uint8_t* p = bytes.data() + thumbnailStart + 2 * i;
    save.thumbnail[i] = uint16_t(p[0] | p[1] << 8);
  }
  // Tested first because a short blob uses up the file and leaves no thumbnail either; the reason
  // then names the earlier gap.
  if (blobRead < blobLength) {
    reason = "the state is " + std::to_string(blobLength) + " bytes but only " +
             std::to_string(blobRead) + " follow";
    return ReadResult::Truncated;
  }
  if (thumbnailRead < ThumbnailPixels) {
    reason = "the thumbnail stops after " + std::to_string(thumbnailRead) + " of " +
             std::to_string(ThumbnailPixels) + " pixels";
    return ReadResult::Truncated;
  }
  return ReadResult::Complete;
}

std::string slotFileName(int slot) {
  // Two digits for slots 0 to 99: 7 gives save_07.dat and 42 gives save_42.dat.
  return "save_" + std::to_string(slot / 10) + std::to_string(slot % 10) + ".dat";
}

}  // namespace savefile
