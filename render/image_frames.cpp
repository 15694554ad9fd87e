#include "render/image_frames.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "data/stream.h"

namespace frames {
namespace {

// Frame indices beyond this are refused: an index comes from the script, and one frame slot
// per index is allocated up front.
constexpr int MaxFrameIndex = 65535;

constexpr int TgaHeaderSize = 18;
constexpr uint8_t TgaTopFirstBit = 0x20;  // descriptor byte: rows stored top first

struct TgaHeader {
  int idLength = 0;
  int width = 0;
  int height = 0;
  int bits = 0;
  bool topFirst = false;
  uint32_t streamSize = 0;
};

bool SupportedBits(int bits) {
  return bits == 16 || bits == 24 || bits == 32;
}

size_t PixelCount(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

template <typename T>
std::unique_ptr<T[]> Allocate(size_t count) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Makes entry frameIndex exist and empty, growing the frame array when needed; an image
// without a frame array takes its size and centred anchor from this frame. Null when memory
// runs out (the image is then unchanged).
ImageFrame* PrepareSlot(Image& image, int frameIndex, int width, int height) {
  if (!image.frames) {
    auto slots = Allocate<ImageFrame>(static_cast<size_t>(frameIndex) + 1);
    if (!slots) return nullptr;
    image.frames = std::move(slots);
    image.frameCount = frameIndex + 1;
    image.width = width;
    image.height = height;
    image.displayWidth = width;
    image.displayHeight = height;
    image.anchorX = width / 2;
    image.anchorY = height / 2;
  } else if (frameIndex < image.frameCount) {
    FreeImageFrame(&image, frameIndex);
  } else {
    auto slots = Allocate<ImageFrame>(static_cast<size_t>(frameIndex) + 1);
    if (!slots) return nullptr;
    std::move(image.frames.get(), image.frames.get() + image.frameCount, slots.get());
    image.frames = std::move(slots);
    image.frameCount = frameIndex + 1;
  }
  return &image.frames[frameIndex];
}

// Fills an empty entry from width x height pixels of 4 bytes (blue, green, red, alpha),
// keeping the alpha plane when withAlpha. False (entry left empty) when memory runs out.
bool StoreTrueColour(Image& image, ImageFrame& entry, const uint8_t* bgra, int width, int height,
                     bool withAlpha, int viewportBits) {
  const size_t count = PixelCount(width, height);
  auto pixels = Allocate<Pixel16>(count);
  if (!pixels) return false;
  if (!DitherToPixel16(bgra, pixels.get(), width, height, width, LayoutForBits(viewportBits)))
    return false;
  if (withAlpha) {
    auto alpha = Allocate<uint8_t>(count);
    if (!alpha) return false;
    for (size_t i = 0; i < count; ++i) alpha[i] = bgra[i * 4 + 3];
    entry.alpha = std::move(alpha);
  }
  entry.pixels = std::move(pixels);
  image.alphaBits = withAlpha ? 8 : 0;
  return true;
}

// Everything that makes a frame unacceptable before its slot is touched.
bool AcceptableRequest(const Image* image, int frameIndex, int width, int height) {
  return image && frameIndex >= 0 && frameIndex <= MaxFrameIndex && width > 0 && height > 0;
}

void SetFailure(const char** failure, const char* text) {
  if (failure) *failure = text;
}

// Opens the stream, reads and decodes the 18-byte header and the stream size, closes it.
bool ReadTgaHeader(Stream& stream, TgaHeader& header, const char** failure) {
  if (!stream.open(ModeRead)) {
    SetFailure(failure, "cannot be opened");
    return false;
  }
  uint8_t bytes[TgaHeaderSize];
  const uint32_t got = stream.read(bytes, TgaHeaderSize);
  header.streamSize = stream.size();
  stream.close();
  if (got < TgaHeaderSize) {
    SetFailure(failure, "is shorter than a TGA header");
    return false;
  }
  header.idLength = bytes[0];
  header.width = bytes[12] | (bytes[13] << 8);
  header.height = bytes[14] | (bytes[15] << 8);
  header.bits = bytes[16];
  header.topFirst = (bytes[17] & TgaTopFirstBit) != 0;
  return true;
}

// Reads the identification field and the pixel block after the header of an open stream.
bool ReadPixelBlock(Stream& stream, const TgaHeader& header, uint8_t* block, uint32_t blockBytes) {
  uint8_t skipped[TgaHeaderSize + 255];
  const uint32_t leadBytes = TgaHeaderSize + header.idLength;
  if (stream.read(skipped, leadBytes) != leadBytes) return false;
  return stream.read(block, blockBytes) == blockBytes;
}

// The file row that holds picture row `row`.
int FileRow(const TgaHeader& header, int row) {
  return header.topFirst ? row : header.height - 1 - row;
}

// Converts a pixel block in file order into the entry (rows top first).
bool StoreTgaPixels(Image& image, ImageFrame& entry, const TgaHeader& header, const uint8_t* block,
                    int viewportBits) {
  const int width = header.width, height = header.height;
  const int bytesPerPixel = header.bits / 8;
  const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
  if (header.bits == 16) {
    auto pixels = Allocate<Pixel16>(PixelCount(width, height));
    if (!pixels) return false;
    for (int row = 0; row < height; ++row) {
      const uint8_t* in = block + FileRow(header, row) * rowBytes;
      Pixel16* out = pixels.get() + static_cast<size_t>(row) * width;
      for (int x = 0; x < width; ++x) out[x] = static_cast<Pixel16>(in[x * 2] | in[x * 2 + 1] << 8);
    }
    entry.pixels = std::move(pixels);
    image.alphaBits = 0;
    return true;
  }
  auto bgra = Allocate<uint8_t>(PixelCount(width, height) * 4);
  if (!bgra) return false;
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = block + FileRow(header, row) * rowBytes;
    uint8_t* out = bgra.get() + static_cast<size_t>(row) * width * 4;
    for (int x = 0; x < width; ++x, in += bytesPerPixel, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = bytesPerPixel == 4 ? in[3] : 255;
    }
  }
  return StoreTrueColour(image, entry, bgra.get(), width, height, header.bits == 32, viewportBits);
}

// Accumulator arithmetic of the dithering: 16.16 fixed point, one channel at a time.
constexpr int32_t FixedOne = 65536;
constexpr int32_t AccumulatorMax = 0xFF0000;

// The quantised channel value of an accumulator: 5 bits, or 6 bits when sixBits.
int32_t Quantise(int32_t accumulator, bool sixBits) {
  const int32_t v = accumulator >> 16;
  if (sixBits) return std::min((v >> 2) + ((v & 3) >= 2 ? 1 : 0), 63);
  return std::min((v >> 3) + ((v & 7) >= 4 ? 1 : 0), 31);
}

// What the accumulator loses by quantisation.
int32_t QuantisationError(int32_t accumulator, bool sixBits) {
  return accumulator - Quantise(accumulator, sixBits) * (sixBits ? 4 : 8) * FixedOne;
}

}  // namespace

Pixel16Layout LayoutForBits(int viewportBits) {
  return viewportBits == 15 ? Pixel16Layout::Rgb555 : Pixel16Layout::Rgb565;
}

bool SetImageFrame(Image* image, int frameIndex, const void* pixels, int width, int height,
                   int bits, int viewportBits) {
  width &= 0xFFFF;
  height &= 0xFFFF;
  if (!AcceptableRequest(image, frameIndex, width, height) || !pixels) return false;
  ImageFrame* entry = PrepareSlot(*image, frameIndex, width, height);
  if (!entry || width != image->width || height != image->height || !SupportedBits(bits))
    return false;
  if (bits != 16) {
    return StoreTrueColour(*image, *entry, static_cast<const uint8_t*>(pixels), width, height,
                           bits == 32, viewportBits);
  }
  auto copy = Allocate<Pixel16>(PixelCount(width, height));
  if (!copy) return false;
  std::copy_n(static_cast<const Pixel16*>(pixels), PixelCount(width, height), copy.get());
  entry->pixels = std::move(copy);
  image->alphaBits = 0;
  return true;
}

bool LoadImageFrame(Image* image, int frameIndex, Stream* stream, int viewportBits,
                    const char** failure) {
  if (!image || !stream) {
    SetFailure(failure, "has no picture to load into");
    return false;
  }
  TgaHeader header;
  if (!ReadTgaHeader(*stream, header, failure)) return false;
  if (!AcceptableRequest(image, frameIndex, header.width, header.height)) {
    SetFailure(failure, "has a zero width or height, or the frame index is out of range");
    return false;
  }
  ImageFrame* entry = PrepareSlot(*image, frameIndex, header.width, header.height);
  if (!entry) {
    SetFailure(failure, "needs more memory than is available");
    return false;
  }
  if (header.width != image->width || header.height != image->height) {
    SetFailure(failure, "differs in size from the picture's other frames");
    return false;
  }
  if (!SupportedBits(header.bits)) {
    SetFailure(failure, "is not a 16, 24 or 32-bit picture");
    return false;
  }
  const uint64_t blockBytes = PixelCount(header.width, header.height) * (header.bits / 8);
  if (TgaHeaderSize + header.idLength + blockBytes > header.streamSize) {
    SetFailure(failure, "holds fewer pixels than its header promises");
    return false;
  }
  auto block = Allocate<uint8_t>(blockBytes);
  if (!block) {
    SetFailure(failure, "needs more memory than is available");
    return false;
  }
  if (!stream->open(ModeRead)) {
    SetFailure(failure, "cannot be opened a second time");
    return false;
  }
  const bool read = ReadPixelBlock(*stream, header, block.get(), static_cast<uint32_t>(blockBytes));
  stream->close();
  if (!read) {
    SetFailure(failure, "holds fewer pixels than its header promises");
    return false;
  }
  if (!StoreTgaPixels(*image, *entry, header, block.get(), viewportBits)) {
    FreeImageFrame(image, frameIndex);
    SetFailure(failure, "needs more memory than is available");
    return false;
  }
  return true;
}

void FreeImageFrame(Image* image, int frameIndex) {
  if (!image || !image->frames || frameIndex < 0 || frameIndex >= image->frameCount) return;
  image->frames[frameIndex].pixels.reset();
  image->frames[frameIndex].alpha.reset();
}

void FreeImage(Image* image) {
  if (!image || !image->frames) return;
  for (int i = 0; i < image->frameCount; ++i) FreeImageFrame(image, i);
  image->frames.reset();
  // No frames are left: a count that outlived the array would invite reads through null.
  image->frameCount = 0;
}

bool DitherToPixel16(const uint8_t* source, Pixel16* destination, int width, int height,
                     int pitchPixels, Pixel16Layout layout) {
  if (width <= 0 || height <= 0) return true;
  const size_t count = PixelCount(width, height);
  auto work = Allocate<int32_t>(count * 3);  // blue, green, red per pixel
  if (!work) return false;
  for (size_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) work[i * 3 + c] = source[i * 4 + c] * FixedOne;
  }
  const bool sixBitGreen = layout == Pixel16Layout::Rgb565;
  auto at = [&](int x, int y) { return work.get() + (static_cast<size_t>(y) * width + x) * 3; };
  auto spread = [&](int x, int y, const int32_t* error, int weight) {
    if (x < 0 || x >= width || y >= height) return;  // errors off the picture are dropped
    int32_t* target = at(x, y);
    for (int c = 0; c < 3; ++c) target[c] += (error[c] * weight) >> 4;
  };
  for (int y = 0; y + 1 < height; ++y) {
    const int step = (y % 2 == 0) ? 1 : -1;
    const int first = (step > 0) ? 0 : width - 1;
    const int last = (step > 0) ? width - 2 : 1;
    for (int x = first; step > 0 ? x <= last : x >= last; x += step) {
      int32_t* pixel = at(x, y);
      int32_t error[3];
      for (int c = 0; c < 3; ++c) {
        pixel[c] = std::clamp(pixel[c], 0, AccumulatorMax);
        error[c] = QuantisationError(pixel[c], c == 1 && sixBitGreen);
      }
      spread(x + step, y, error, 7);
      spread(x - step, y + 1, error, 3);
      spread(x, y + 1, error, 5);
      spread(x + step, y + 1, error, 1);
    }
  }
  const int redShift = sixBitGreen ? 11 : 10;
  for (int y = 0; y < height; ++y) {
    Pixel16* out = destination + static_cast<size_t>(y) * pitchPixels;
    for (int x = 0; x < width; ++x) {
      const int32_t* pixel = at(x, y);
      const int32_t blue = Quantise(std::clamp(pixel[0], 0, AccumulatorMax), false);
      const int32_t green = Quantise(std::clamp(pixel[1], 0, AccumulatorMax), sixBitGreen);
      const int32_t red = Quantise(std::clamp(pixel[2], 0, AccumulatorMax), false);
      out[x] = static_cast<Pixel16>(red << redShift | green << 5 | blue);
    }
  }
  return true;
}

}  // namespace frames
