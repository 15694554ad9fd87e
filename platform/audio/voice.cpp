#include "platform/audio/voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {
namespace {

// An attenuation in hundredths of a decibel as a linear gain; the minimum is silence.
float attenuationGain(int32_t hundredthsDb) {
  if (hundredthsDb <= VolumeMin) return 0.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Sample `index` (counted over all channels) of 8-bit unsigned or 16-bit signed PCM, scaled
// to -1 .. 1.
inline float sampleAt(const uint8_t* bytes, uint16_t bits, size_t index) {
  if (bits == 8) return (int(bytes[index]) - 128) * (1.0f / 128.0f);
  int16_t s;
  std::memcpy(&s, bytes + 2 * index, 2);
  return s * (1.0f / 32768.0f);
}

// Sample sources for addFrames, by value so that the mixing loops keep them in registers.
struct Pcm8Samples {
  const uint8_t* bytes;
  float operator()(size_t k) const { return sampleAt(bytes, 8, k); }
};
struct Pcm16Samples {
  const uint8_t* bytes;
  float operator()(size_t k) const { return sampleAt(bytes, 16, k); }
};
struct FloatSamples {
  const float* samples;
  float operator()(size_t k) const { return samples[k]; }
};

// Adds `frames` frames of `Channels` channels, from sample `first` (counted over all
// channels) on, to the stereo sum; the left and right gains start at `from` plus one
// `step` and move by `step` a frame when Gliding, and stay at `from` otherwise.
template <int Channels, bool Gliding, typename Samples>
void addFrames(const Samples sample, size_t first, uint32_t frames, const float from[2],
               const float step[2], float* __restrict sum) {
  const float fromLeft = from[0], fromRight = from[1], stepLeft = step[0], stepRight = step[1];
  for (size_t i = 0; i < frames; ++i) {
    float gainLeft = fromLeft, gainRight = fromRight;
    if constexpr (Gliding) {
      const float along = float(int32_t(i) + 1);  // int32 converts in vector registers
      gainLeft += along * stepLeft;
      gainRight += along * stepRight;
    }
    const float left = sample(first + i * Channels);
    const float right = Channels == 2 ? sample(first + i * Channels + 1) : left;
    sum[2 * i] += left * gainLeft;
    sum[2 * i + 1] += right * gainRight;
  }
}

// Frames as floats, one channel after the other (`stride` apart).
void convertToPlanar(const uint8_t* bytes, const PcmFormat& format, uint32_t firstFrame,
                     uint32_t frames, float* out, uint32_t stride) {
  const uint16_t channels = format.channels;
  for (uint16_t c = 0; c < channels; ++c) {
    float* to = out + size_t(c) * stride;
    for (uint32_t i = 0; i < frames; ++i)
      to[i] = sampleAt(bytes, format.bits, (size_t(firstFrame) + i) * channels + c);
  }
}

}  // namespace

bool isPlayableFormat(const PcmFormat& format) {
  return (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2) && format.rate >= MinBufferRate &&
         format.rate <= MaxBufferRate;
}

Voice::Voice(const PcmFormat& format_, uint32_t bytes_,
             std::shared_ptr<const ResamplingKernel> kernel, uint32_t maxOutputFrames)
    : format(format_),
      bytes(bytes_),
      data_(bytes_, format_.bits == 8 ? 0x80 : 0x00),
      frameCount_(bytes_ / format_.blockAlign()),
      kernel_(std::move(kernel)) {
  if (!kernel_) return;
  output_.resize(size_t(maxOutputFrames) * format.channels);
  inputStride_ = inputSpan(*kernel_, maxOutputFrames);
  input_.resize(size_t(inputStride_) * format.channels);
}

bool Voice::lock(uint32_t offset, uint32_t count, void** region1, uint32_t* size1, void** region2,
                 uint32_t* size2, unsigned flags) {
  if (!region1 || !size1) return false;
  std::lock_guard guard(mutex_);
  if (locked_) return false;
  if (flags & LockFromWriteCursor) offset = uint32_t(position_ >> 32) * format.blockAlign();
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
  if (!kernel_) return mixDirect(sum, frames);
  frames = std::min<uint32_t>(frames, output_.size() / format.channels);
  const uint32_t made = renderResampled(output_.data(), frames);
  const FloatSamples samples{output_.data()};
  if (format.channels == 2)
    addWithGains<2>(samples, 0, made, sum);
  else
    addWithGains<1>(samples, 0, made, sum);
}

// A buffer at the output's rate: straight from its samples into the sum.
void Voice::mixDirect(float* sum, uint32_t frames) {
  const uint8_t* bytes = data_.data();
  uint32_t made = 0;
  while (made < frames && playing.load()) {
    const auto at = uint32_t(position_ >> 32);
    const uint32_t count = std::min(frames - made, frameCount_ - at);
    const size_t first = size_t(at) * format.channels;
    float* to = sum + size_t(made) * 2;
    if (format.bits == 16 && format.channels == 2)
      addWithGains<2>(Pcm16Samples{bytes}, first, count, to);
    else if (format.bits == 16)
      addWithGains<1>(Pcm16Samples{bytes}, first, count, to);
    else if (format.channels == 2)
      addWithGains<2>(Pcm8Samples{bytes}, first, count, to);
    else
      addWithGains<1>(Pcm8Samples{bytes}, first, count, to);
    made += count;
    advance(count);
  }
}

// Adds frames with the current gains: gliding first while a change is under way.
template <int Channels, typename Samples>
void Voice::addWithGains(const Samples samples, size_t first, uint32_t frames, float* sum) {
  const uint32_t gliding = std::min(frames, rampLeft_);
  if (gliding > 0) {
    addFrames<Channels, true>(samples, first, gliding, gain_, step_, sum);
    rampLeft_ -= gliding;
    for (int side = 0; side < 2; ++side)
      gain_[side] = rampLeft_ == 0 ? target_[side] : gain_[side] + float(gliding) * step_[side];
  }
  if (gain_[0] == 0.0f && gain_[1] == 0.0f) return;
  addFrames<Channels, false>(samples, first + size_t(gliding) * Channels, frames - gliding, gain_,
                             step_, sum + size_t(gliding) * 2);
}

uint32_t Voice::renderResampled(float* out, uint32_t frames) {
  const ResamplingKernel& kernel = *kernel_;
  const uint64_t end = uint64_t(frameCount_) << 32;
  if (!looping_)
    frames =
        uint32_t(std::min<uint64_t>(frames, (end - position_ + kernel.step - 1) / kernel.step));
  gatherInput(int64_t(position_ >> 32) + kernel.firstTap, inputSpan(kernel, frames));
  const float* channels[2] = {input_.data(), input_.data() + inputStride_};
  resample(kernel, channels, format.channels, uint32_t(position_), frames, out);
  position_ += frames * kernel.step;
  if (looping_)
    position_ %= end;
  else if (position_ >= end)
    finish();
  return frames;
}

// The resampler's input from source frame `first` on (negative, or past the end): the
// buffer repeats when looping and is silent around it otherwise.
void Voice::gatherInput(int64_t first, uint32_t span) {
  const int64_t count = frameCount_;
  uint32_t done = 0;
  while (done < span) {
    int64_t at = first + done;
    if (looping_) at = ((at % count) + count) % count;
    uint32_t run;
    if (at < 0 || at >= count) {
      run = at < 0 ? uint32_t(std::min<int64_t>(span - done, -at)) : span - done;
      for (uint16_t c = 0; c < format.channels; ++c)
        std::fill_n(input_.data() + size_t(c) * inputStride_ + done, run, 0.0f);
    } else {
      run = uint32_t(std::min<int64_t>(span - done, count - at));
      convertToPlanar(data_.data(), format, uint32_t(at), run, input_.data() + done, inputStride_);
    }
    done += run;
  }
}

void Voice::advance(uint32_t frames) {
  position_ += uint64_t(frames) << 32;
  if (position_ < uint64_t(frameCount_) << 32) return;
  if (looping_)
    position_ = 0;
  else
    finish();
}

// A buffer that is not looping stops at its end, back at its start.
void Voice::finish() {
  playing.store(false);
  position_ = 0;
}

}  // namespace platform::audio
