// PNG through libpng's simplified interface; TGA through the player's own TGA reader.
#include "tools/imageio/image_io.h"

#include <png.h>

#include "render/tga_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace imageio {

namespace {

// Closes the file on whichever path a function returns. unique_ptr skips its deleter for a null
// pointer, so a failed fopen does not reach fclose.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = path + ": cannot open file";
    return false;
  }
  bytes.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  // fread returns 0 at the end of the file and on an error alike. Without this test a file that
  // broke off halfway would pass as complete.
  if (std::ferror(file.get())) {
    error = path + ": read error";
    return false;
  }
  return true;
}

// The size is tested first so that memcmp does not read past the end of a shorter file.
bool isPng(const std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

// Works in two steps: the header is read first, since its size and format decide how large a
// buffer to make, and then the pixels are decoded straight into that buffer.
bool decodePng(const std::string& path, const std::vector<uint8_t>& bytes, RgbImage& image,
               std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = path + ": bad PNG: " + png.message;
    return false;
  }
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Asking for one of these two formats leaves the conversion of palette, grey and deeper pictures
  // to libpng.
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image = makeImage(static_cast<int>(png.width), static_cast<int>(png.height), alpha ? 4 : 3);
  // Stride 0 means rows packed without gaps, as RgbImage holds them. No background colour is
  // needed because alpha, where present, is kept rather than blended away.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = path + ": bad PNG: " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

// Puts the word together from bytes, low byte first, so the result depends neither on the host's
// byte order nor on the alignment of `p`: 0x00 0x7C gives 0x7C00.
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint8_t expandFive(int five) {
  return static_cast<uint8_t>(five << 3 | five >> 2);
}

// Any TGA the player reads, decoded by the player's own reader; 15-bit pixels, which the
// player does not take, are the same 2-byte words as 16-bit ones and are read as those.
// Unlike the player, 16-bit words are shown as the 5-5-5 colours they hold (with their alpha
// bit when the descriptor gives one), and rows stored right to left are turned round.
bool decodeTga(const std::string& path, const std::vector<uint8_t>& bytes, RgbImage& image,
               std::string& error) {
  // The depth and descriptor bytes, 16 and 17, are read below, so the header has to be there in
  // full.
  if (bytes.size() < frames::TgaHeaderSize) {
    error = path + ": not a PNG or TGA file (too short)";
    return false;
  }
  // A copy, because the depth byte may be changed before the player's reader sees it and the
  // caller's bytes are const.
  std::vector<uint8_t> file = bytes;
  if (file[16] == 15) file[16] = 16;
  frames::TgaPicture picture;
  std::string failure;
  if (!frames::DecodeTga(file.data(), file.size(), picture, failure)) {
    error = path + ": " + failure + " (pictures are read from PNG and TGA files)";
    return false;
  }
  // The descriptor's low four bits give the number of alpha bits, and 0x10 marks rows stored right
  // to left.
  const int descriptor = file[17];
  const bool words = picture.kind == frames::TgaPixels::Words16;
  // Words count as having alpha when the descriptor declares exactly one alpha bit; otherwise
  // their top bit is ignored. For byte pixels the kind reported by the reader decides.
  const bool hasAlpha = words ? (descriptor & 15) == 1 : picture.kind == frames::TgaPixels::Bgra;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  image = makeImage(picture.width, picture.height, hasAlpha ? 4 : 3);
  // Runs through the reader's pixels without a gap between rows. A pixel that is not a word takes
  // 4 bytes even when it has no alpha, and the fourth is then skipped.
  const uint8_t* src = picture.pixels.get();
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* dst = image.row(y);
    for (int column = 0; column < picture.width; ++column, src += words ? 2 : 4) {
      // Turning a row round moves just the destination: in a row 4 wide, column 0 is written at
      // position 3 and column 3 at position 0.
      uint8_t* out = dst + (rightToLeft ? picture.width - 1 - column : column) * image.channels;
      if (words) {
        const uint16_t v = le16(src);
        // Red is in bits 10 to 14, so 0x7C00 comes out as 255, 0, 0.
        out[0] = expandFive(v >> 10 & 31);
        out[1] = expandFive(v >> 5 & 31);
        out[2] = expandFive(v & 31);
        if (hasAlpha) out[3] = (v & 0x8000) ? 255 : 0;
      } else {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
        if (hasAlpha) out[3] = src[3];
      }
    }
  }
  return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": cannot create file";
    return false;
  }
  // fwrite may have done no more than fill the stdio buffer. Flushing here brings out an error
  // such as a full disk while it can still be reported, since FileCloser discards the result of
  // fclose.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    error = path + ": write error";
    return false;
  }
  return true;
}

// Guards both writers, which take the buffer's length on trust from here on: a 2 x 2 RGB picture
// must hold exactly 12 bytes.
bool checkImage(const std::string& path, const RgbImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.channels) {
    error = path + ": nothing to write (empty or inconsistent image)";
    return false;
  }
  return true;
}

}  // namespace

RgbImage makeImage(int width, int height, int channels) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  // The cast comes first so that the whole product is worked out in size_t and not in int.
  image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return image;
}

// A TGA header has no signature to test for, so whatever is not a PNG goes to the TGA decoder, and
// its message is the one given for a file of some other kind.
bool readImage(const std::string& path, RgbImage& image, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes, error)) return false;
  return isPng(bytes) ? decodePng(path, bytes, image, error) : decodeTga(path, bytes, image, error);
}

bool writePng(const std::string& path, const RgbImage& image, std::string& error,
              PngCompression compression) {
  if (!checkImage(path, image, error)) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (compression == PngCompression::Fast) png.flags |= PNG_IMAGE_FLAG_FAST;
  // Room for the picture stored uncompressed, so that it is compressed only once.
  std::vector<uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(png));
  // Goes in as the capacity of the buffer and comes back as the length of the encoded file, to
  // which the buffer is cut before it is written.
  png_alloc_size_t size = bytes.size();
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    error = path + ": cannot encode PNG: " + png.message;
    return false;
  }
  bytes.resize(size);
  return writeBytes(path, bytes, error);
}

bool writeTga(const std::string& path, const RgbImage& image, std::string& error) {
  if (!checkImage(path, image, error)) return false;
  // The header has two bytes for each dimension; a width of 65536 would be stored as 0.
  if (image.width > 65535 || image.height > 65535) {
    error = path + ": picture too large for TGA";
    return false;
  }
  const int channels = image.channels;
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  // Dimensions go low byte first: a width of 640 is stored as 128, 2.
  bytes[12] = static_cast<uint8_t>(image.width & 255);
  bytes[13] = static_cast<uint8_t>(image.width >> 8);
  bytes[14] = static_cast<uint8_t>(image.height & 255);
  bytes[15] = static_cast<uint8_t>(image.height >> 8);
  bytes[16] = static_cast<uint8_t>(channels * 8);
  // With 0x20 the first row is the top one, so the rows can be written in the order RgbImage has
  // them. The 8 declares the alpha bits of a 32-bit pixel.
  bytes[17] = static_cast<uint8_t>(0x20 | (channels == 4 ? 8 : 0));  // top-left origin
  bytes.reserve(bytes.size() + image.pixels.size());
  // TGA wants blue, green, red and then alpha. checkImage has made sure that the length is a whole
  // number of pixels, so the last step stays inside the buffer.
  for (size_t i = 0; i < image.pixels.size(); i += channels) {
    const uint8_t* p = image.pixels.data() + i;
    bytes.push_back(p[2]);
    bytes.push_back(p[1]);
    bytes.push_back(p[0]);
    if (channels == 4) bytes.push_back(p[3]);
  }
  return writeBytes(path, bytes, error);
}

bool hasExtension(const std::string& path, const std::string& extension) {
  // For a shorter path the subtraction below would point before its first character.
  if (path.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                    [](char a, char b) {
                      // tolower is undefined for negative values other than EOF, which a plain
                      // char can hold in a non-ASCII path; hence the casts.
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

bool writeImage(const std::string& path, const RgbImage& image, std::string& error) {
  if (hasExtension(path, ".png")) return writePng(path, image, error);
  if (hasExtension(path, ".tga")) return writeTga(path, image, error);
  error = path + ": unknown picture extension (use .png or .tga)";
  return false;
}

}  // namespace imageio
