/*
 * Opens the default OpenAL device if it can, gives each new player a source, and uploads clips
 * into buffers that players share. A null _device is the silent mode: new sources come out as 0
 * and gain changes are only stored. Callers own the players, while _players holds raw pointers to
 * them so that frame updates, the listener pause and shutdown reach them. Update moves the players
 * on first and then frees the buffers of clips that are gone.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {
// OpenAL has a single current context per process, so only one system may own a device.
int gSystemsWithDevice = 0;
}  // namespace

struct AudioSystem::Device {
  struct CachedBuffer {
    std::weak_ptr<const AudioClip> clip;  // expired: no player holds the clip, so no source uses the buffer
    ALuint buffer = 0;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  // Keyed by address without owning the clip, so the cache never keeps one alive; the weak pointer
  // beside the buffer tells whether the key still means the same clip.
  std::unordered_map<const AudioClip*, CachedBuffer> buffers;

  // Buffers are deleted while their context is still current, and the context is released before
  // it is destroyed. The null checks cover a constructor that gave up halfway.
  ~Device() {
    for (auto& [clip, cached] : buffers) alDeleteBuffers(1, &cached.buffer);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }

  void DropUnusedBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

AudioSystem::AudioSystem(AudioSettings settings) {
  if (settings.silent) {
    spdlog::info("audio: sound is off (silent backend asked for); players keep time without a device");
    return;
  }
  assert(gSystemsWithDevice == 0 && "only one AudioSystem may own the OpenAL device at a time");
  auto device = std::make_unique<Device>();
  device->device = alcOpenDevice(nullptr);
  if (!device->device) {
    spdlog::info("audio: sound is off (no audio device, ALC error {:#x}); players keep time without a device",
                 static_cast<unsigned>(alcGetError(nullptr)));
    return;
  }
  device->context = alcCreateContext(device->device, nullptr);
  if (!device->context || alcMakeContextCurrent(device->context) != ALC_TRUE) {
    spdlog::info("audio: sound is off (no audio context, ALC error {:#x}); players keep time without a device",
                 static_cast<unsigned>(alcGetError(device->device)));
    return;  // the Device destructor closes what was opened
  }
  if (const ALCchar* name = alcGetString(device->device, ALC_DEVICE_SPECIFIER)) device->name = name;
  spdlog::info("audio: playing on '{}'", device->name);
  // Stored only once the context is current, so a failed attempt leaves the system silent and the
  // count untouched.
  _device = std::move(device);
  ++gSystemsWithDevice;
  ApplyListenerGain();
}

AudioSystem::~AudioSystem() {
  // Sources go before the buffers they play and the context they live in.
  for (AudioPlayer* player : _players) player->Detach();
  _players.clear();
  if (_device) {
    _device.reset();
    --gSystemsWithDevice;
  }
}

const std::string& AudioSystem::DeviceName() const {
  static const std::string none;
  return _device ? _device->name : none;
}

std::unique_ptr<AudioPlayer> AudioSystem::CreatePlayer() {
  // The player's constructor is private, so make_unique could not call it.
  std::unique_ptr<AudioPlayer> player(new AudioPlayer(*this, NewSource()));
  _players.push_back(player.get());
  return player;
}

unsigned AudioSystem::NewSource() {
  if (!_device) return 0;
  // Clears any older error, so the check below reports on alGenSources alone.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    // The device ran out of voices: the player keeps its timing but is not heard.
    spdlog::warn("audio: no free OpenAL source; a player is silent");
    return 0;
  }
  // Relative to the listener at distance zero, with no rolloff, a source keeps its volume wherever
  // the listener is.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);  // the game's sounds are not placed in the world
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  return source;
}

void AudioSystem::Update(float realDeltaSeconds) {
  // The negated comparison also catches NaN. A bad frame time counts as 0, so the rest of the
  // update still runs.
  if (!(realDeltaSeconds >= 0.0f) || !std::isfinite(realDeltaSeconds)) {
    spdlog::warn("audio: frame time {} ignored", realDeltaSeconds);
    realDeltaSeconds = 0.0f;
  }
  // Players must not be created or destroyed inside Advance: changing _players would invalidate
  // this walk.
  for (AudioPlayer* player : _players) player->Advance(realDeltaSeconds);
  if (_device) _device->DropUnusedBuffers();
}

void AudioSystem::SetListenerPaused(bool paused) {
  if (paused == _listenerPaused) return;
  _listenerPaused = paused;
  for (AudioPlayer* player : _players) player->RefreshHold();
}

void AudioSystem::SetMasterVolume(float volume) {
  // Clamping would let NaN through, so the last good volume stays instead.
  if (!std::isfinite(volume)) {
    spdlog::warn("audio: master volume {} ignored", volume);
    return;
  }
  _masterVolume = std::clamp(volume, 0.0f, 1.0f);
  ApplyListenerGain();
}

void AudioSystem::SetMuted(bool muted) {
  _muted = muted;
  ApplyListenerGain();
}

void AudioSystem::ApplyListenerGain() {
  // Muting leaves the stored volume alone: 0.4 becomes a gain of 0 and returns to 0.4 on unmuting.
  if (_device) alListenerf(AL_GAIN, _muted ? 0.0f : _masterVolume);
}

unsigned AudioSystem::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  assert(_device && clip);
  auto found = _device->buffers.find(clip.get());
  if (found != _device->buffers.end()) {
    if (!found->second.clip.expired()) return found->second.buffer;
    // A freed clip's address was reused by a new one: its old buffer is stale.
    alDeleteBuffers(1, &found->second.buffer);
    _device->buffers.erase(found);
  }
  if (clip->Samples().empty()) {
    spdlog::error("audio: clip '{}' was loaded for players without a device and has no samples to play", clip->Name());
    return 0;
  }
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    spdlog::error("audio: no OpenAL buffer for clip '{}'", clip->Name());
    return 0;
  }
  auto samples = clip->Samples();
  // OpenAL wants the size in bytes: 1000 stereo frames are 2000 16-bit samples, or 4000 bytes. It
  // copies the data, so the buffer does not depend on the clip's memory afterwards.
  alBufferData(buffer, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size_bytes()), clip->SampleRate());
  if (ALenum error = alGetError(); error != AL_NO_ERROR) {
    spdlog::error("audio: OpenAL refused clip '{}' (error {:#x})", clip->Name(), static_cast<unsigned>(error));
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  // Only a successful upload is cached; after a failure the next call tries again.
  _device->buffers.emplace(clip.get(), Device::CachedBuffer{clip, buffer});
  return buffer;
}

void AudioSystem::Forget(AudioPlayer* player) {
  _players.erase(std::remove(_players.begin(), _players.end(), player), _players.end());
}

}  // namespace engine
