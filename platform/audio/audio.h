#pragma once
// The sound mixer behind both platform implementations: every playing SoundBuffer is
// converted (8-bit unsigned or 16-bit signed, mono or stereo, any rate) to the output's
// rate, attenuated by its volume and pan, summed and clipped to 16-bit stereo.
//
// The SDL device runs the mixer in SDL's audio callback (512-frame periods at 44100 Hz,
// about 12 ms, so a sound starts within one or two periods); the headless device runs the
// same mixer on the virtual clock into memory. Other rates go through a windowed-sinc
// resampler (resampler.h); volume and pan changes of a playing buffer glide over 256
// frames so that the per-frame updates of positional sounds do not click.
// Buffers may be used from the engine's thread while the mixer runs on another: each
// buffer has its own short lock, and buffer memory handed out by lock() is a private copy
// until unlock().

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless/virtual_clock.h"
#include "platform/platform.h"

namespace platform {

// Opens SDL's audio output (initialising SDL's audio subsystem itself) and mixes into it
// at `output` (16-bit stereo, normally at 44100 Hz). Null when no device can
// be opened or the format is not 16-bit stereo. While *muted is true the output is silence
// (sounds go on playing unheard). `muted` may be null: never muted. `playerVolume`
// (0..100) scales the whole output, on top of the buffers' own volumes.
std::unique_ptr<SoundDevice> createSdlSoundDevice(const PcmFormat& output,
                                                  std::shared_ptr<const std::atomic<bool>> muted,
                                                  int playerVolume = 100);

// The headless device: the mixer run on the virtual clock. Whenever the device or one of
// its buffers is used, or the output is read, it first mixes up to the clock's current
// time, so isPlaying and the output follow virtual time exactly.
class HeadlessSoundDevice : public SoundDevice {
 public:
  // What would have been heard since the device was created (or since the last
  // discardOutput): interleaved 16-bit samples at outputFormat(), up to the clock's time.
  // The reference stays valid until the device or one of its buffers is used again.
  virtual const std::vector<int16_t>& output() = 0;
  // Frames mixed since creation, including discarded ones.
  virtual uint64_t framesMixed() = 0;
  // Forgets the output kept so far (long headless runs); mixing goes on.
  virtual void discardOutput() = 0;
};

// Null when the format is not 16-bit stereo or the clock is null.
std::unique_ptr<HeadlessSoundDevice> createHeadlessSoundDevice(
    const PcmFormat& output, std::shared_ptr<const VirtualClock> clock);

}  // namespace platform
