#pragma once
// The mixer shared by the SDL and headless sound devices.
//
// Threads: buffers are used from the engine's thread; mix() runs on the audio thread (SDL)
// or on the engine's thread (headless). The list of playing voices has one lock, taken
// only to copy or edit the list; each voice has its own lock, taken while that one voice
// is resampled and while the engine changes it. mix() never allocates and never frees a
// voice: a released voice is kept in a retired list until the mixer has let go of it.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/resampler.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform.h"

namespace platform::audio {

struct Voice;

// Largest number of output frames mixed in one pass; longer requests are split.
constexpr uint32_t MixChunkFrames = 1024;
// Voices heard at once, at most (the engine plays 128 channels and a movie's stream).
constexpr size_t MaxMixedVoices = 1024;

class Mixer : public std::enable_shared_from_this<Mixer> {
 public:
  // Output: 16-bit stereo at outputRate. A clock makes the mixer headless: every use first
  // mixes up to the clock's time into the kept output.
  static std::shared_ptr<Mixer> create(uint32_t outputRate,
                                       std::shared_ptr<const VirtualClock> clock = nullptr);
  ~Mixer();

  PcmFormat outputFormat() const { return {outputRate_, 16, 2}; }
  // A new stopped buffer filled with silence; null for a format or size it cannot play.
  std::unique_ptr<SoundBuffer> createBuffer(uint32_t bytes, const PcmFormat& format);

  // Mixes `frames` frames of interleaved stereo into `out`, advancing every playing
  // voice; `silent` writes silence but plays on (muting).
  void mix(int16_t* out, uint32_t frames, bool silent);

  // The player's volume, 0..100 (100 the default): a gain on the sum of every voice, on
  // top of each buffer's own volume. Any thread.
  void setPlayerVolume(int percent);

  // Headless: mixes up to the clock's time. Nothing when the mixer has no clock.
  void catchUp();
  const std::vector<int16_t>& keptOutput() { return kept_; }
  uint64_t framesMixed() const { return framesMixed_; }
  void discardKeptOutput() { kept_.clear(); }

  // Called by the buffers.
  void startVoice(const std::shared_ptr<Voice>& voice);
  void retireVoice(std::shared_ptr<Voice> voice);

 private:
  Mixer(uint32_t outputRate, std::shared_ptr<const VirtualClock> clock);
  std::shared_ptr<const ResamplingKernel> kernelFor(uint32_t rate);
  void releaseSnapshot();
  void freeRetiredVoices();

  const uint32_t outputRate_;
  const std::shared_ptr<const VirtualClock> clock_;

  std::mutex listMutex_;
  std::vector<std::shared_ptr<Voice>> playing_;   // voices mix() visits
  std::vector<std::shared_ptr<Voice>> retired_;   // released, freed on the engine's thread
  std::vector<std::shared_ptr<Voice>> snapshot_;  // mix()'s copy of playing_, reserved

  std::map<uint32_t, std::shared_ptr<const ResamplingKernel>> kernels_;  // engine's thread only
  std::vector<float> sum_;  // MixChunkFrames stereo frames
  std::vector<int16_t> kept_;
  uint64_t framesMixed_ = 0;
  std::atomic<float> playerGain_ = 1.0f;
};

}  // namespace platform::audio
