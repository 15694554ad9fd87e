#include "media/animation_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/chunk.h"
#include "media/dct_blocks.h"

namespace media {

namespace {

constexpr uint32_t kHead = chunkId("HEAD"), kBlock = chunkId("ANWP"), kFrame = chunkId("FRAM"),
                   kJump = chunkId("JUMP");
// A "JUMP" chunk's header and target.
constexpr uint32_t kJumpBytes = 12;
// The largest block held in memory; a larger one plays from its stream.
constexpr uint32_t kMostHeldBytes = 32u << 20;

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads a 32-bit little-endian field; false at the end of the data.
bool ReadField(Stream& stream, int32_t& value) {
  uint8_t bytes[4];
  if (stream.read(bytes, 4) != 4) return false;
  value = static_cast<int32_t>(ReadLe32(bytes));
  return true;
}

// Opens the stream and reads its "HEAD" header; closed again when that fails.
bool OpenWarpFile(Stream& stream) {
  if (!stream.open(ModeRead)) return false;
  uint32_t id, size;
  if (readChunkHeader(stream, id, size) && id == kHead) return true;
  stream.close();
  return false;
}

// A held block's bytes as a stream with the file's offsets: reads end at the end of the
// bytes as at the end of a file, and a move past it stops there.
class HeldBlockStream final : public Stream {
 public:
  explicit HeldBlockStream(const AnimBlockBytes& held) : held_(held) {}
  bool open(unsigned) override {
    position_ = held_.start;
    return true;
  }
  void close() override {}
  uint32_t size() override { return end(); }
  uint32_t tell() override { return position_; }
  void setPosition(uint32_t offset) override {
    if (offset < end()) position_ = offset;
  }
  uint32_t read(void* buffer, uint32_t count) override {
    if (!buffer || position_ < held_.start || position_ >= end()) return 0;
    const uint32_t n = std::min(count, end() - position_);
    std::memcpy(buffer, held_.bytes.data() + (position_ - held_.start), n);
    position_ += n;
    return n;
  }
  uint32_t write(const void*, uint32_t) override { return 0; }
  uint32_t seek(int32_t offset, int origin) override {
    if (origin == SeekBegin) position_ = static_cast<uint32_t>(offset);
    if (origin == SeekEnd) position_ = end() - static_cast<uint32_t>(offset);
    if (origin == SeekCurrent) position_ += static_cast<uint32_t>(offset);
    if (position_ > end()) position_ = end();
    return position_;
  }

 private:
  uint32_t end() const { return held_.start + held_.length; }

  const AnimBlockBytes& held_;
  uint32_t position_ = 0;
};

// Reads into `position` the chunks that playing the block can reach, from where the stream
// stands (its first frame): up to its frameCount-th "FRAM" chunk (all that follows when the
// count is not positive or the file ends first), then a "JUMP" chunk's worth. Holds nothing
// when that is more than kMostHeldBytes.
void HoldBlockBytes(Stream& stream, AnimPlayPosition& position) {
  position.blockBytes = {};
  const uint32_t start = stream.tell();
  int32_t frames = 0;
  while (position.frameCount <= 0 || frames < position.frameCount) {
    uint32_t id, size;
    peekChunk(stream, id, size);
    if (id == 0) break;
    frames += id == kFrame;
    skipChunk(stream);
    if (stream.tell() - start > kMostHeldBytes) return;
  }
  const uint64_t reach = std::min<uint64_t>(uint64_t{stream.tell()} + kJumpBytes, stream.size());
  if (reach <= start || reach - start > kMostHeldBytes) return;
  const uint32_t wanted = static_cast<uint32_t>(reach - start);
  std::vector<uint8_t> bytes(size_t{wanted} + kDctPayloadPadding);
  stream.seek(static_cast<int32_t>(start), SeekBegin);
  const uint32_t length = stream.read(bytes.data(), wanted);
  if (length == 0) return;
  bytes.resize(size_t{length} + kDctPayloadPadding);
  position.blockBytes = {start, length, std::move(bytes)};
}

// Moves to the chunk after the one at `position` and makes that the next chunk to read.
void SkipChunkAt(Stream& stream, int32_t& position) {
  stream.seek(position, SeekBegin);
  skipChunk(stream);
  position = static_cast<int32_t>(stream.tell());
}

// A "FRAM" chunk's body as read, followed by kDctPayloadPadding readable bytes.
struct FrameBody {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

// The body of the chunk whose header was just read from a held block's stream, where the
// held bytes have it (cut to what they hold); the stream moves past it as a read would.
FrameBody HeldBody(Stream& stream, const AnimBlockBytes& held, uint32_t declared) {
  const uint32_t at = stream.tell();
  const uint32_t length = std::min(declared, held.start + held.length - at);
  stream.seek(static_cast<int32_t>(length), SeekCurrent);
  return {held.bytes.data() + (at - held.start), length};
}

// The body of the chunk whose header was just read, cut to what the stream holds, into
// `storage`. A body of an ordinary size is read as declared (a read stops at the end); only
// a larger one is first measured against the stream, so that a damaged length allocates no
// more than the file.
FrameBody ReadBody(Stream& stream, uint32_t declared, std::vector<uint8_t>& storage) {
  constexpr uint32_t kOrdinaryBody = 1u << 20;
  uint32_t wanted = declared;
  if (declared > kOrdinaryBody) {
    const uint32_t at = stream.tell(), total = stream.size();
    const uint32_t left = total > at ? total - at : 0;
    wanted = declared < left ? declared : left;
  }
  storage.assign(size_t{wanted} + kDctPayloadPadding, 0);
  return {storage.data(), stream.read(storage.data(), wanted)};
}

// Paints a non-empty "FRAM" body. A square list or payload that does not fit the chunk
// paints what fits: no square when the list is cut short, the payload as far as it goes.
void PaintFrame(FrameBody body, AnimPlayPosition& position, uint16_t* image, size_t imagePixels,
                int pitch, int pixelBits) {
  if (body.length < 4) return;
  const uint32_t count = ReadLe32(body.bytes);
  const size_t listEnd = 4 + static_cast<size_t>(count) * 4;
  if (listEnd + 8 > body.length) return;
  std::vector<uint32_t>& positions = position.squarePositions;
  positions.resize(count);
  for (uint32_t i = 0; i < count; ++i) positions[i] = ReadLe32(body.bytes + 4 + 4 * size_t{i});
  const int32_t quality = static_cast<int32_t>(ReadLe32(body.bytes + listEnd));
  const size_t declared = ReadLe32(body.bytes + listEnd + 4);
  const size_t payloadAt = listEnd + 8;
  const size_t length = std::min(declared, body.length - payloadAt);
  position.frameDecoder.DecodePadded(image, imagePixels, positions.data(), static_cast<int>(count),
                                     pitch, body.bytes + payloadAt, length, quality, pixelBits);
}

// After the last frame: follows the "JUMP" chunk that should come next. False when there is
// none, or when its target is not one of the block's frames (such a block would go on
// without ever showing a frame again: it ends instead).
bool FollowJump(Stream& stream, AnimPlayPosition& position) {
  uint32_t id, size;
  if (!readChunkHeader(stream, id, size) || id != kJump) return false;
  int32_t target;
  if (!ReadField(stream, target) || target < 0 || target >= position.frameCount) return false;
  position.framePosition = position.firstFramePosition;
  if (target > 0) stream.seek(position.framePosition, SeekBegin);
  for (int32_t i = 0; i < target; ++i) {
    if (!skipChunk(stream)) break;
    position.framePosition = static_cast<int32_t>(stream.tell());
  }
  position.frameIndex = target;
  return true;
}

}  // namespace

int CountAnimationBlocks(Stream& stream, AnimBlockName* names) {
  if (!OpenWarpFile(stream)) return 0;
  int count = 0;
  for (;;) {
    uint32_t id, size;
    peekChunk(stream, id, size);
    if (id == kBlock) {
      if (names) {
        AnimBlockName& name = names[count];
        name.fill(0);
        peekChunkData(stream, name.data(), kAnimBlockNameLength);
      }
      ++count;
    }
    if (!skipChunk(stream)) break;
  }
  stream.close();
  return count;
}

bool OpenAnimationBlock(Stream& stream, const char* name, AnimPlayPosition& position) {
  if (!OpenWarpFile(stream)) return false;
  for (;;) {
    uint32_t id, size;
    peekChunk(stream, id, size);
    if (id == 0) break;
    if (id == kBlock) {
      AnimBlockName stored{};
      peekChunkData(stream, stored.data(), kAnimBlockNameLength);
      int32_t frameCount;
      if (std::strncmp(stored.data(), name, kAnimBlockNameLength) == 0 &&
          readChunkHeader(stream, id, size) &&
          stream.read(stored.data(), kAnimBlockNameLength) == kAnimBlockNameLength &&
          ReadField(stream, frameCount)) {
        position.frameCount = frameCount;
        position.frameIndex = 0;
        position.firstFramePosition = position.framePosition = static_cast<int32_t>(stream.tell());
        HoldBlockBytes(stream, position);
        stream.close();
        return true;
      }
    }
    skipChunk(stream);
  }
  stream.close();
  return false;
}

void CloseAnimationBlock(AnimPlayPosition& position) {
  position.blockBytes = {};
  position.squarePositions = {};
}

bool DecodeNextAnimationFrame(Stream& file, AnimPlayPosition& position, uint16_t* image,
                              size_t imagePixels, int pitch, int pixelBits) {
  HeldBlockStream held(position.blockBytes);
  const bool isHeld = !position.blockBytes.bytes.empty();
  Stream& stream = isHeld ? held : file;
  if (!stream.open(ModeRead)) return false;
  stream.seek(position.framePosition, SeekBegin);
  uint32_t id, size;
  if (!readChunkHeader(stream, id, size)) id = 0;
  bool going = true;
  if (id == kFrame) {
    uint32_t bodyRead = 0;
    if (size != 0) {
      std::vector<uint8_t> storage;  // only for a block not held
      const FrameBody body =
          isHeld ? HeldBody(stream, position.blockBytes, size) : ReadBody(stream, size, storage);
      bodyRead = body.length;
      PaintFrame(body, position, image, imagePixels, pitch, pixelBits);
    }
    ++position.frameIndex;
    // A body read whole leaves the stream at the next chunk, where a skip from the frame's
    // start would also lead.
    if (bodyRead == size && position.framePosition >= 0) {
      position.framePosition =
          static_cast<int32_t>(static_cast<uint32_t>(position.framePosition) + 8 + size);
    } else {
      SkipChunkAt(stream, position.framePosition);
    }
    if (position.frameIndex == position.frameCount) going = FollowJump(stream, position);
  } else if (id == 0) {
    // The block's chunks ran out at the end of the file: it has ended.
    going = false;
  } else {
    SkipChunkAt(stream, position.framePosition);
  }
  stream.close();
  return going;
}

}  // namespace media
