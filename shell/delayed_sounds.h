#pragma once
// The pending-sound queue of DELAY_SOUND and DELAY_3DSOUND: sounds waiting for their
// delay, newest first, played by the shell's frame callback.

#include <cstdint>
#include <list>
#include <string>

class EngineInterface;

struct DelayedSound {
  uint32_t start = 0;  // system milliseconds when it was queued
  uint32_t delay = 0;  // milliseconds
  std::string name;    // at most 259 characters
  bool is3D = false;
  float volume = 0;
  int repeat = 0;
  float yaw = 0, pitch = 0;  // radians
};

class DelayedSoundQueue {
 public:
  // Queues the sound at the head (the name cut to 259 characters).
  void add(DelayedSound sound);
  // Removes every sound of exactly this name (letter case counts).
  void removeNamed(const std::string& name);
  void clear() { sounds_.clear(); }
  // Plays, newest first, every sound whose delay has passed at `now` (more than `delay`
  // milliseconds since its start) and removes it.
  void playDue(EngineInterface& engine, uint32_t now);
  size_t size() const { return sounds_.size(); }
  const std::list<DelayedSound>& sounds() const { return sounds_; }

 private:
  std::list<DelayedSound> sounds_;
};
