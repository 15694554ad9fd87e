#pragma once
// A movie's sound streamed to the sound system: a looping buffer of one second, written a
// frame at a time after what was written before, playing from the third write on.

#include <cstdint>
#include <memory>

#include "movie/movie_interface.h"
#include "sound/sound_system.h"

namespace movie {

class MovieSoundStream {
 public:
  // Makes the buffer for the movie's sound track and enables the track; without a sound
  // device or for a format the sound system refuses, the movie plays silent.
  MovieSoundStream(sound::SoundSystem& sound, MovieInterface& movie, int track);
  ~MovieSoundStream();
  MovieSoundStream(const MovieSoundStream&) = delete;
  MovieSoundStream& operator=(const MovieSoundStream&) = delete;

  // Writes the current frame's sound; the third successful write starts the buffer.
  void WriteFrame();
  bool playing() const;
  int writes() const { return writes_; }

 private:
  static constexpr int WritesBeforePlaying = 3;
  sound::SoundSystem& sound_;
  MovieInterface& movie_;
  int track_;
  std::unique_ptr<platform::SoundBuffer> buffer_;
  uint32_t size_ = 0, writeOffset_ = 0;
  int writes_ = 0;
};

}  // namespace movie
