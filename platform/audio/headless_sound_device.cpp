/*
 * Plays sounds into memory by running the shared mixer on a virtual clock. Reading or discarding
 * the output first lets the mixer catch up with the clock, and the buffers it hands out do the
 * same on their own calls, so no audio thread is needed.
 */
#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace platform {
namespace {

class MixerHeadlessDevice final : public HeadlessSoundDevice {
 public:
  explicit MixerHeadlessDevice(std::shared_ptr<audio::Mixer> mixer) : mixer_(std::move(mixer)) {}

  std::unique_ptr<SoundBuffer> createBuffer(uint32_t bytes, const PcmFormat& format) override {
    return mixer_->createBuffer(bytes, format);
  }
  PcmFormat outputFormat() const override { return mixer_->outputFormat(); }
  const std::vector<int16_t>& output() override {
    mixer_->catchUp();
    return mixer_->keptOutput();
  }
  uint64_t framesMixed() override {
    mixer_->catchUp();
    return mixer_->framesMixed();
  }
  void discardOutput() override {
    // Mixes the time already passed first, or it would turn up in the output kept after the
    // discard.
    mixer_->catchUp();
    mixer_->discardKeptOutput();
  }

 private:
  std::shared_ptr<audio::Mixer> mixer_;
};

}  // namespace

std::unique_ptr<HeadlessSoundDevice> createHeadlessSoundDevice(
    const PcmFormat& output, std::shared_ptr<const VirtualClock> clock) {
  if (!clock || output.bits != 16 || output.channels != 2) return nullptr;
  auto mixer = audio::Mixer::create(output.rate, std::move(clock));
  // The mixer refuses rates outside its range.
  if (!mixer) return nullptr;
  // Time before the device existed was never heard.
  mixer->catchUp();
  mixer->discardKeptOutput();
  return std::make_unique<MixerHeadlessDevice>(std::move(mixer));
}

}  // namespace platform
