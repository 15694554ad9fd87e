// Feeds any bytes to the WAV loader as a sound file (every coding and depth, the conversion
// to 16 bits and the messages about refused sounds), then plays a little of what loaded.
#include <cstddef>
#include <cstdint>

#include "data/stream.h"
#include "platform/audio/audio.h"
#include "sound/sound_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > (1u << 20)) return 0;
  auto clock = std::make_shared<platform::VirtualClock>();
  sound::SoundSystem system(
      [&](const std::string&) { return createMemoryStream(bytes, uint32_t(size)); });
  size_t logged = 0;
  system.setLog([&](const std::string& message) { logged += message.size(); });
  if (!system.useSoundDevice(platform::createHeadlessSoundDevice({44100, 16, 2}, clock))) return 0;
  auto buffer = system.loadWaveSound("fuzz.wav");
  if (buffer) {
    buffer->play(true);
    clock->microseconds += 20000;
    buffer->isPlaying();
  }
  return 0;
}
