#pragma once
// The tracks of a movie and their decoder states: a video track holds its two pictures,
// the block offset table and the pending frame fragments; a sound track its frame's sound.

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "movie/block_offsets.h"
#include "movie/movie_types.h"
#include "movie/sound_decoder.h"

namespace movie {

class MovieTrack {
 public:
  virtual ~MovieTrack() = default;
  // The kind word, followed in memory by the header words (track id at word 1).
  virtual const uint32_t* GetKindAndHeader() const = 0;

  uint32_t kind() const { return GetKindAndHeader()[0]; }
  uint32_t id() const { return GetKindAndHeader()[1]; }

  std::optional<std::string> name, info;
  bool enabled = false;
};

// A "cfrm" payload being assembled: fragments are appended until its frame comes.
struct FrameFragment {
  uint32_t frameNumber = 0;
  uint32_t totalSize = 0;
  uint32_t filled = 0;
  std::vector<uint8_t> buffer;
};

constexpr uint32_t VideoHeaderBytes = 68, SoundHeaderBytes = 40;

class VideoTrack final : public MovieTrack {
 public:
  const uint32_t* GetKindAndHeader() const override { return kindAndHeader.data(); }
  uint32_t codedWidth() const { return kindAndHeader[1 + 28 / 4]; }
  uint32_t codedHeight() const { return kindAndHeader[1 + 32 / 4]; }
  uint32_t pictureWidth() const { return kindAndHeader[1 + 36 / 4]; }
  uint32_t pictureHeight() const { return kindAndHeader[1 + 40 / 4]; }

  // Makes the pictures (black) and the offset table for the header's coded size.
  void SetUp();
  // The picture shown becomes the one decoded into and the other way round.
  void Exchange() { std::swap(current, back); }

  std::array<uint32_t, 1 + VideoHeaderBytes / 4> kindAndHeader{KindVideo};
  std::vector<uint16_t> pictures;  // both pictures in one allocation
  uint16_t* current = nullptr;     // shown by DrawFrame
  uint16_t* back = nullptr;        // decoded into
  std::array<int32_t, BlockOffsetCount> offsets{};
  std::list<FrameFragment> fragments;  // newest first
  std::vector<uint8_t> symbols;        // an intra frame's symbols, reused
};

class SoundTrack final : public MovieTrack {
 public:
  const uint32_t* GetKindAndHeader() const override { return kindAndHeader.data(); }
  uint32_t codec() const { return kindAndHeader[1 + 4 / 4]; }
  uint32_t channels() const { return kindAndHeader[1 + 28 / 4]; }
  uint32_t rate() const { return kindAndHeader[1 + 32 / 4]; }
  uint32_t bits() const { return kindAndHeader[1 + 36 / 4]; }

  // Builds the decoder state from the header and the movie's frame rate.
  void SetUp(float framesPerSecond);

  std::array<uint32_t, 1 + SoundHeaderBytes / 4> kindAndHeader{KindSound};
  uint32_t bytesPerSecond = 0;
  std::vector<uint8_t> buffer;  // the current frame's sound, `decoded` bytes of it
  uint32_t decoded = 0;
  int32_t frameOfBuffer = -1;
  SoundFormat format;
  float samplesPerFrame = 0;
  uint32_t chunksDecoded = 0;
  uint64_t sampleFramesDecoded = 0;
};

}  // namespace movie
