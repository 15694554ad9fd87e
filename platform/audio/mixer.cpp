#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/voice.h"

namespace platform::audio {
namespace {

constexpr size_t KeptKernels = 16;

// A buffer handed to the engine: its voice, and the mixer that plays it (kept alive by the
// buffer, so buffers may outlive their device; they are then no longer heard).
class MixerBuffer final : public SoundBuffer {
 public:
  MixerBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice)
      : mixer_(std::move(mixer)), voice_(std::move(voice)) {}
  ~MixerBuffer() override {
    mixer_->catchUp();
    voice_->stop();
    mixer_->retireVoice(std::move(voice_));
  }

  uint32_t size() const override { return voice_->bytes; }
  PcmFormat format() const override { return voice_->format; }
  bool lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
            uint32_t* size2, unsigned flags) override {
    mixer_->catchUp();
    return voice_->lock(offset, bytes, region1, size1, region2, size2, flags);
  }
  void unlock(void* region1, uint32_t size1, void* region2, uint32_t size2) override {
    mixer_->catchUp();
    voice_->unlock(region1, size1, region2, size2);
  }
  void play(bool looping) override {
    mixer_->catchUp();
    voice_->play(looping);
    mixer_->startVoice(voice_);
  }
  void stop() override {
    mixer_->catchUp();
    voice_->stop();
  }
  bool isPlaying() const override {
    mixer_->catchUp();
    return voice_->playing.load();
  }
  void setVolume(int32_t hundredthsDb) override {
    mixer_->catchUp();
    voice_->setVolume(hundredthsDb);
  }
  void setPan(int32_t hundredthsDb) override {
    mixer_->catchUp();
    voice_->setPan(hundredthsDb);
  }

 private:
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<Voice> voice_;
};

// Clips to 16 bits and rounds to the nearest value (halves upward), in a form the compiler
// vectorises.
int16_t clipToSample(float value) {
  const float scaled = std::clamp(value * 32768.0f, -32768.0f, 32767.0f);
  return int16_t(int32_t(scaled + 32768.5f) - 32768);
}

}  // namespace

std::shared_ptr<Mixer> Mixer::create(uint32_t outputRate,
                                     std::shared_ptr<const VirtualClock> clock) {
  if (outputRate < MinBufferRate || outputRate > MaxBufferRate) return nullptr;
  return std::shared_ptr<Mixer>(new Mixer(outputRate, std::move(clock)));
}

Mixer::Mixer(uint32_t outputRate, std::shared_ptr<const VirtualClock> clock)
    : outputRate_(outputRate), clock_(std::move(clock)), sum_(size_t(MixChunkFrames) * 2) {
  snapshot_.reserve(MaxMixedVoices);
}

Mixer::~Mixer() = default;

std::unique_ptr<SoundBuffer> Mixer::createBuffer(uint32_t bytes, const PcmFormat& format) {
  catchUp();
  freeRetiredVoices();
  if (!isPlayableFormat(format) || bytes < format.blockAlign() || bytes > MaxBufferBytes)
    return nullptr;
  auto voice = std::make_shared<Voice>(format, bytes, kernelFor(format.rate), MixChunkFrames);
  return std::make_unique<MixerBuffer>(shared_from_this(), std::move(voice));
}

// One kernel per buffer rate, kept for the next sounds of that rate (a game uses a few
// rates); when more than KeptKernels rates are known, the unused ones are forgotten.
std::shared_ptr<const ResamplingKernel> Mixer::kernelFor(uint32_t rate) {
  if (rate == outputRate_) return nullptr;
  auto& kernel = kernels_[rate];
  if (!kernel) kernel = makeResamplingKernel(rate, outputRate_);
  auto found = kernel;
  if (kernels_.size() > KeptKernels)
    std::erase_if(kernels_, [](const auto& entry) { return entry.second.use_count() == 1; });
  return found;
}

void Mixer::startVoice(const std::shared_ptr<Voice>& voice) {
  std::lock_guard guard(listMutex_);
  if (voice->inMixList) return;
  voice->inMixList = true;
  playing_.push_back(voice);
}

void Mixer::retireVoice(std::shared_ptr<Voice> voice) {
  {
    std::lock_guard guard(listMutex_);
    if (voice->inMixList) {
      playing_.erase(std::find(playing_.begin(), playing_.end(), voice));
      voice->inMixList = false;
    }
    retired_.push_back(std::move(voice));
  }
  freeRetiredVoices();
}

// Frees, on the engine's thread, the retired voices that mix() no longer holds.
void Mixer::freeRetiredVoices() {
  std::vector<std::shared_ptr<Voice>> unused;
  {
    std::lock_guard guard(listMutex_);
    auto held = std::partition(retired_.begin(), retired_.end(),
                               [](const auto& voice) { return voice.use_count() > 1; });
    unused.assign(std::make_move_iterator(held), std::make_move_iterator(retired_.end()));
    retired_.erase(held, retired_.end());
  }
}

void Mixer::setPlayerVolume(int percent) {
  playerGain_.store(float(std::clamp(percent, 0, 100)) / 100.0f, std::memory_order_relaxed);
}

void Mixer::mix(int16_t* out, uint32_t frames, bool silent) {
  const float gain = playerGain_.load(std::memory_order_relaxed);
  while (frames > 0) {
    const uint32_t count = std::min(frames, MixChunkFrames);
    {  // within the reserved capacity: no allocation
      std::lock_guard guard(listMutex_);
      const size_t voices = std::min(playing_.size(), MaxMixedVoices);
      snapshot_.assign(playing_.begin(), playing_.begin() + ptrdiff_t(voices));
    }
    std::fill_n(sum_.begin(), size_t(count) * 2, 0.0f);
    for (const auto& voice : snapshot_) voice->mixInto(sum_.data(), count);
    releaseSnapshot();
    if (silent)
      std::fill_n(out, size_t(count) * 2, int16_t(0));
    else
      for (size_t i = 0; i < size_t(count) * 2; ++i) out[i] = clipToSample(sum_[i] * gain);
    out += size_t(count) * 2;
    frames -= count;
    framesMixed_ += count;
  }
}

// Lets go of the voices just mixed, under the list lock, so that freeRetiredVoices sees
// them let go only once their mixing is over; and takes stopped voices off the list.
void Mixer::releaseSnapshot() {
  std::lock_guard guard(listMutex_);
  snapshot_.clear();
  auto stopped = std::remove_if(playing_.begin(), playing_.end(), [](const auto& voice) {
    if (voice->playing.load()) return false;
    voice->inMixList = false;
    return true;
  });
  playing_.erase(stopped, playing_.end());
}

void Mixer::catchUp() {
  if (!clock_) return;
  const uint64_t target = clock_->microseconds * outputRate_ / 1000000u;
  while (framesMixed_ < target) {
    const auto count = uint32_t(std::min<uint64_t>(target - framesMixed_, MixChunkFrames));
    const size_t at = kept_.size();
    kept_.resize(at + size_t(count) * 2);
    mix(kept_.data() + at, count, false);
  }
}

}  // namespace platform::audio
