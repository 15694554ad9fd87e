// PlayMovie: a movie takes over the display until its end, Escape or Space, with its sound
// streamed to the sound system.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "movie/movie_display.h"
#include "movie/movie_player.h"
#include "movie/movie_sound_stream.h"
#include "render/renderer.h"

namespace {
// Sound tracks beyond the first 16 are not offered.
constexpr int MaxSoundTracks = 16;

// Escape or Space, when down, ends the movie after the frame shown; the key is cleared so that
// the game does not take it as well.
bool takeSkipKey(Engine& engine) {
  for (const int key : {platform::vk::Escape, platform::vk::Space}) {
    if (engine.IsKeyDown(key)) {
      engine.ClearKey(key);
      return true;
    }
  }
  return false;
}

}  // namespace

bool Engine::PlayMovie(const char* fileName, int soundTrack, int loopCount) {
  if (renderer_ == nullptr || fileName == nullptr) return false;
  movie::MoviePlayer player([this] { return platform_.tickCount(); },
                            [this](const std::string& message) { Log("%s", message.c_str()); });
  movie::MovieOptions options;
  options.loopCount = loopCount;
  if (player.OpenFile(fileName, &options) != 0 || player.CountTracks(movie::KindVideo) == 0)
    return false;
  const uint32_t* video = player.GetTrackHeader(0, movie::KindVideo);
  const int width = static_cast<int>(video[1 + 9]), height = static_cast<int>(video[1 + 10]);
  player.EnableTrack(0, movie::KindVideo);
  const movie::MovieDisplay display = movie::MovieDisplaySize(width, height, fullScreen_);
  if (!display.supported) {
    Log("Movie '%s': a picture of %d x %d does not fit the largest display (1600 x 1200)", fileName,
        width, height);
    return false;
  }
  if (!renderer_->BeginDirectFrame(display.width, display.height)) return false;
  std::unique_ptr<movie::MovieSoundStream> movieSound;
  if (soundTrack >= 0 &&
      soundTrack < std::min(player.CountTracks(movie::KindSound), MaxSoundTracks))
    movieSound = std::make_unique<movie::MovieSoundStream>(sound_, player, soundTrack);

  int framesShown = 0;
  while (running_) {
    ++framesShown;
    void* pixels;
    int pitch, bits;
    if (renderer_->LockDirectFrame(pixels, pitch, bits)) {
      auto* origin =
          static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(display.y) * pitch + 2 * display.x;
      const bool drawn = player.DrawFrame(0, 0, 0, width, height, pitch, origin,
                                          bits == 15 ? movie::ConvertTo555 : movie::ConvertNone);
      renderer_->UnlockDirectFrame(pixels);
      if (drawn) renderer_->PresentDirectFrame();
    }
    if (movieSound) movieSound->WriteFrame();
    // A key already down as the movie starts (held, or pressed with the messages before it)
    // skips it too. It must be taken before the first pump: the pump counts the press as seen
    // by the frame just shown, so a release that comes with it would let the press go unseen.
    if (framesShown == 1 && takeSkipKey(*this)) break;
    if (!pumpMessages()) {
      // The window was closed: the main loop must see the quit as it would between frames.
      platform_.postQuitMessage(0);
      break;
    }
    if (takeSkipKey(*this)) break;
    // The wait sleeps a millisecond at a time instead of spinning.
    while (!player.IsFrameDue()) platform_.wait(1);
    if (!player.Advance()) break;
  }

  movieSound.reset();
  renderer_->EndDirectFrame();
  movie::MovieStatistics statistics;
  player.GetStatistics(statistics);
  Log(" Movie '%s' ended after %d frames (%d not drawn)", fileName, framesShown,
      statistics.framesNotDrawn);
  player.Close();
  return true;
}
