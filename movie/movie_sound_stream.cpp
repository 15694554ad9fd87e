/*
 * Sizes a sound buffer from a track's header and copies the movie's current frame of sound into it
 * on each call. If the track or its format is unusable, buffer_ stays null and WriteFrame does
 * nothing. WriteFrame belongs after each frame advance, since the movie hands out only the current
 * frame's sound.
 */
#include "movie/movie_sound_stream.h"

namespace movie {

MovieSoundStream::MovieSoundStream(sound::SoundSystem& sound, MovieInterface& movie, int track)
    : sound_(sound), movie_(movie), track_(track) {
  const uint32_t* header = movie.GetTrackHeader(track, KindSound);
  if (header == nullptr) return;
  // The added 1 skips the kind word in front of the track's own header words.
  const uint32_t channels = header[1 + 7], rate = header[1 + 8], bits = header[1 + 9];
  const uint64_t bytesPerSecond = uint64_t{channels} * (bits / 8) * rate;
  if (bytesPerSecond == 0 || bytesPerSecond > UINT32_MAX) return;
  buffer_ = sound.createSoundBuffer(static_cast<uint32_t>(bytesPerSecond), rate,
                                    static_cast<uint16_t>(bits), static_cast<uint16_t>(channels));
  if (buffer_ == nullptr) return;
  size_ = static_cast<uint32_t>(bytesPerSecond);
  movie.EnableTrack(track, KindSound);
}

MovieSoundStream::~MovieSoundStream() {
  if (buffer_ != nullptr) sound_.releaseSoundBuffer(buffer_);
}

bool MovieSoundStream::playing() const {
  return buffer_ != nullptr && sound_.isSoundBufferPlaying(buffer_.get());
}

void MovieSoundStream::WriteFrame() {
  if (buffer_ == nullptr || !movie_.IsTrackEnabled(track_, KindSound)) return;
  const auto bytes = static_cast<uint32_t>(movie_.GetSoundSize(track_));
  void *first, *second;
  uint32_t firstLength, secondLength;
  if (!sound_.lockSoundBuffer(buffer_.get(), writeOffset_, bytes, &first, &firstLength, &second,
                              &secondLength, 0))
    return;
  movie_.CopySound(track_, first, firstLength, second, secondLength);
  // Wraps at the buffer's end: with 88200 bytes, 5880 written at 85000 leave the offset at 2680.
  writeOffset_ = (writeOffset_ + bytes) % size_;
  sound_.unlockSoundBuffer(buffer_.get(), first, firstLength, second, secondLength);
  if (writes_ == WritesBeforePlaying - 1) sound_.playSoundBuffer(buffer_.get(), true);
  ++writes_;
}

}  // namespace movie
