#pragma once
// One sound buffer as the mixer sees it: the PCM bytes, the play position, the gains, and
// the resampler that brings its rate to the output's. The engine's calls and the mixer's
// pass over it take the voice's own lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/resampler.h"
#include "platform/platform.h"

namespace platform::audio {

// The rates a buffer may have.
constexpr uint32_t MinBufferRate = 200, MaxBufferRate = 200000;
// Largest buffer accepted, so that damaged sizes cannot exhaust memory.
constexpr uint32_t MaxBufferBytes = 256u << 20;
// Volume and pan changes of a playing buffer glide over this many output frames (about
// 6 ms at 44100 Hz) so that the per-frame updates of positional sounds do not click.
constexpr uint32_t GainRampFrames = 256;

bool isPlayableFormat(const PcmFormat& format);

struct Voice {
  // `kernel` converts the buffer's rate to the output's; null when they are equal.
  Voice(const PcmFormat& format, uint32_t bytes, std::shared_ptr<const ResamplingKernel> kernel,
        uint32_t maxOutputFrames);
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  // Engine side.
  bool lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
            uint32_t* size2, unsigned flags);
  void unlock(void* region1, uint32_t size1, void* region2, uint32_t size2);
  void play(bool looping);
  void stop();
  void setVolume(int32_t hundredthsDb);
  void setPan(int32_t hundredthsDb);

  // Mixer side: adds up to `frames` stereo output frames of this voice to `sum`.
  void mixInto(float* sum, uint32_t frames);

  const PcmFormat format;
  const uint32_t bytes;
  std::atomic<bool> playing{false};
  bool inMixList = false;  // guarded by the mixer's list lock

 private:
  void mixDirect(float* sum, uint32_t frames);
  template <int Channels, typename Samples>
  void addWithGains(const Samples samples, size_t first, uint32_t frames, float* sum);
  uint32_t renderResampled(float* out, uint32_t frames);
  void gatherInput(int64_t first, uint32_t span);
  void advance(uint32_t frames);
  void finish();
  void updateTargetGains();

  std::mutex mutex_;
  std::vector<uint8_t> data_;
  const uint32_t frameCount_;
  uint64_t position_ = 0;  // play position in source frames, 32.32 fixed point
  bool looping_ = false;
  int32_t volume_ = VolumeMax, pan_ = PanCenter;
  float gain_[2] = {1, 1}, target_[2] = {1, 1}, step_[2] = {0, 0};
  uint32_t rampLeft_ = 0;

  std::shared_ptr<const ResamplingKernel> kernel_;  // null when the rates are equal
  // Sized at construction, so that mixing never allocates: the resampler's input, one
  // channel after the other, and one pass of converted output.
  std::vector<float> input_, output_;
  uint32_t inputStride_ = 0;

  bool locked_ = false;
  std::vector<uint8_t> lockCopy_;  // what lock() hands out until unlock()
  uint32_t lockOffset_ = 0, lockSize1_ = 0, lockSize2_ = 0;
};

}  // namespace platform::audio
