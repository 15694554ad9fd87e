#include "movie/movie_tracks.h"

#include <algorithm>

namespace movie {

namespace {
// The first allocation of a sound track's frame buffer is capped: a damaged header could
// claim any rate.
constexpr uint32_t MaxInitialSoundCapacity = 1u << 22;
}  // namespace

void VideoTrack::SetUp() {
  const size_t pixels = static_cast<size_t>(codedWidth()) * codedHeight();
  pictures.assign(2 * pixels, 0);
  current = pictures.data();
  back = pictures.data() + pixels;
  offsets = BlockOffsets(static_cast<int>(codedWidth()));
}

void SoundTrack::SetUp(float framesPerSecond) {
  format = SoundFormat{codec(), channels(), bits()};
  const uint64_t perSecond = static_cast<uint64_t>(bits() / 8) * channels() * rate();
  bytesPerSecond = static_cast<uint32_t>(std::min<uint64_t>(perSecond, UINT32_MAX));
  buffer.reserve(std::min(bytesPerSecond, MaxInitialSoundCapacity));
  samplesPerFrame = framesPerSecond > 0 ? static_cast<float>(rate()) / framesPerSecond : 0;
}

}  // namespace movie
