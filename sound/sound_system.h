#pragma once
// The sound system: the sound device, WAV loading, the 128 sound channels (channel 0 the
// music, 1..127 sounds), positional sounds and their per-frame update. The Engine owns one
// SoundSystem and forwards its sound operations to it; the movie player uses the buffer
// operations for its streamed sound.
//
// Everything runs on the engine's thread. Ticks are the engine's 32-bit ticks (GetTicks),
// compared as unsigned differences; angles are radians (yaw 0 .. 2 pi, pitch 0 down,
// pi/2 the horizon).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "data/stream.h"
#include "platform/platform.h"

namespace sound {

constexpr int ChannelCount = 128;
constexpr int MusicChannel = 0;
constexpr size_t MaxSoundNameLength = 257;

struct SoundChannel {
  uint8_t active = 0;  // the channel is in use
  uint8_t is3D = 0;    // positional sound
  std::string name;    // the name the sound was started with (at most 257 characters)
  std::unique_ptr<platform::SoundBuffer> buffer;  // the loaded sound, or null
  float appliedVolume = 0;                        // the volume last sent to the buffer
  float appliedPan = 0;                           // the pan last sent to the buffer
  float volume = 0;                               // the sound's own volume, 0 .. 1
  float pan = 0;                                  // always 0 (set when a sound starts)
  int playCount = 0;                              // plays still to come; 0 loops
  uint32_t startTicks = 0;                        // engine ticks when it was started
  float yaw = 0, pitch = 0;                       // direction of a positional sound
};

// Where the player looks (the view's yaw and pitch, radians).
struct ViewDirection {
  float yaw = 0;
  float pitch = 0;
};

// The engine's clock, read by the per-frame update to time itself.
struct EngineClock {
  std::function<uint32_t()> ticks;  // GetTicks
  float ticksPerSecond = 8192;
};

// Opens a sound file by name for reading; null when there is none.
using SoundFileOpener = std::function<std::unique_ptr<Stream>(const std::string& name)>;

// Receives the sound system's messages (the engine's log).
using SoundLog = std::function<void(const std::string& message)>;

// Opens `name` relative to the current directory (backslashes and letter case resolved).
std::unique_ptr<Stream> openSoundFile(const std::string& name);

class SoundSystem {
 public:
  // `opener` finds sound files; the default opens them relative to the current directory.
  explicit SoundSystem(SoundFileOpener opener = openSoundFile);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // --- Device and buffer operations -------------------------------------------------
  // Opens the platform's sound device at the given output format and clears the channels,
  // master volume 1, depth 0.25. False (no device kept) when it cannot be opened.
  bool createSoundDevice(platform::Platform& platform, uint32_t rate, uint16_t bits,
                         uint16_t channels);
  // Takes a device opened elsewhere (tests, the headless platform); false when null.
  bool useSoundDevice(std::unique_ptr<platform::SoundDevice> device);
  // Releases every channel's buffer, then the device. Safe to call twice.
  void releaseSoundDevice();
  bool hasSoundDevice() const { return device_ != nullptr; }
  platform::SoundDevice* soundDevice() const { return device_.get(); }

  // A stopped buffer of `bytes` bytes of PCM at that format; null without a device or
  // for an invalid format. The caller owns it (release with releaseSoundBuffer).
  std::unique_ptr<platform::SoundBuffer> createSoundBuffer(uint32_t bytes, uint32_t rate,
                                                           uint16_t bits, uint16_t channels);
  // Two-region lock of `bytes` at `offset` (wrapping); false on null or invalid ranges.
  bool lockSoundBuffer(platform::SoundBuffer* buffer, uint32_t offset, uint32_t bytes,
                       void** region1, uint32_t* size1, void** region2, uint32_t* size2,
                       unsigned flags);
  // Hands back the two regions of the last lock; their contents become the buffer's.
  void unlockSoundBuffer(platform::SoundBuffer* buffer, void* region1, uint32_t size1,
                         void* region2, uint32_t size2);
  // Plays from the current position, looping when asked. Null is ignored.
  void playSoundBuffer(platform::SoundBuffer* buffer, bool looping);
  bool isSoundBufferPlaying(const platform::SoundBuffer* buffer) const;
  // v clamped to 0..1, sent as an attenuation of 5000 v - 5000 hundredths of a dB.
  void setSoundBufferVolume(platform::SoundBuffer* buffer, float v);
  // p sent as p x 10000 (-10000 full left .. 10000 full right), clamped to that range.
  void setSoundBufferPan(platform::SoundBuffer* buffer, float p);
  // Stops and releases the buffer; the pointer becomes null.
  void releaseSoundBuffer(std::unique_ptr<platform::SoundBuffer>& buffer);
  // Loads a whole WAV file into a new buffer, its samples converted to 16 bits when they
  // are 24 or 32-bit integers or floats; null when it is missing, damaged or refused. A
  // refusal (channel count, sample depth) and a coding played as plain PCM are logged once
  // a name.
  std::unique_ptr<platform::SoundBuffer> loadWaveSound(const std::string& name);
  // Where messages go; none are given without one.
  void setLog(SoundLog log);

  // --- Engine operations ------------------------------------------------------------
  /* 55 */ void SetMasterVolume(float volume);  // clamped to 0..1
  /* 56 */ void Set3DSoundDepth(float depth);
  // Loads and starts a sound in a free (else inactive, else the oldest) channel 1..127.
  // count 0 loops until stopped. Silently nothing when the file cannot be played.
  /* 57 */ void PlaySound(const char* name, float volume, int count, uint8_t is3D, float yaw,
                          float pitch, uint32_t nowTicks, ViewDirection view);
  // Stops the oldest active instance of `name` (case ignored) started before nowTicks.
  /* 58 */ void StopSound(const char* name, uint32_t nowTicks);
  // Stops every sound of channels 1..127; the music goes on.
  /* 59 */ void StopAllSounds();
  // As PlaySound, on the music channel.
  /* 60 */ void PlayMusic(const char* name, float volume, int count, uint8_t is3D, float yaw,
                          float pitch, uint32_t nowTicks, ViewDirection view);
  /* 61 */ void StopMusic();
  // Nothing when no music is active; otherwise stores and applies at once.
  /* 62 */ void SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch,
                               ViewDirection view);

  // The per-frame sound step: positional volumes and pans follow the view, finished
  // sounds replay (play counts) or end, released channels free their buffers. Its own
  // duration is kept for the overlay (updateMilliseconds).
  void UpdateSounds(ViewDirection view, const EngineClock& clock);
  float updateMilliseconds() const { return updateMilliseconds_; }

  // Releases every channel's buffer (engine shutdown, before releaseSoundDevice).
  void releaseChannels();

  const SoundChannel& channel(int index) const { return channels_[index]; }
  float masterVolume() const { return masterVolume_; }
  float soundDepth() const { return soundDepth_; }

 private:
  void resetChannels();
  int chooseSoundChannel(uint32_t nowTicks) const;
  void startInChannel(int index, const char* name, float volume, int count, uint8_t is3D, float yaw,
                      float pitch, uint32_t nowTicks, ViewDirection view);
  void releaseChannel(SoundChannel& channel);
  void applyVolumeAndPan(SoundChannel& channel, ViewDirection view, bool force);
  // Logs message unless one was logged for this name (letter case ignored) before.
  void reportOnce(const std::string& name, const std::string& message);

  SoundFileOpener opener_;
  SoundLog log_;
  std::set<std::string> reported_;  // names (lower case) a message was logged for
  std::unique_ptr<platform::SoundDevice> device_;
  float masterVolume_ = 1.0f;
  float soundDepth_ = 0.25f;
  std::array<SoundChannel, ChannelCount> channels_;
  float updateMilliseconds_ = 0;
};

}  // namespace sound
