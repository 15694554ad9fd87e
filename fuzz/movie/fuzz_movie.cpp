// Feeds any bytes to the movie object as a movie in memory, enables every track and plays
// it to the end (at most a few hundred frames), drawing each frame and copying its sound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/movie_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  movie::MoviePlayer player([] { return 0u; }, [](const std::string&) {});
  if (player.OpenMemory(bytes, static_cast<uint32_t>(size), nullptr) != 0) return 0;
  for (int i = 0; i < player.CountTracks(movie::KindAny); ++i)
    player.EnableTrack(i, movie::KindAny);
  std::vector<uint32_t> frame;
  std::vector<uint8_t> sound(4096);
  for (int n = 0; n < 300; ++n) {
    if (const uint32_t* header = player.GetTrackHeader(0, movie::KindVideo)) {
      const int width = static_cast<int>(header[1 + 9]), height = static_cast<int>(header[1 + 10]);
      frame.resize(static_cast<size_t>(width) * height);
      player.DrawFrame(0, 0, 0, width, height, width * 4, frame.data(), movie::ConvertTo32);
    }
    player.CopySound(0, sound.data(), 2048, sound.data() + 2048, 2048);
    if (!player.Advance()) break;
  }
  return 0;
}
