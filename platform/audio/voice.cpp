#include "platform/audio/voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {
namespace {

// libsamplerate's fastest band-limited sinc converter: 97 dB signal to noise over 80 % of
// the band, free of the aliasing images that linear interpolation leaves when 11 and
// 22 kHz sounds are raised to 44.1 kHz.
constexpr int ResamplerQuality = SRC_SINC_FASTEST;
// Source frames handed to the resampler in one call, at most.
constexpr uint32_t InputChunkFrames = 2048;

// An attenuation in hundredths of a decibel as a linear gain; the minimum is silence.
float attenuationGain(int32_t hundredthsDb) {
  if (hundredthsDb <= VolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void convertToFloat(const uint8_t* bytes, const PcmFormat& format, uint32_t firstFrame,
                    uint32_t frames, float* out) {
  const uint32_t samples = frames * format.channels;
  const uint8_t* in = bytes + size_t(firstFrame) * format.blockAlign();
  if (format.bits == 8) {
    for (uint32_t i = 0; i < samples; ++i) out[i] = (int(in[i]) - 128) * (1.0f / 128.0f);
  } else {
    for (uint32_t i = 0; i < samples; ++i) {
      int16_t s;
      std::memcpy(&s, in + 2 * i, 2);
      out[i] = s * (1.0f / 32768.0f);
    }
  }
}

}  // namespace

bool isPlayableFormat(const PcmFormat& format) {
  return (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2) && format.rate >= MinBufferRate &&
         format.rate <= MaxBufferRate;
}

Voice::Voice(const PcmFormat& format_, uint32_t bytes_, uint32_t outputRate,
             uint32_t maxOutputFrames)
    : format(format_),
      bytes(bytes_),
      data_(bytes_, format_.bits == 8 ? 0x80 : 0x00),
      frameCount_(bytes_ / format_.blockAlign()) {
  output_.resize(size_t(maxOutputFrames) * format.channels);
  if (format.rate == outputRate) return;
  int error = 0;
  resampler_ = src_new(ResamplerQuality, format.channels, &error);
  resamplerOk_ = resampler_ != nullptr;
  ratio_ = double(outputRate) / format.rate;
  input_.resize(size_t(InputChunkFrames) * format.channels);
}

Voice::~Voice() {
  if (resampler_) src_delete(resampler_);
}

bool Voice::lock(uint32_t offset, uint32_t count, void** region1, uint32_t* size1, void** region2,
                 uint32_t* size2, unsigned flags) {
  if (!region1 || !size1) return false;
  std::lock_guard guard(mutex_);
  if (locked_) return false;
  if (flags & LockFromWriteCursor) offset = position_ * format.blockAlign();
  if (flags & LockEntireBuffer) count = bytes;
  if (offset >= bytes || count == 0 || count > bytes) return false;
  const uint32_t first = std::min(count, bytes - offset);
  const uint32_t second = count - first;
  if (second > 0 && (!region2 || !size2)) return false;
  lockCopy_.resize(count);
  std::memcpy(lockCopy_.data(), data_.data() + offset, first);
  std::memcpy(lockCopy_.data() + first, data_.data(), second);
  locked_ = true;
  lockOffset_ = offset;
  lockSize1_ = first;
  lockSize2_ = second;
  *region1 = lockCopy_.data();
  *size1 = first;
  if (region2) *region2 = second ? lockCopy_.data() + first : nullptr;
  if (size2) *size2 = second;
  return true;
}

void Voice::unlock(void* region1, uint32_t size1, void* region2, uint32_t size2) {
  std::lock_guard guard(mutex_);
  if (!locked_ || region1 != lockCopy_.data()) return;
  // Only what was written within the locked regions is taken.
  std::memcpy(data_.data() + lockOffset_, lockCopy_.data(), std::min(size1, lockSize1_));
  if (region2 == lockCopy_.data() + lockSize1_)
    std::memcpy(data_.data(), lockCopy_.data() + lockSize1_, std::min(size2, lockSize2_));
  locked_ = false;
  lockCopy_.clear();
  lockCopy_.shrink_to_fit();
}

void Voice::play(bool looping) {
  std::lock_guard guard(mutex_);
  if (frameCount_ == 0) return;
  looping_ = looping;
  if (playing.load()) return;
  gain_[0] = target_[0];
  gain_[1] = target_[1];
  rampLeft_ = 0;
  playing.store(true);
}

void Voice::stop() {
  std::lock_guard guard(mutex_);
  playing.store(false);
}

void Voice::setVolume(int32_t hundredthsDb) {
  std::lock_guard guard(mutex_);
  volume_ = std::clamp(hundredthsDb, VolumeMin, VolumeMax);
  updateTargetGains();
}

void Voice::setPan(int32_t hundredthsDb) {
  std::lock_guard guard(mutex_);
  pan_ = std::clamp(hundredthsDb, PanLeft, PanRight);
  updateTargetGains();
}

// The pan attenuates the side away from it by |pan|; the near side keeps the volume.
void Voice::updateTargetGains() {
  const float volume = attenuationGain(volume_);
  target_[0] = volume * (pan_ > 0 ? attenuationGain(-pan_) : 1.0f);
  target_[1] = volume * (pan_ < 0 ? attenuationGain(pan_) : 1.0f);
  if (!playing.load()) {
    gain_[0] = target_[0];
    gain_[1] = target_[1];
    rampLeft_ = 0;
    return;
  }
  rampLeft_ = GainRampFrames;
  for (int side = 0; side < 2; ++side) step_[side] = (target_[side] - gain_[side]) / GainRampFrames;
}

void Voice::mixInto(float* sum, uint32_t frames) {
  std::lock_guard guard(mutex_);
  if (!playing.load()) return;
  frames = std::min<uint32_t>(frames, output_.size() / format.channels);
  const uint32_t made =
      resampler_ ? renderResampled(output_.data(), frames) : renderDirect(output_.data(), frames);
  addToSum(output_.data(), made, sum);
}

uint32_t Voice::renderDirect(float* out, uint32_t frames) {
  uint32_t made = 0;
  while (made < frames && playing.load()) {
    const uint32_t count = std::min(frames - made, frameCount_ - position_);
    convertToFloat(data_.data(), format, position_, count, out + size_t(made) * format.channels);
    made += count;
    advance(count);
  }
  return made;
}

uint32_t Voice::renderResampled(float* out, uint32_t frames) {
  uint32_t made = 0;
  while (made < frames) {
    bool reachesEnd = draining_;
    uint32_t given = 0;
    if (!draining_) {
      const uint32_t wanted = uint32_t(std::ceil((frames - made) / ratio_)) + 2;
      given = fillInput(wanted, reachesEnd);
    }
    SRC_DATA request{};
    request.data_in = input_.data();
    request.input_frames = given;
    request.data_out = out + size_t(made) * format.channels;
    request.output_frames = frames - made;
    request.end_of_input = reachesEnd ? 1 : 0;
    request.src_ratio = ratio_;
    if (src_process(resampler_, &request) != 0) {
      finish();
      break;
    }
    const auto used = uint32_t(request.input_frames_used);
    const auto gen = uint32_t(request.output_frames_gen);
    if (reachesEnd && used == given) draining_ = true;
    position_ += used;
    if (looping_ && position_ >= frameCount_) position_ -= frameCount_;
    made += gen;
    if (draining_ && gen == 0) {
      finish();
      break;
    }
    if (used == 0 && gen == 0 && !draining_) break;  // nothing moves: try again next pass
  }
  return made;
}

// Copies up to `wanted` source frames from the play position into the resampler's input,
// wrapping round when looping; `reachesEnd` tells that they end the sound.
uint32_t Voice::fillInput(uint32_t wanted, bool& reachesEnd) {
  wanted = std::min<uint32_t>(wanted, InputChunkFrames);
  uint32_t given = 0, at = position_;
  while (given < wanted) {
    if (at >= frameCount_) {
      if (!looping_) break;
      at = 0;
    }
    const uint32_t count = std::min(wanted - given, frameCount_ - at);
    convertToFloat(data_.data(), format, at, count,
                   input_.data() + size_t(given) * format.channels);
    given += count;
    at += count;
  }
  reachesEnd = !looping_ && at >= frameCount_;
  return given;
}

void Voice::advance(uint32_t frames) {
  position_ += frames;
  if (position_ < frameCount_) return;
  if (looping_)
    position_ = 0;
  else
    finish();
}

// A buffer that is not looping stops at its end, back at its start.
void Voice::finish() {
  playing.store(false);
  position_ = 0;
  draining_ = false;
  if (resampler_) src_reset(resampler_);
}

void Voice::addToSum(const float* samples, uint32_t frames, float* sum) {
  const bool mono = format.channels == 1;
  uint32_t i = 0;
  for (; i < frames && rampLeft_ > 0; ++i, --rampLeft_) {
    gain_[0] += step_[0];
    gain_[1] += step_[1];
    if (rampLeft_ == 1) {
      gain_[0] = target_[0];
      gain_[1] = target_[1];
    }
    const float left = mono ? samples[i] : samples[2 * i];
    const float right = mono ? samples[i] : samples[2 * i + 1];
    sum[2 * i] += left * gain_[0];
    sum[2 * i + 1] += right * gain_[1];
  }
  const float gl = gain_[0], gr = gain_[1];
  if (gl == 0.0f && gr == 0.0f) return;
  if (mono) {
    for (; i < frames; ++i) {
      sum[2 * i] += samples[i] * gl;
      sum[2 * i + 1] += samples[i] * gr;
    }
  } else {
    for (; i < frames; ++i) {
      sum[2 * i] += samples[2 * i] * gl;
      sum[2 * i + 1] += samples[2 * i + 1] * gr;
    }
  }
}

}  // namespace platform::audio
