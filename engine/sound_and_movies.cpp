// The sound and movie operations. Sounds go to the engine's sound system
// with the engine's ticks and the current view; movies are played
// by movie_playback.cpp and animation blocks by anim_blocks.cpp.

#include "engine/engine.h"

void Engine::SetMasterVolume(float volume) {
  sound_.SetMasterVolume(volume);
}

void Engine::Set3DSoundDepth(float depth) {
  sound_.Set3DSoundDepth(depth);
}

void Engine::PlaySound(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                       float pitch) {
  sound_.PlaySound(name, volume, repeat, is3D, yaw, pitch, GetTicks(),
                   sound::ViewDirection{viewYaw_, viewPitch_});
}

void Engine::StopSound(const char* name) {
  sound_.StopSound(name, GetTicks());
}

void Engine::StopAllSounds() {
  sound_.StopAllSounds();
}

void Engine::PlayMusic(const char* name, float volume, int repeat, uint8_t is3D, float yaw,
                       float pitch) {
  sound_.PlayMusic(name, volume, repeat, is3D, yaw, pitch, GetTicks(),
                   sound::ViewDirection{viewYaw_, viewPitch_});
}

void Engine::StopMusic() {
  sound_.StopMusic();
}

void Engine::SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch) {
  sound_.SetMusicVolume(volume, is3D, yaw, pitch, sound::ViewDirection{viewYaw_, viewPitch_});
}

// Positional sounds follow the view, finished sounds replay or end; the step times itself
// on the engine's clock for the overlay.
void Engine::soundStep() {
  const sound::EngineClock clock{[this] { return GetTicks(); }, clock_.scale().ticksPerSecond};
  sound_.UpdateSounds(sound::ViewDirection{viewYaw_, viewPitch_}, clock);
  soundTimeMs_ = sound_.updateMilliseconds();
}
