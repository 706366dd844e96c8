/*
 * Keeps a component's sound settings and mirrors them to an AudioPlayer that exists from Awake to
 * OnDestroy. Setters called before Awake only store their value; ApplyToPlayer then hands
 * everything over at once. Afterwards they also reach the player, whose accepted volume and pitch
 * are copied back.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

// Defined here, where AudioPlayer is a complete type, because the unique_ptr member needs that to
// delete it and the header only declares the class.
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

void AudioSource::Reflect(FieldVisitor& v) {
  v("clip", _clip)("volume", _volume)("pitch", _pitch)("loop", _loop)("mute", _mute)("playOnAwake", _playOnAwake)(
      "ignoreListenerPause", _ignoreListenerPause);
}

void AudioSource::Awake() {
  _player = gameObject().GetEngine().Add<AudioSubsystem>().System().CreatePlayer();
  ApplyToPlayer();
}

// A stored volume of 1.5 comes back as 1, and a stored pitch of 0 is refused, so _pitch returns to
// the new player's default of 1.
void AudioSource::ApplyToPlayer() {
  if (!_player) return;
  _player->SetClip(_clip);
  _player->SetVolume(_volume);
  _player->SetPitch(_pitch);
  _player->SetLoop(_loop);
  _player->SetMute(_mute);
  _player->SetIgnoreListenerPause(_ignoreListenerPause);
  // The player refuses what it cannot play (a pitch of 0, a volume past 1): keep its view.
  _volume = _player->Volume();
  _pitch = _player->Pitch();
}

void AudioSource::OnEnable() {
  // Applies at each enabling; since OnDisable stops the player, the clip then starts from the
  // beginning.
  if (_playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { _player.reset(); }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  _clip = std::move(clip);
  if (_player) _player->SetClip(_clip);
}

void AudioSource::SetVolume(float volume) {
  if (_player) {
    _player->SetVolume(volume);
    _volume = _player->Volume();
  } else {
    _volume = volume;  // checked when the voice is made
  }
}

float AudioSource::Volume() const { return _player ? _player->Volume() : _volume; }

void AudioSource::SetPitch(float pitch) {
  if (_player) {
    _player->SetPitch(pitch);
    _pitch = _player->Pitch();
  } else {
    _pitch = pitch;
  }
}

float AudioSource::Pitch() const { return _player ? _player->Pitch() : _pitch; }

void AudioSource::SetLoop(bool loop) {
  _loop = loop;
  if (_player) _player->SetLoop(loop);
}

void AudioSource::SetMute(bool mute) {
  _mute = mute;
  if (_player) _player->SetMute(mute);
}

void AudioSource::SetIgnoreListenerPause(bool ignore) {
  _ignoreListenerPause = ignore;
  if (_player) _player->SetIgnoreListenerPause(ignore);
}

void AudioSource::Play() {
  // An inactive source cannot play, as in the editor.
  if (_player && IsActiveAndEnabled()) _player->Play();
}

void AudioSource::Pause() {
  if (_player) _player->Pause();
}

void AudioSource::UnPause() {
  if (_player && IsActiveAndEnabled()) _player->UnPause();
}

// Unlike Play, this does not ask IsActiveAndEnabled, so the call from OnDisable gets through
// whatever that returns at that moment.
void AudioSource::Stop() {
  if (_player) _player->Stop();
}

bool AudioSource::IsPlaying() const { return _player && _player->IsPlaying(); }

bool AudioSource::IsPaused() const { return _player && _player->IsPaused(); }

float AudioSource::Time() const { return _player ? _player->Time() : 0.f; }

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>(); }

}  // namespace engine
