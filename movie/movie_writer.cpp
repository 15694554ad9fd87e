/*
 * Assembles a movie in memory as nested RIFF chunks and returns it as one byte vector. The free
 * functions at the end make media chunk bodies, which the caller groups into frames; Build then
 * walks the stored tracks and frames and feeds them to a fresh RiffBuilder. The builder keeps a
 * stack of size fields still to be filled in, so each Begin call needs its End, innermost first.
 */
#include "movie/movie_writer.h"

#include <array>
#include <cstring>
#include <span>

namespace movie {

// Copies exactly four characters and no terminator, so the id must have at least four.
void RiffBuilder::Id(const char* id) {
  bytes_.insert(bytes_.end(), id, id + 4);
}

// Shifting the bytes out lowest first gives little-endian order on any host.
void RiffBuilder::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void RiffBuilder::U16(uint16_t value) {
  bytes_.push_back(static_cast<uint8_t>(value));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void RiffBuilder::F32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  U32(bits);
}

void RiffBuilder::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void RiffBuilder::BeginList(const char* list, const char* type) {
  Id(list);
  // The size field's offset is noted before the type is written, so the type's four bytes count
  // towards the list's size.
  open_.push_back(bytes_.size());
  U32(0);
  Id(type);
}

void RiffBuilder::BeginChunk(const char* id) {
  Id(id);
  open_.push_back(bytes_.size());
  U32(0);
}

// Needs an open chunk: the stack must not be empty here.
void RiffBuilder::End() {
  const size_t at = open_.back();
  open_.pop_back();
  // The 4 leaves out the size field itself; the id before it is not counted either.
  const auto size = static_cast<uint32_t>(bytes_.size() - at - 4);
  for (int i = 0; i < 4; ++i)
    bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
  // The pad byte comes after the size is taken, so only the enclosing chunks count it: a 5-byte
  // body records size 5 but adds 4 + 4 + 5 + 1 = 14 bytes to its parent.
  if (size & 1) bytes_.push_back(0);
}

void RiffBuilder::Chunk(const char* id, const void* data, size_t size) {
  BeginChunk(id);
  Bytes(data, size);
  End();
}

namespace {

// A track's list: its name, when it has one, and its header of 32-bit words.
void WriteTrack(RiffBuilder& riff, const char* listType, const std::string& name,
                const char* headerId, std::span<const uint32_t> header) {
  riff.BeginList("LIST", listType);
  if (!name.empty()) riff.Chunk("name", name.data(), name.size());
  riff.Chunk(headerId, header.data(), header.size_bytes());
  riff.End();
}

}  // namespace

MovieWriter::MovieWriter(float framesPerSecond, std::string name, std::string info)
    : framesPerSecond_(framesPerSecond), name_(std::move(name)), info_(std::move(info)) {}

// Changes nothing in the writer, so it can be called again after more frames are added. Video
// tracks precede sound tracks, whatever order they were added in.
std::vector<uint8_t> MovieWriter::Build() const {
  RiffBuilder riff;
  riff.BeginList("RIFF", "KINE");
  riff.BeginList("LIST", "HEAD");
  riff.BeginList("LIST", "HNFO");
  riff.BeginChunk("std_");
  riff.U32(0);
  riff.F32(framesPerSecond_);
  riff.End();
  if (!name_.empty()) riff.Chunk("name", name_.data(), name_.size());
  if (!info_.empty()) riff.Chunk("info", info_.data(), info_.size());
  riff.End();
  riff.BeginList("LIST", "TRK_");
  for (const VideoTrackDesc& track : videoTracks_) {
    // 17 words are the 68 bytes of VideoHeaderBytes; word 7 is byte offset 28, where
    // VideoTrack::codedWidth reads. Words not set stay 0.
    std::array<uint32_t, 17> header{};
    header[0] = track.id;
    header[7] = track.codedWidth;
    header[8] = track.codedHeight;
    header[9] = track.pictureWidth;
    header[10] = track.pictureHeight;
    WriteTrack(riff, "VTRK", track.name, "vtrk", header);
  }
  for (const SoundTrackDesc& track : soundTracks_) {
    std::array<uint32_t, 10> header{};
    header[0] = track.id;
    header[1] = track.codec;
    header[7] = track.channels;
    header[8] = track.rate;
    header[9] = track.bits;
    WriteTrack(riff, "STRK", track.name, "strk", header);
  }
  riff.End();
  // Closes "HEAD", so that "MOVI" becomes its sibling inside the "RIFF" chunk.
  riff.End();
  riff.BeginList("LIST", "MOVI");
  for (const auto& frame : frames_) {
    riff.BeginList("LIST", "FRAM");
    for (const MediaChunk& chunk : frame) {
      riff.Chunk(chunk.id, chunk.body.data(), chunk.body.size());
    }
    riff.End();
  }
  riff.End();
  riff.End();
  return riff.bytes();
}

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

MediaChunk WithTrack(const char* id, uint32_t track) {
  // Zeroing the chunk leaves the fifth id character as the terminator after the four copied below.
  MediaChunk chunk{};
  std::memcpy(chunk.id, id, 4);
  PutU32(chunk.body, track);
  return chunk;
}

}  // namespace

MediaChunk IntraChunk(uint32_t track, const std::vector<uint8_t>& payload) {
  MediaChunk chunk = WithTrack("ifrm", track);
  chunk.body.insert(chunk.body.end(), payload.begin(), payload.end());
  return chunk;
}

MediaChunk PredictedChunk(uint32_t track, const std::vector<uint8_t>& payload) {
  MediaChunk chunk = WithTrack("pfrm", track);
  chunk.body.insert(chunk.body.end(), payload.begin(), payload.end());
  return chunk;
}

// The fragment's bytes start 12 bytes into the body, after track, frame and total size; its own
// length is not stored and follows from the chunk's size.
MediaChunk FragmentChunk(uint32_t track, uint32_t frame, uint32_t totalSize,
                         const uint8_t* fragment, size_t length) {
  MediaChunk chunk = WithTrack("cfrm", track);
  PutU32(chunk.body, frame);
  PutU32(chunk.body, totalSize);
  chunk.body.insert(chunk.body.end(), fragment, fragment + length);
  return chunk;
}

// The size stored is that of the sound once decoded, which for ADPCM differs from the payload's
// length.
MediaChunk SoundChunk(uint32_t track, uint32_t decodedBytes, const std::vector<uint8_t>& payload) {
  MediaChunk chunk = WithTrack("snd_", track);
  PutU32(chunk.body, decodedBytes);
  chunk.body.insert(chunk.body.end(), payload.begin(), payload.end());
  return chunk;
}

}  // namespace movie
