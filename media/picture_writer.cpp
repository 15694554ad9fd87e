#include "media/picture_writer.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "data/stream.h"
#include "data/text.h"

namespace media {

namespace {

enum class PictureFormat { Bmp, Tga };

constexpr uint32_t PixelsPerMetre = 2834;  // 72 dots per inch
constexpr uint8_t TgaTrueColour = 2;

void PutLe16(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* out, uint32_t value) {
  PutLe16(out, value);
  PutLe16(out + 2, value >> 16);
}

// The format named by the last four characters, or false when they name none.
bool FormatOfName(const char* fileName, PictureFormat& format) {
  if (fileName == nullptr) return false;
  const std::string_view name(fileName);
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view extension = name.substr(name.size() - 4);
  if (equalIgnoringCase(extension, ".bmp")) {
    format = PictureFormat::Bmp;
  } else if (equalIgnoringCase(extension, ".tga")) {
    format = PictureFormat::Tga;
  } else {
    return false;
  }
  return true;
}

// Bitmap rows are padded to a multiple of four bytes, as every reader of the format expects
// (unpadded rows would shear pictures whose rows are not a multiple of four bytes already;
// the 640-pixel screen's rows always are, so its captures are the same either way).
uint64_t BmpRowBytes(uint64_t width, uint64_t bytesPerPixel) {
  return (width * bytesPerPixel + 3) & ~uint64_t{3};
}

std::vector<uint8_t> BmpHeader(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  std::vector<uint8_t> header(BmpHeaderSize, 0);
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(&header[2],
          static_cast<uint32_t>(BmpRowBytes(width, bytesPerPixel) * height + BmpHeaderSize));
  PutLe32(&header[10], BmpHeaderSize);
  PutLe32(&header[14], 40);  // the size of the information header
  PutLe32(&header[18], width);
  PutLe32(&header[22], height);  // positive: rows bottom first
  PutLe16(&header[26], 1);       // planes
  PutLe16(&header[28], bytesPerPixel * 8);
  PutLe32(&header[38], PixelsPerMetre);
  PutLe32(&header[42], PixelsPerMetre);
  return header;
}

std::vector<uint8_t> TgaHeader(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
  std::vector<uint8_t> header(TgaHeaderSize, 0);
  header[2] = TgaTrueColour;
  PutLe16(&header[12], width);
  PutLe16(&header[14], height);
  header[16] = static_cast<uint8_t>(bytesPerPixel * 8);
  return header;  // descriptor 0: bottom-left origin, no attribute bits
}

// One stored row: 16-bit sources as 5-5-5 words (5-6-5 drops its lowest green bit), 24-bit
// ones as they are.
void StoredRow(const uint8_t* source, int width, int bits, uint8_t* out) {
  if (bits == PictureBits24) {
    std::memcpy(out, source, static_cast<size_t>(width) * 3);
    return;
  }
  for (int x = 0; x < width; ++x) {
    uint32_t word = source[2 * x] | static_cast<uint32_t>(source[2 * x + 1]) << 8;
    if (bits == PictureBits565) word = ((word >> 1) & 0x7FE0) | (word & 0x1F);
    PutLe16(out + 2 * x, word);
  }
}

bool Fail(const char** failure, const char* reason) {
  if (failure) *failure = reason;
  return false;
}

}  // namespace

bool SavePictureFile(const char* fileName, const void* pixels, int width, int height,
                     int pitchBytes, int bits, const char** failure) {
  PictureFormat format;
  if (!FormatOfName(fileName, format)) return Fail(failure, "the name must end in .bmp or .tga");
  if (bits != PictureBits555 && bits != PictureBits565 && bits != PictureBits24)
    return Fail(failure, "only 15-, 16- and 24-bit pictures can be written");
  // Sizes the headers cannot hold would give a file that lies about its contents.
  const uint64_t bytesPerPixel = bits == PictureBits24 ? 3 : 2;
  const uint64_t maxSide = format == PictureFormat::Tga ? 0xFFFF : 0x7FFFFFFF;
  if (width < 0 || height < 0 || static_cast<uint64_t>(width) > maxSide ||
      static_cast<uint64_t>(height) > maxSide ||
      BmpRowBytes(static_cast<uint64_t>(width), bytesPerPixel) * static_cast<uint64_t>(height) +
              BmpHeaderSize >
          0xFFFFFFFFu)
    return Fail(failure, "the picture is too large for the file format");
  if (pixels == nullptr && width > 0 && height > 0) return Fail(failure, "there are no pixels");

  std::unique_ptr<Stream> stream = createFileStream(fileName);
  if (!stream->open(ModeWrite | ModeCreate)) return Fail(failure, "cannot be created");
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const auto bpp = static_cast<uint32_t>(bytesPerPixel);
  const std::vector<uint8_t> header =
      format == PictureFormat::Bmp ? BmpHeader(w, h, bpp) : TgaHeader(w, h, bpp);
  bool written = stream->write(header.data(), static_cast<uint32_t>(header.size())) ==
                 static_cast<uint32_t>(header.size());
  const ptrdiff_t rowStep = bits == PictureBits24 ? pitchBytes : (pitchBytes & ~1);
  const size_t rowBytes =
      format == PictureFormat::Bmp ? BmpRowBytes(w, bpp) : static_cast<size_t>(w) * bpp;
  std::vector<uint8_t> row(rowBytes, 0);  // the padding stays 0
  for (int y = height - 1; written && y >= 0 && !row.empty(); --y) {
    StoredRow(static_cast<const uint8_t*>(pixels) + y * rowStep, width, bits, row.data());
    written = stream->write(row.data(), static_cast<uint32_t>(row.size())) ==
              static_cast<uint32_t>(row.size());
  }
  stream->close();
  if (!written) {
    // A short file would pass for a picture; none is better.
    fileRemove(fileName);
    return Fail(failure, "cannot be written in full (is the disk full?)");
  }
  return true;
}

}  // namespace media
