#pragma once
// One sound buffer as the mixer sees it: the PCM bytes, the play position, the gains, and
// the resampler that brings its rate to the output's. The engine's calls and the mixer's
// pass over it take the voice's own lock.

#include <samplerate.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/platform.h"

namespace platform::audio {

// The rates a buffer may have (the resampler's ratio must stay within 1/256 .. 256).
constexpr uint32_t MinBufferRate = 200, MaxBufferRate = 200000;
// Largest buffer accepted, so that damaged sizes cannot exhaust memory.
constexpr uint32_t MaxBufferBytes = 256u << 20;
// Volume and pan changes of a playing buffer glide over this many output frames (about
// 6 ms at 44100 Hz) so that the per-frame updates of positional sounds do not click.
constexpr uint32_t GainRampFrames = 256;

bool isPlayableFormat(const PcmFormat& format);

struct Voice {
  // Check valid() after construction (the resampler may fail to start).
  Voice(const PcmFormat& format, uint32_t bytes, uint32_t outputRate, uint32_t maxOutputFrames);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  bool valid() const { return resamplerOk_; }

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
  uint32_t renderDirect(float* out, uint32_t frames);
  uint32_t renderResampled(float* out, uint32_t frames);
  uint32_t fillInput(uint32_t wanted, bool& reachesEnd);
  void advance(uint32_t frames);
  void finish();
  void addToSum(const float* samples, uint32_t frames, float* sum);
  void updateTargetGains();

  std::mutex mutex_;
  std::vector<uint8_t> data_;
  const uint32_t frameCount_;
  uint32_t position_ = 0;  // next source frame
  bool looping_ = false;
  bool draining_ = false;  // the resampler has had the last input and gives its tail
  int32_t volume_ = VolumeMax, pan_ = PanCenter;
  float gain_[2] = {1, 1}, target_[2] = {1, 1}, step_[2] = {0, 0};
  uint32_t rampLeft_ = 0;

  SRC_STATE* resampler_ = nullptr;  // null when the rates are equal
  bool resamplerOk_ = true;
  double ratio_ = 1.0;                 // output rate / buffer rate
  std::vector<float> input_, output_;  // reserved at construction: mixing never allocates

  bool locked_ = false;
  std::vector<uint8_t> lockCopy_;  // what lock() hands out until unlock()
  uint32_t lockOffset_ = 0, lockSize1_ = 0, lockSize2_ = 0;
};

}  // namespace platform::audio
