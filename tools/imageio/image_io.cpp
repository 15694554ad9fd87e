// PNG through libpng's simplified interface; TGA by hand (uncompressed only).
#include "tools/imageio/image_io.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace imageio {

namespace {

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
  if (std::ferror(file.get())) {
    error = path + ": read error";
    return false;
  }
  return true;
}

bool isPng(const std::vector<uint8_t>& bytes) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool decodePng(const std::string& path, const std::vector<uint8_t>& bytes, RgbImage& image,
               std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = path + ": bad PNG: " + png.message;
    return false;
  }
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image = makeImage(static_cast<int>(png.width), static_cast<int>(png.height), alpha ? 4 : 3);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = path + ": bad PNG: " + png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Uncompressed TGA: image type 2 (true colour, 15/16/24/32 bits) or 3 (8-bit grey).
bool decodeTga(const std::string& path, const std::vector<uint8_t>& bytes, RgbImage& image,
               std::string& error) {
  if (bytes.size() < 18) {
    error = path + ": not a PNG or TGA file (too short)";
    return false;
  }
  const uint8_t* h = bytes.data();
  const int idLength = h[0], colourMapType = h[1], type = h[2];
  const int mapLength = le16(h + 5), mapEntryBits = h[7];
  const int width = le16(h + 12), height = le16(h + 14), bits = h[16], descriptor = h[17];
  const bool trueColour = type == 2 && (bits == 15 || bits == 16 || bits == 24 || bits == 32);
  const bool grey = type == 3 && bits == 8;
  if (!trueColour && !grey) {
    error = path + ": unsupported image (only PNG and uncompressed 8/15/16/24/32-bit TGA)";
    return false;
  }
  if (width == 0 || height == 0) {
    error = path + ": TGA has no pixels";
    return false;
  }
  const size_t mapBytes =
      colourMapType == 1 ? static_cast<size_t>(mapLength) * ((mapEntryBits + 7) / 8) : 0;
  const size_t offset = 18 + idLength + mapBytes;
  const int pixelBytes = (bits + 7) / 8;
  const size_t needed = static_cast<size_t>(width) * height * pixelBytes;
  if (bytes.size() < offset || bytes.size() - offset < needed) {
    error = path + ": TGA pixel data is truncated";
    return false;
  }
  const bool hasAlpha = bits == 32 || (bits == 16 && (descriptor & 15) == 1);
  image = makeImage(width, height, hasAlpha ? 4 : 3);
  const bool topToBottom = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  const uint8_t* src = bytes.data() + offset;
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    uint8_t* dst = image.row(topToBottom ? fileRow : height - 1 - fileRow);
    for (int fileColumn = 0; fileColumn < width; ++fileColumn, src += pixelBytes) {
      uint8_t* out = dst + (rightToLeft ? width - 1 - fileColumn : fileColumn) * image.channels;
      if (grey) {
        out[0] = out[1] = out[2] = src[0];
      } else if (pixelBytes == 2) {
        const uint16_t v = le16(src);
        const auto expand = [](int five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
        out[0] = expand(v >> 10 & 31);
        out[1] = expand(v >> 5 & 31);
        out[2] = expand(v & 31);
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
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    error = path + ": write error";
    return false;
  }
  return true;
}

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
  image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return image;
}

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
  if (image.width > 65535 || image.height > 65535) {
    error = path + ": picture too large for TGA";
    return false;
  }
  const int channels = image.channels;
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;  // uncompressed true colour
  bytes[12] = static_cast<uint8_t>(image.width & 255);
  bytes[13] = static_cast<uint8_t>(image.width >> 8);
  bytes[14] = static_cast<uint8_t>(image.height & 255);
  bytes[15] = static_cast<uint8_t>(image.height >> 8);
  bytes[16] = static_cast<uint8_t>(channels * 8);
  bytes[17] = static_cast<uint8_t>(0x20 | (channels == 4 ? 8 : 0));  // top-left origin
  bytes.reserve(bytes.size() + image.pixels.size());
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
  if (path.size() < extension.size()) return false;
  return std::equal(extension.begin(), extension.end(), path.end() - extension.size(),
                    [](char a, char b) {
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
