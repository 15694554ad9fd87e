/*
 * Decodes a TGA picture from memory in stages that rely on one another. DecodeTga has the header
 * parsed and its depths vetted, works out where the colour map and pixels start, then unpacks
 * run-length data into a temporary buffer so that one row converter serves both packed and plain
 * files. The helpers do not repeat earlier checks: they count on an accepted image type and depth
 * and on enough stored bytes. A failing stage puts its reason in the caller's string and returns
 * false, which is passed straight up.
 */
#include "render/tga_reader.h"

#include <cstring>
#include <new>

namespace frames {
namespace {

constexpr uint8_t TopFirstBit = 0x20;  // descriptor byte: rows stored top first
constexpr uint8_t RunPacketBit = 0x80;
constexpr size_t LongestRun = 128;  // pixels one packet can describe

// Each run-length type is its plain counterpart plus 8, as 2 and 10 for true colour.
enum ImageType : int {
  MappedType = 1,
  TrueColourType = 2,
  GreyType = 3,
  MappedRunsType = 9,
  TrueColourRunsType = 10,
  GreyRunsType = 11,
};

bool IsMapped(int type) {
  return type == MappedType || type == MappedRunsType;
}
bool IsGrey(int type) {
  return type == GreyType || type == GreyRunsType;
}
// Enough only because ParseTgaHeader has already refused every type outside the enum, so 9 or more
// means 9, 10 or 11.
bool IsRunLength(int type) {
  return type >= MappedRunsType;
}

// Built byte by byte, low byte first, so the result depends on neither the alignment of p nor the
// byte order of the machine.
uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Rounds up to whole bytes: 15 bits take (15 + 7) / 8 = 2, and 24 bits take 3.
int BytesFor(int bits) {
  return (bits + 7) / 8;
}

size_t PixelCount(const TgaHeader& header) {
  return static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
}

// Gives null instead of throwing when memory runs out, so callers must test the result. The bytes
// start uninitialised.
std::unique_ptr<uint8_t[]> Allocate(size_t count) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[count]);
}

// Returns false so that a caller can record the reason and leave in one return statement.
bool Fail(std::string& failure, std::string text) {
  failure = std::move(text);
  return false;
}

std::string NotRead(const char* kind, int bits) {
  return std::string("is a ") + kind + " TGA of " + std::to_string(bits) +
         " bits a pixel, which is not read";
}

// Refuses what the pixel conversion below cannot turn into true colour or words.
bool CheckDepths(const TgaHeader& h, std::string& failure) {
  if (IsMapped(h.imageType)) {
    if (h.colourMapType != 1 || h.mapLength == 0)
      return Fail(failure, "is a colour-mapped TGA without a colour map");
    if (h.bits != 8 && h.bits != 16) return Fail(failure, NotRead("colour-mapped", h.bits));
    const int e = h.mapEntryBits;
    // 15-bit entries are accepted beside 16-bit ones because both occupy two bytes and ToBgra
    // reads them alike.
    if (e != 15 && e != 16 && e != 24 && e != 32) {
      return Fail(failure, "is a colour-mapped TGA with " + std::to_string(e) +
                               "-bit map entries, which are not read");
    }
    return true;
  }
  if (IsGrey(h.imageType)) {
    // Fail runs only when no accepted depth matched, and its false then becomes the result.
    return h.bits == 8 || h.bits == 16 || Fail(failure, NotRead("greyscale", h.bits));
  }
  return h.bits == 16 || h.bits == 24 || h.bits == 32 ||
         Fail(failure, NotRead("true-colour", h.bits));
}

// Counted for true-colour and grey pictures too: a map they carry is not used, but its bytes must
// be skipped to reach the pixels.
size_t ColourMapBytes(const TgaHeader& h) {
  return h.colourMapType == 1 ? static_cast<size_t>(h.mapLength) * BytesFor(h.mapEntryBits) : 0;
}

// Expands run-length packets into `count` stored pixels of pixelBytes each. A packet whose
// top bit is set repeats one pixel (low seven bits + 1) times; otherwise that many pixels
// follow as they are. Packets may run on from one row into the next.
bool ExpandRuns(const uint8_t* data, size_t size, size_t count, int pixelBytes, uint8_t* out,
                std::string& failure) {
  const char* const endsEarly = "ends in the middle of its run-length compressed pixels";
  size_t done = 0, at = 0;
  while (done < count) {
    if (at >= size) return Fail(failure, endsEarly);
    const uint8_t packet = data[at++];
    const size_t length = (packet & 0x7F) + 1u;
    // Compared with the pixels still missing, which keeps the writes below inside out. With 100
    // pixels wanted and 98 done, a packet of 3 is refused.
    if (length > count - done)
      return Fail(failure, "holds a run that reaches past the end of the picture");
    // Packet 0x83 has length 4 and is followed by one pixel to repeat; packet 0x03 also has length
    // 4 but is followed by four pixels.
    const size_t literalBytes = (packet & RunPacketBit) ? pixelBytes : length * pixelBytes;
    // at never exceeds size here, so the subtraction cannot wrap below zero.
    if (size - at < literalBytes) return Fail(failure, endsEarly);
    uint8_t* to = out + done * pixelBytes;
    if (packet & RunPacketBit) {
      for (size_t i = 0; i < length; ++i) std::memcpy(to + i * pixelBytes, data + at, pixelBytes);
    } else {
      std::memcpy(to, data + at, literalBytes);
    }
    at += literalBytes;
    done += length;
  }
  return true;
}

// One colour-map entry or true-colour pixel as blue, green, red, alpha.
void ToBgra(const uint8_t* in, int bits, uint8_t* out) {
  if (bits == 15 || bits == 16) {
    const uint16_t v = Read16(in);
    // Copies the top three bits into the low ones so that the full range is reached: 31 becomes
    // 248 | 7 = 255, 16 becomes 128 | 4 = 132 and 0 stays 0.
    const auto expand = [](int five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
    out[0] = expand(v & 31);
    out[1] = expand(v >> 5 & 31);
    out[2] = expand(v >> 10 & 31);
    // The word's top bit is dropped, so these pixels come out opaque.
    out[3] = 255;
    return;
  }
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
  out[3] = bits == 32 ? in[3] : 255;
}

// The colour map as 4 bytes an entry.
std::unique_ptr<uint8_t[]> ExpandColourMap(const uint8_t* map, const TgaHeader& h) {
  auto entries = Allocate(static_cast<size_t>(h.mapLength) * 4);
  if (!entries) return nullptr;
  const int entryBytes = BytesFor(h.mapEntryBits);
  for (int i = 0; i < h.mapLength; ++i)
    ToBgra(map + i * entryBytes, h.mapEntryBits, &entries[i * 4]);
  return entries;
}

// The image type is tested before the depth because 16 bits mean different things: an index in a
// mapped picture, grey with alpha in a grey one, and a colour word only in true colour.
TgaPixels KindOf(const TgaHeader& h) {
  if (IsMapped(h.imageType)) return h.mapEntryBits == 32 ? TgaPixels::Bgra : TgaPixels::Bgr;
  if (IsGrey(h.imageType)) return h.bits == 16 ? TgaPixels::Bgra : TgaPixels::Bgr;
  if (h.bits == 16) return TgaPixels::Words16;
  return h.bits == 32 ? TgaPixels::Bgra : TgaPixels::Bgr;
}

// Turns the stored pixels (file order) into the picture's rows, top first; colour indexes
// are looked up in `map` (4 bytes an entry). False for an index outside the map.
bool ConvertRows(const TgaHeader& h, const uint8_t* stored, const uint8_t* map, TgaPicture& picture,
                 std::string& failure) {
  const int storedBytes = BytesFor(h.bits);
  const int outBytes = picture.kind == TgaPixels::Words16 ? 2 : 4;
  for (int fileRow = 0; fileRow < h.height; ++fileRow) {
    // Files stored bottom row first are turned over here: with a height of 3, file row 0 lands in
    // row 2.
    const int row = h.topFirst ? fileRow : h.height - 1 - fileRow;
    const uint8_t* in = stored + static_cast<size_t>(fileRow) * h.width * storedBytes;
    uint8_t* out = picture.pixels.get() + static_cast<size_t>(row) * h.width * outBytes;
    for (int x = 0; x < h.width; ++x, in += storedBytes, out += outBytes) {
      if (IsMapped(h.imageType)) {
        // The map may begin at an index other than 0. With mapFirst 16, a stored index of 18 is
        // entry 2, found at byte 8 of the expanded map; an index of 15 gives -1 and is refused.
        const int entry = (storedBytes == 1 ? in[0] : Read16(in)) - h.mapFirst;
        if (entry < 0 || entry >= h.mapLength) {
          return Fail(failure, "holds colour index " + std::to_string(entry + h.mapFirst) +
                                   ", outside its colour map of entries " +
                                   std::to_string(h.mapFirst) + " to " +
                                   std::to_string(h.mapFirst + h.mapLength - 1));
        }
        std::memcpy(out, map + entry * 4, 4);
      } else if (IsGrey(h.imageType)) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = storedBytes == 2 ? in[1] : 255;
      } else if (outBytes == 2) {
        // Copied as two bytes rather than through Read16, which keeps the file's little-endian
        // order on any machine.
        out[0] = in[0];
        out[1] = in[1];
      } else {
        ToBgra(in, h.bits, out);
      }
    }
  }
  return true;
}

// The most pixels `size` bytes of packets can describe: a repeat packet is a header and one
// pixel for up to 128 of them. A header promising more is refused before anything is
// allocated for it.
size_t MostRunPixels(size_t size, int pixelBytes) {
  // The added 1 covers the remainder lost in the division. Ten bytes of 3-byte pixels give (10 / 4
  // + 1) * 128 = 384, an upper bound rather than an exact count.
  return (size / (1 + pixelBytes) + 1) * LongestRun;
}

}  // namespace

// Needs all 18 bytes to be readable and does not check this itself. The fields are filled in
// before the type and depths are judged, so header is overwritten even when the result is false.
bool ParseTgaHeader(const uint8_t* bytes, TgaHeader& header, std::string& failure) {
  header.idLength = bytes[0];
  header.colourMapType = bytes[1];
  header.imageType = bytes[2];
  header.mapFirst = Read16(bytes + 3);
  header.mapLength = Read16(bytes + 5);
  header.mapEntryBits = bytes[7];
  header.width = Read16(bytes + 12);
  header.height = Read16(bytes + 14);
  header.bits = bytes[16];
  header.topFirst = (bytes[17] & TopFirstBit) != 0;
  const int type = header.imageType;
  if (type != MappedType && type != TrueColourType && type != GreyType && type != MappedRunsType &&
      type != TrueColourRunsType && type != GreyRunsType) {
    return Fail(failure, "is a TGA of image type " + std::to_string(type) + ", which is not read");
  }
  return CheckDepths(header, failure);
}

// The picture is left untouched until the header, the stored pixels and the map have been dealt
// with.
bool DecodeTga(const uint8_t* bytes, size_t size, TgaPicture& picture, std::string& failure) {
  if (!bytes || size < static_cast<size_t>(TgaHeaderSize))
    return Fail(failure, "is shorter than a TGA header");
  TgaHeader h;
  if (!ParseTgaHeader(bytes, h, failure)) return false;
  if (h.width == 0 || h.height == 0) return Fail(failure, "has a zero width or height");
  const size_t mapOffset = TgaHeaderSize + static_cast<size_t>(h.idLength);
  const size_t pixelOffset = mapOffset + ColourMapBytes(h);
  // Must come before the subtraction below, which would wrap to a huge size if the offset lay past
  // the end.
  if (pixelOffset > size) return Fail(failure, "ends before its colour map does");
  const uint8_t* data = bytes + pixelOffset;
  const size_t dataBytes = size - pixelOffset;
  const size_t count = PixelCount(h);
  const int storedBytes = BytesFor(h.bits);
  const char* const outOfMemory = "needs more memory than is available";

  std::unique_ptr<uint8_t[]> expanded;
  // Plain files are converted straight from the caller's bytes; only run-length ones need the
  // buffer, which has to live until ConvertRows is done.
  const uint8_t* stored = data;
  if (IsRunLength(h.imageType)) {
    if (count > MostRunPixels(dataBytes, storedBytes))
      return Fail(failure, "ends in the middle of its run-length compressed pixels");
    expanded = Allocate(count * storedBytes);
    if (!expanded) return Fail(failure, outOfMemory);
    if (!ExpandRuns(data, dataBytes, count, storedBytes, expanded.get(), failure)) return false;
    stored = expanded.get();
  } else if (count * storedBytes > dataBytes) {
    return Fail(failure, "holds fewer pixels than its header promises");
  }

  std::unique_ptr<uint8_t[]> map;
  if (IsMapped(h.imageType)) {
    map = ExpandColourMap(bytes + mapOffset, h);
    if (!map) return Fail(failure, outOfMemory);
  }
  picture.width = h.width;
  picture.height = h.height;
  picture.kind = KindOf(h);
  picture.pixels = Allocate(count * (picture.kind == TgaPixels::Words16 ? 2 : 4));
  if (!picture.pixels) return Fail(failure, outOfMemory);
  if (ConvertRows(h, stored, map.get(), picture, failure)) return true;
  // A bad colour index can turn up after some rows are written, so the half-filled pixels are
  // released. The width, height and kind stay set.
  picture.pixels.reset();
  return false;
}

}  // namespace frames
