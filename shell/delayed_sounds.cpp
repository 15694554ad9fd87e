/*
 * Keeps waiting sounds in a list, newest in front, and hands those whose delay has passed to the
 * engine.
 */
#include "shell/delayed_sounds.h"

#include "engine/engine_interface.h"

namespace {

constexpr size_t MaxSoundName = 259;

}  // namespace

void DelayedSoundQueue::add(DelayedSound sound) {
  if (sound.name.size() > MaxSoundName) sound.name.resize(MaxSoundName);
  sounds_.push_front(std::move(sound));
}

void DelayedSoundQueue::removeNamed(const std::string& name) {
  sounds_.remove_if([&](const DelayedSound& sound) { return sound.name == name; });
}

void DelayedSoundQueue::playDue(EngineInterface& engine, uint32_t now) {
  for (auto sound = sounds_.begin(); sound != sounds_.end();) {
    // Unsigned subtraction survives the tick count's wrap: start 4294967290 and now 10 give 16.
    if (now - sound->start > sound->delay) {
      // Copied because erase destroys the entry, whose name PlaySound still needs.
      const DelayedSound due = *sound;
      sound = sounds_.erase(sound);
      engine.PlaySound(due.name.c_str(), due.volume, due.repeat, due.is3D ? 1 : 0, due.yaw,
                       due.pitch);
    } else {
      ++sound;
    }
  }
}
