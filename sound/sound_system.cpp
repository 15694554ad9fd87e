/*
 * Plays WAV files through a fixed set of channels, each holding at most one buffer of the sound
 * device. Starting a sound picks a channel, loads and converts the file into a new buffer, sets
 * volume and pan and then plays it; UpdateSounds, meant to run once a frame, later replays, ends
 * and frees it. The volume sent combines the sound's own, the master volume and, for positional
 * sounds, the view. Buffers come from the device, so the channels are released before it goes.
 * Without a device, starting a sound loads nothing.
 */
#include "sound/sound_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "data/stream.h"
#include "sound/sample_conversion.h"
#include "sound/wave_file.h"

namespace sound {
namespace {

// Largest sound file read; longer ones are not played (they could not be buffered).
constexpr uint32_t MaxSoundFileBytes = 256u << 20;

// Only A to Z are folded; bytes outside ASCII must match exactly.
bool sameNameIgnoringCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::vector<uint8_t> readWhole(Stream& stream) {
  const uint32_t size = stream.size();
  // The size is tested before memory is taken for it. An empty or oversized file comes back as an
  // empty vector, like one from which nothing could be read.
  if (size == 0 || size > MaxSoundFileBytes) return {};
  std::vector<uint8_t> bytes(size);
  stream.setPosition(0);
  bytes.resize(stream.read(bytes.data(), size));
  return bytes;
}

}  // namespace

std::unique_ptr<Stream> openSoundFile(const std::string& name) {
  auto stream = createFileStream(name.c_str());
  if (!stream->open(ModeRead)) return nullptr;
  return stream;
}

SoundSystem::SoundSystem(SoundFileOpener opener) : opener_(std::move(opener)) {}

SoundSystem::~SoundSystem() {
  releaseSoundDevice();
}

// --- Device and buffers ---------------------------------------------------------------

bool SoundSystem::createSoundDevice(platform::Platform& platform, uint32_t rate, uint16_t bits,
                                    uint16_t channels) {
  return useSoundDevice(platform.openSoundDevice({rate, bits, channels}));
}

bool SoundSystem::useSoundDevice(std::unique_ptr<platform::SoundDevice> device) {
  // Null is refused before anything is released, so a device already in use stays. Otherwise the
  // old device and its buffers go before the new one is stored.
  if (!device) return false;
  releaseSoundDevice();
  device_ = std::move(device);
  resetChannels();
  masterVolume_ = 1.0f;
  soundDepth_ = 0.25f;
  return true;
}

void SoundSystem::releaseSoundDevice() {
  releaseChannels();
  device_.reset();
}

std::unique_ptr<platform::SoundBuffer> SoundSystem::createSoundBuffer(uint32_t bytes, uint32_t rate,
                                                                      uint16_t bits,
                                                                      uint16_t channels) {
  if (!device_) return nullptr;
  return device_->createBuffer(bytes, {rate, bits, channels});
}

bool SoundSystem::lockSoundBuffer(platform::SoundBuffer* buffer, uint32_t offset, uint32_t bytes,
                                  void** region1, uint32_t* size1, void** region2, uint32_t* size2,
                                  unsigned flags) {
  return buffer && buffer->lock(offset, bytes, region1, size1, region2, size2, flags);
}

void SoundSystem::unlockSoundBuffer(platform::SoundBuffer* buffer, void* region1, uint32_t size1,
                                    void* region2, uint32_t size2) {
  if (buffer) buffer->unlock(region1, size1, region2, size2);
}

void SoundSystem::playSoundBuffer(platform::SoundBuffer* buffer, bool looping) {
  if (buffer) buffer->play(looping);
}

bool SoundSystem::isSoundBufferPlaying(const platform::SoundBuffer* buffer) const {
  return buffer && buffer->isPlaying();
}

void SoundSystem::setSoundBufferVolume(platform::SoundBuffer* buffer, float v) {
  if (!buffer) return;
  // NaN is caught first because clamp would let it through to the integer cast, which is undefined
  // for it. 1 gives 0, 0.5 gives -2500 (25 dB down) and 0 gives -5000.
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  buffer->setVolume(int32_t(5000.0f * v - 5000.0f));
}

void SoundSystem::setSoundBufferPan(platform::SoundBuffer* buffer, float p) {
  if (!buffer) return;
  if (std::isnan(p)) p = 0.0f;
  buffer->setPan(int32_t(std::clamp(p, -1.0f, 1.0f) * 10000.0f));
}

void SoundSystem::releaseSoundBuffer(std::unique_ptr<platform::SoundBuffer>& buffer) {
  if (buffer) buffer->stop();
  buffer.reset();
}

std::unique_ptr<platform::SoundBuffer> SoundSystem::loadWaveSound(const std::string& name) {
  if (!device_ || !opener_) return nullptr;
  auto stream = opener_(name);
  if (!stream) return nullptr;
  // Must live until the copy below: for 8 and 16-bit integer samples, playable points at the
  // parsed samples instead of holding its own.
  const std::vector<uint8_t> file = readWhole(*stream);
  stream->close();
  const auto wave = parseWave(file.data(), file.size());
  if (!wave) return nullptr;
  std::string refusal;
  const auto playable = toPlayableSamples(*wave, refusal);
  if (!playable) {
    reportOnce(name, "sound '" + name + "' " + refusal);
    return nullptr;
  }
  // Reached only when the depth could be taken as integer PCM; other depths were refused above.
  // This is a notice, and loading goes on.
  if (wave->coding == SampleCoding::Other) {
    reportOnce(name, "sound '" + name + "' uses format " + std::to_string(wave->formatTag) +
                         "; it is played as plain PCM");
  }
  auto buffer = createSoundBuffer(playable->size, playable->format.rate, playable->format.bits,
                                  playable->format.channels);
  if (!buffer) return nullptr;
  void *region1 = nullptr, *region2 = nullptr;
  uint32_t size1 = 0, size2 = 0;
  if (!buffer->lock(0, 0, &region1, &size1, &region2, &size2, platform::LockEntireBuffer))
    return nullptr;
  // The whole buffer is locked from its start, so nothing wraps round into a second region and the
  // first takes the samples.
  std::memcpy(region1, playable->bytes, size1);
  buffer->unlock(region1, size1, region2, size2);
  return buffer;
}

void SoundSystem::setLog(SoundLog log) {
  log_ = std::move(log);
}

void SoundSystem::reportOnce(const std::string& name, const std::string& message) {
  std::string key = name;
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The log is tested first, so a name met while no log is set is not marked and can still be
  // reported later. Once marked, a name stays silent even for a different message.
  if (!log_ || !reported_.insert(key).second) return;
  log_(message);
}

// --- Engine operations ----------------------------------------------------------------

void SoundSystem::SetMasterVolume(float volume) {
  // Nothing is sent to a buffer here: positional sounds pick the new value up at the next
  // UpdateSounds, others when next started, and the music also at SetMusicVolume.
  masterVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void SoundSystem::Set3DSoundDepth(float depth) {
  soundDepth_ = depth;
}

void SoundSystem::PlaySound(const char* name, float volume, int count, uint8_t is3D, float yaw,
                            float pitch, uint32_t nowTicks, ViewDirection view) {
  if (!name) return;
  const int index = chooseSoundChannel(nowTicks);
  if (index < 0) return;  // all busy and all started in this very tick
  startInChannel(index, name, volume, count, is3D, yaw, pitch, nowTicks, view);
}

void SoundSystem::StopSound(const char* name, uint32_t nowTicks) {
  if (!name) return;
  int oldest = -1;
  uint32_t oldestAge = 0;  // an instance started in this tick is never chosen
  for (int i = 1; i < ChannelCount; ++i) {
    const SoundChannel& c = channels_[i];
    if (!c.active || !sameNameIgnoringCase(c.name, name)) continue;
    // Unsigned subtraction gives the right age even when the tick counter has wrapped: started at
    // 0xFFFFFF00 and now at 0x100 makes 0x200, or 512 ticks.
    const uint32_t age = nowTicks - c.startTicks;
    if (age > oldestAge) {
      oldest = i;
      oldestAge = age;
    }
  }
  if (oldest >= 0) releaseChannel(channels_[oldest]);
}

void SoundSystem::StopAllSounds() {
  for (int i = 1; i < ChannelCount; ++i)
    if (channels_[i].active) releaseChannel(channels_[i]);
}

void SoundSystem::PlayMusic(const char* name, float volume, int count, uint8_t is3D, float yaw,
                            float pitch, uint32_t nowTicks, ViewDirection view) {
  if (!name) return;
  startInChannel(MusicChannel, name, volume, count, is3D, yaw, pitch, nowTicks, view);
}

void SoundSystem::StopMusic() {
  releaseChannel(channels_[MusicChannel]);
}

void SoundSystem::SetMusicVolume(float volume, uint8_t is3D, float yaw, float pitch,
                                 ViewDirection view) {
  SoundChannel& music = channels_[MusicChannel];
  if (!music.active) return;
  music.volume = volume;
  music.is3D = is3D;
  music.yaw = yaw;
  music.pitch = pitch;
  applyVolumeAndPan(music, view, false);
}

void SoundSystem::UpdateSounds(ViewDirection view, const EngineClock& clock) {
  const uint32_t start = clock.ticks ? clock.ticks() : 0;
  for (SoundChannel& c : channels_) {
    if (c.active && isSoundBufferPlaying(c.buffer.get())) {
      // Other sounds keep the volume they started with.
      if (c.is3D) applyVolumeAndPan(c, view, false);
    } else if (c.active) {
      if (c.playCount == 0) continue;  // looping: it does not stop by itself
      // A sound started with a count of 2 ends once, drops to 1 and plays again, then ends, drops
      // to 0 and becomes inactive. Its buffer stays until the next update frees it, unless the
      // channel is reused first.
      if (--c.playCount == 0)
        c.active = 0;
      else
        playSoundBuffer(c.buffer.get(), false);
    } else if (c.buffer) {
      releaseSoundBuffer(c.buffer);
    }
  }
  const uint32_t end = clock.ticks ? clock.ticks() : start;
  // At 8192 ticks a second, 64 ticks are 7.8125 ms. A rate of zero or below gives 0 instead of
  // being divided by.
  updateMilliseconds_ =
      clock.ticksPerSecond > 0 ? float(end - start) * 1000.0f / clock.ticksPerSecond : 0.0f;
}

void SoundSystem::releaseChannels() {
  for (SoundChannel& c : channels_) releaseChannel(c);
}

// --- Channels -------------------------------------------------------------------------

void SoundSystem::resetChannels() {
  for (SoundChannel& c : channels_) {
    releaseChannel(c);
    c.playCount = 0;
    c.volume = 0;
    c.name.clear();
  }
}

// The first never used (or released) channel, else the first inactive one, else the one
// started longest ago; -1 when every channel was started in this very tick.
int SoundSystem::chooseSoundChannel(uint32_t nowTicks) const {
  // A channel without a buffer is taken first, as it has nothing to stop or free. An inactive one
  // can still hold a finished buffer that UpdateSounds has not freed yet.
  for (int i = 1; i < ChannelCount; ++i)
    if (!channels_[i].buffer) return i;
  for (int i = 1; i < ChannelCount; ++i)
    if (!channels_[i].active) return i;
  int oldest = -1;
  uint32_t oldestAge = 0;
  for (int i = 1; i < ChannelCount; ++i) {
    const uint32_t age = nowTicks - channels_[i].startTicks;
    if (age > oldestAge) {
      oldest = i;
      oldestAge = age;
    }
  }
  return oldest;
}

void SoundSystem::startInChannel(int index, const char* name, float volume, int count, uint8_t is3D,
                                 float yaw, float pitch, uint32_t nowTicks, ViewDirection view) {
  SoundChannel& c = channels_[index];
  // The old sound is stopped before the new file is read, so a sound that cannot be loaded leaves
  // the channel empty and inactive.
  releaseChannel(c);
  c.buffer = loadWaveSound(name);
  if (!c.buffer) return;
  c.name.assign(name, std::min(std::strlen(name), MaxSoundNameLength));
  c.volume = volume;
  c.pan = 0;
  c.playCount = count;
  c.startTicks = nowTicks;
  c.is3D = is3D;
  c.yaw = yaw;
  c.pitch = pitch;
  // Volume and pan go to the new buffer whatever the old one was last sent, and before it
  // starts, so that its first samples are already heard at the right level.
  applyVolumeAndPan(c, view, true);
  // The buffer itself repeats only a looping sound; with a higher count it plays one pass and
  // UpdateSounds starts each further one.
  playSoundBuffer(c.buffer.get(), count == 0);
  c.active = 1;
}

void SoundSystem::releaseChannel(SoundChannel& channel) {
  releaseSoundBuffer(channel.buffer);
  channel.active = 0;
}

// A positional sound is loudest when the player faces it and softer by up to twice the
// depth when facing away; its pan follows the sine of the angle, at most 0.3 of full.
void SoundSystem::applyVolumeAndPan(SoundChannel& channel, ViewDirection view, bool force) {
  float volume = channel.volume * masterVolume_;
  float pan = channel.pan;
  if (channel.is3D) {
    const float a = channel.yaw - view.yaw;
    const float e = channel.pitch - view.pitch;
    // With volume 0.8, depth 0.25, master volume 1 and equal pitch, a sound is at 0.8 when faced,
    // 0.55 at a right angle and 0.3 behind. The absolute value keeps a pitch difference beyond a
    // right angle from swapping front and back. A quiet sound can fall below 0 here;
    // setSoundBufferVolume clamps it.
    volume = masterVolume_ *
             (channel.volume - soundDepth_ + soundDepth_ * std::cos(a) * std::fabs(std::cos(e)));
    pan = 0.3f * std::sin(a);
  }
  // A value equal to the last one sent is not sent again, which spares a call to the buffer on
  // frames where the view stands still. The value remembered is the computed one, before clamping.
  if (force || volume != channel.appliedVolume) {
    setSoundBufferVolume(channel.buffer.get(), volume);
    channel.appliedVolume = volume;
  }
  if (force || pan != channel.appliedPan) {
    setSoundBufferPan(channel.buffer.get(), pan);
    channel.appliedPan = pan;
  }
}

}  // namespace sound
