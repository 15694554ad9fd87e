#include "render/image_frames.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "data/stream.h"
#include "render/tga_reader.h"

namespace frames {
namespace {

// Frame indices beyond this are refused: an index comes from the script, and one frame slot
// per index is allocated up front.
constexpr int MaxFrameIndex = 65535;

// The header fields and the stream's size, as the first opening finds them.
struct TgaProbe {
  TgaHeader header;
  bool readable = false;  // the image type and depths are ones DecodeTga reads
  std::string refusal;    // why not, when they are not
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

// Fills an empty entry with width x height Pixel16 words from `words` (little-endian bytes
// when fromBytes, else Pixel16 values). False (entry left empty) when memory runs out.
bool StoreWords(Image& image, ImageFrame& entry, const void* words, int width, int height,
                bool fromBytes) {
  const size_t count = PixelCount(width, height);
  auto copy = Allocate<Pixel16>(count);
  if (!copy) return false;
  if (fromBytes) {
    const auto* bytes = static_cast<const uint8_t*>(words);
    for (size_t i = 0; i < count; ++i)
      copy[i] = static_cast<Pixel16>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
  } else {
    std::copy_n(static_cast<const Pixel16*>(words), count, copy.get());
  }
  entry.pixels = std::move(copy);
  image.alphaBits = 0;
  return true;
}

// Everything that makes a frame unacceptable before its slot is touched.
bool AcceptableRequest(const Image* image, int frameIndex, int width, int height) {
  return image && frameIndex >= 0 && frameIndex <= MaxFrameIndex && width > 0 && height > 0;
}

bool Fail(std::string* failure, std::string text) {
  if (failure) *failure = std::move(text);
  return false;
}

// Opens the stream, reads and decodes the 18-byte header and the stream size, closes it.
bool ProbeTga(Stream& stream, TgaProbe& probe, std::string* failure) {
  if (!stream.open(ModeRead)) return Fail(failure, "cannot be opened");
  uint8_t bytes[TgaHeaderSize];
  const uint32_t got = stream.read(bytes, TgaHeaderSize);
  probe.streamSize = stream.size();
  stream.close();
  if (got < TgaHeaderSize) return Fail(failure, "is shorter than a TGA header");
  probe.readable = ParseTgaHeader(bytes, probe.header, probe.refusal);
  return true;
}

// Opens the stream again and decodes the whole file.
bool ReadTga(Stream& stream, uint32_t size, TgaPicture& picture, std::string* failure) {
  auto file = Allocate<uint8_t>(size);
  if (!file) return Fail(failure, "needs more memory than is available");
  if (!stream.open(ModeRead)) return Fail(failure, "cannot be opened a second time");
  const uint32_t got = stream.read(file.get(), size);
  stream.close();
  std::string why;
  if (!DecodeTga(file.get(), got, picture, why)) return Fail(failure, why);
  return true;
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
  return StoreWords(*image, *entry, pixels, width, height, false);
}

bool LoadImageFrame(Image* image, int frameIndex, Stream* stream, int viewportBits,
                    std::string* failure) {
  if (!image || !stream) return Fail(failure, "has no picture to load into");
  TgaProbe probe;
  if (!ProbeTga(*stream, probe, failure)) return false;
  const int width = probe.header.width, height = probe.header.height;
  if (!AcceptableRequest(image, frameIndex, width, height))
    return Fail(failure, "has a zero width or height, or the frame index is out of range");
  ImageFrame* entry = PrepareSlot(*image, frameIndex, width, height);
  if (!entry) return Fail(failure, "needs more memory than is available");
  if (width != image->width || height != image->height)
    return Fail(failure, "differs in size from the picture's other frames");
  if (!probe.readable) return Fail(failure, probe.refusal);
  TgaPicture picture;
  if (!ReadTga(*stream, probe.streamSize, picture, failure)) return false;
  // The file may have changed between the two openings.
  if (picture.width != width || picture.height != height)
    return Fail(failure, "changed while it was being read");
  const bool stored = picture.kind == TgaPixels::Words16
                          ? StoreWords(*image, *entry, picture.pixels.get(), width, height, true)
                          : StoreTrueColour(*image, *entry, picture.pixels.get(), width, height,
                                            picture.kind == TgaPixels::Bgra, viewportBits);
  if (!stored) return Fail(failure, "needs more memory than is available");
  return true;
}

std::string TgaFault(Stream* stream) {
  std::string failure;
  TgaProbe probe;
  TgaPicture picture;
  if (!stream) return "has no picture to load into";
  if (ProbeTga(*stream, probe, &failure)) ReadTga(*stream, probe.streamSize, picture, &failure);
  return failure;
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
