/*
 * Plays the shared mixer through SDL's audio output. The factory builds the mixer, starts SDL's
 * audio subsystem and opens the device; from then on SDL calls back on its own thread and the
 * mixer writes straight into SDL's stream. This mixer has no clock, so its catch-up calls do
 * nothing and only the callback moves playback forward.
 */
#include <SDL.h>

#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"

namespace platform {
namespace {

// Sample frames per SDL period: about 12 ms at 44100 Hz, so a sound starts within one or
// two periods.
constexpr Uint16 PeriodFrames = 512;

class SdlSoundDevice final : public SoundDevice {
 public:
  SdlSoundDevice(std::shared_ptr<audio::Mixer> mixer,
                 std::shared_ptr<const std::atomic<bool>> muted)
      : mixer_(std::move(mixer)), muted_(std::move(muted)) {}
  ~SdlSoundDevice() override {
    // Closed before the members are destroyed, since the callback reaches mixer_ and muted_
    // through this object; the id is still 0 when opening failed.
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open() {
    SDL_AudioSpec wanted{};
    wanted.freq = int(mixer_->outputFormat().rate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = PeriodFrames;
    wanted.callback = &SdlSoundDevice::callback;
    wanted.userdata = this;
    // No changes allowed: SDL converts to the hardware's format itself when it differs.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) return false;
    // SDL opens a device paused; the callbacks start here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  std::unique_ptr<SoundBuffer> createBuffer(uint32_t bytes, const PcmFormat& format) override {
    return mixer_->createBuffer(bytes, format);
  }
  PcmFormat outputFormat() const override { return mixer_->outputFormat(); }

 private:
  static void callback(void* self, Uint8* stream, int length) {
    auto& device = *static_cast<SdlSoundDevice*>(self);
    const bool silent = device.muted_ && device.muted_->load(std::memory_order_relaxed);
    // The length is in bytes and a 16-bit stereo frame takes 4, so 2048 bytes are 512 frames.
    device.mixer_->mix(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4, silent);
  }

  std::shared_ptr<audio::Mixer> mixer_;
  std::shared_ptr<const std::atomic<bool>> muted_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<SoundDevice> createSdlSoundDevice(const PcmFormat& output,
                                                  std::shared_ptr<const std::atomic<bool>> muted,
                                                  int playerVolume) {
  if (output.bits != 16 || output.channels != 2) return nullptr;
  auto mixer = audio::Mixer::create(output.rate);
  if (!mixer) return nullptr;
  mixer->setPlayerVolume(playerVolume);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // Made only once the subsystem has started, because the destructor quits it whether or not a
  // device was opened.
  auto device = std::make_unique<SdlSoundDevice>(std::move(mixer), std::move(muted));
  if (!device->open()) return nullptr;  // the destructor quits the subsystem again
  return device;
}

}  // namespace platform
