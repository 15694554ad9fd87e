// The sound, movie and animation-block operations. The device is opened by Initialise;
// the channels and the players come with the sound system and the movie player.

#include <algorithm>

#include "engine/engine.h"

void Engine::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
}

void Engine::PlaySound(const char* /*name*/, float /*volume*/, int /*repeat*/, uint8_t /*is3D*/,
                       float /*yaw*/, float /*pitch*/) {}

void Engine::StopSound(const char* /*name*/) {}

void Engine::PlayMusic(const char* /*name*/, float /*volume*/, int /*repeat*/, uint8_t /*is3D*/,
                       float /*yaw*/, float /*pitch*/) {}

void Engine::SetMusicVolume(float /*volume*/, uint8_t /*is3D*/, float /*yaw*/, float /*pitch*/) {}

bool Engine::PlayMovie(const char* /*fileName*/, int /*soundTrack*/, int /*loopCount*/) {
  return false;
}

void Engine::PlayAnimBlock(const char* /*name*/, const char* /*secondName*/, float /*value*/,
                           float /*rate*/) {}

void Engine::StopAnimBlock(const char* /*name*/, int /*flag*/) {}

void Engine::soundStep() {
  // The per-frame channel update comes with the sound system.
  soundTimeMs_ = 0;
}
