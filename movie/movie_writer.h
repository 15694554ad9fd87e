#pragma once
// Writes movie files: the RIFF "KINE" form with its header list, tracks and frames, the
// counterpart of MoviePlayer (used by panotool, the demo and the tests).

#include <cstdint>
#include <string>
#include <vector>

namespace movie {

// Builds nested RIFF chunks in memory: sizes are filled in when a chunk is closed, odd
// sizes get their pad byte.
class RiffBuilder {
 public:
  // Opens a "RIFF" or "LIST" chunk of that type.
  void BeginList(const char* list, const char* type);
  // Opens a plain chunk.
  void BeginChunk(const char* id);
  // Closes the innermost open chunk.
  void End();
  // A whole plain chunk.
  void Chunk(const char* id, const void* data, size_t size);
  void Bytes(const void* data, size_t size);
  void U32(uint32_t value);
  void U16(uint16_t value);
  void F32(float value);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void Id(const char* id);
  std::vector<uint8_t> bytes_;
  std::vector<size_t> open_;  // offsets of the size fields of open chunks
};

struct VideoTrackDesc {
  uint32_t id = 1;
  uint32_t codedWidth = 0, codedHeight = 0;  // multiples of 16
  uint32_t pictureWidth = 0, pictureHeight = 0;
  std::string name;
};

struct SoundTrackDesc {
  uint32_t id = 2;
  uint32_t codec = 0;  // 0 PCM, 1 4-bit ADPCM, 2 2-bit ADPCM
  uint32_t channels = 1, rate = 22050, bits = 16;
  std::string name;
};

// One media chunk of a frame: "ifrm", "pfrm", "cfrm" or "snd_" with its body (track id
// and the fields after it included).
struct MediaChunk {
  char id[5];
  std::vector<uint8_t> body;
};

class MovieWriter {
 public:
  MovieWriter(float framesPerSecond, std::string name, std::string info);
  void AddVideoTrack(const VideoTrackDesc& track) { videoTracks_.push_back(track); }
  void AddSoundTrack(const SoundTrackDesc& track) { soundTracks_.push_back(track); }
  // Appends a frame made of these chunks, in order.
  void AddFrame(std::vector<MediaChunk> chunks) { frames_.push_back(std::move(chunks)); }
  size_t frameCount() const { return frames_.size(); }
  std::vector<MediaChunk>& frame(size_t index) { return frames_[index]; }
  // The whole movie file.
  std::vector<uint8_t> Build() const;

 private:
  float framesPerSecond_;
  std::string name_, info_;
  std::vector<VideoTrackDesc> videoTracks_;
  std::vector<SoundTrackDesc> soundTracks_;
  std::vector<std::vector<MediaChunk>> frames_;
};

// Media chunk bodies.
MediaChunk IntraChunk(uint32_t track, const std::vector<uint8_t>& payload);
MediaChunk PredictedChunk(uint32_t track, const std::vector<uint8_t>& payload);
MediaChunk FragmentChunk(uint32_t track, uint32_t frame, uint32_t totalSize,
                         const uint8_t* fragment, size_t length);
MediaChunk SoundChunk(uint32_t track, uint32_t decodedBytes, const std::vector<uint8_t>& payload);

}  // namespace movie
