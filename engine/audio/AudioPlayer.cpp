#include "engine/audio/AudioPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

#include <AL/al.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace engine {

AudioPlayer::AudioPlayer(AudioSystem& system, unsigned source) : _system(&system), _source(source) {}

// The source is released in the body, before the _clip member is destroyed, so the clip cannot
// expire through this player while its buffer is still attached.
AudioPlayer::~AudioPlayer() {
  if (_system) _system->Forget(this);
  ReleaseSource();
}

void AudioPlayer::SetClip(std::shared_ptr<const AudioClip> clip) {
  Stop();
  _clip = std::move(clip);
  // A player kept for one sound after another (the game's pool of sound players)
  // may have let its voice go for a clip it could not play: the next clip gets one
  // again, as a new player would.
  if (!_source && _clip && _system && !_system->IsSilent()) {
    _source = _system->NewSource();
    if (_source) ApplySourceSettings();
  }
  if (!_source) return;
  ALuint buffer = _clip ? _system->BufferFor(_clip) : 0;
  if (_clip && buffer == 0) {
    ReleaseSource();  // the clip is not heard, but its timing still holds
    return;
  }
  alSourcei(_source, AL_BUFFER, static_cast<ALint>(buffer));
}

void AudioPlayer::SetVolume(float volume) {
  if (!std::isfinite(volume)) {
    spdlog::warn("audio: volume {} ignored", volume);
    return;
  }
  _volume = std::clamp(volume, 0.0f, 1.0f);
  ApplyGain();
}

void AudioPlayer::SetPitch(float pitch) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(pitch > 0.0f) || !std::isfinite(pitch)) {
    // OpenAL has no pitch of zero or below, and a frozen clip would never end.
    spdlog::warn("audio: pitch {} ignored; it must be above 0", pitch);
    return;
  }
  _pitch = pitch;
  if (_source) alSourcef(_source, AL_PITCH, _pitch);
}

void AudioPlayer::SetLoop(bool loop) {
  _loop = loop;
  if (_source) alSourcei(_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioPlayer::SetMute(bool mute) {
  _mute = mute;
  ApplyGain();
}

void AudioPlayer::SetIgnoreListenerPause(bool ignore) {
  _ignoreListenerPause = ignore;
  RefreshHold();
}

void AudioPlayer::Play() {
  if (!_clip) {
    spdlog::warn("audio: Play on a player without a clip");
    return;
  }
  SyncFinished();
  bool resume = _state == State::Paused;
  // Only a restart clears the place; a stopped player keeps the _time that SetTime stored.
  if (_state == State::Playing) _time = 0.0;
  _state = State::Playing;
  _held = ShouldHold();
  if (!_source) return;
  // alSourcePlay continues a paused source from its place, so a resume must skip the rewind.
  if (!resume) {
    alSourceRewind(_source);
    // A rewound source keeps this offset and starts there when played.
    if (_time > 0.0) alSourcef(_source, AL_SEC_OFFSET, static_cast<float>(_time));
  }
  // While held, the source is left unstarted and RefreshHold plays it once the listener pause
  // ends.
  if (!_held) alSourcePlay(_source);
}

void AudioPlayer::Pause() {
  // Without this, a clip that has just run out would be marked paused, and UnPause would play it
  // again.
  SyncFinished();
  if (_state != State::Playing) return;
  _state = State::Paused;
  // A held source is already paused (or not yet started) on the device.
  if (_source && !_held) alSourcePause(_source);
  _held = false;
}

void AudioPlayer::UnPause() {
  if (_state != State::Paused) return;
  _state = State::Playing;
  _held = ShouldHold();
  if (_source && !_held) alSourcePlay(_source);
}

void AudioPlayer::Stop() {
  _state = State::Stopped;
  _held = false;
  _time = 0.0;
  if (_source) alSourceStop(_source);
}

bool AudioPlayer::IsPlaying() const {
  if (_state != State::Playing) return false;
  if (!_source || _held) return true;
  ALint state = AL_STOPPED;
  // Asks the device directly, since _state may still say Playing until the next SyncFinished.
  alGetSourcei(_source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

float AudioPlayer::Time() const {
  if (!_source || _state == State::Stopped) return static_cast<float>(_time);
  ALfloat offset = 0.0f;
  alGetSourcef(_source, AL_SEC_OFFSET, &offset);
  return offset;
}

void AudioPlayer::SetTime(float seconds) {
  if (!std::isfinite(seconds)) {
    spdlog::warn("audio: time {} ignored", seconds);
    return;
  }
  // The latest place is the clip's last frame.
  double last = _clip ? static_cast<double>(_clip->FrameCount() - 1) / _clip->SampleRate() : 0.0;
  // With 44100 frames at 44100 Hz the limit is 44099 / 44100 s, just short of the length at which
  // Advance ends the clip.
  _time = std::clamp(static_cast<double>(seconds), 0.0, last);
  if (_source && _state != State::Stopped) alSourcef(_source, AL_SEC_OFFSET, static_cast<float>(_time));
}

void AudioPlayer::Advance(double realDeltaSeconds) {
  if (_source) {
    SyncFinished();
    return;
  }
  if (_state != State::Playing || _held || !_clip) return;
  double length = ClipLength();
  // Clip time runs at the pitch: 0.5 s of real time at pitch 2 moves 1 s into the clip.
  _time += realDeltaSeconds * _pitch;
  if (_time < length) return;
  if (_loop) {
    // Keeps the overshoot so that loops do not drift: 2.5 s in a 1 s clip becomes 0.5 s, even when
    // one step spans several rounds.
    _time = std::fmod(_time, length);
  } else {
    _state = State::Stopped;
    _time = 0.0;
  }
}

void AudioPlayer::RefreshHold() {
  // A source that has already run out must be marked stopped first, or lifting the hold would
  // start it again.
  SyncFinished();
  bool hold = _state == State::Playing && ShouldHold();
  if (hold == _held) return;
  _held = hold;
  if (!_source) return;
  if (hold) {
    alSourcePause(_source);
  } else {
    alSourcePlay(_source);
  }
}

void AudioPlayer::SyncFinished() {
  // A held source is paused or not yet started, so its device state says nothing about the end of
  // the clip.
  if (!_source || _state != State::Playing || _held) return;
  ALint state = AL_STOPPED;
  alGetSourcei(_source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {
    _state = State::Stopped;
    _time = 0.0;
  }
}

void AudioPlayer::ApplySourceSettings() {
  ApplyGain();
  alSourcef(_source, AL_PITCH, _pitch);
  alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
}

void AudioPlayer::ApplyGain() {
  if (_source) alSourcef(_source, AL_GAIN, _mute ? 0.0f : _volume);
}

void AudioPlayer::ReleaseSource() {
  if (!_source) return;
  ALuint source = _source;
  alSourceStop(source);
  // OpenAL will not delete a buffer that is attached to a source, so it is detached here and
  // AudioSystem can free it later.
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
  _source = 0;
}

void AudioPlayer::Detach() {
  // Going on silently: the player keeps its state and place, but no clock advances it now.
  if (_source && _state != State::Stopped) {
    ALfloat offset = 0.0f;
    alGetSourcef(_source, AL_SEC_OFFSET, &offset);
    _time = offset;
  }
  ReleaseSource();
  // With no system left, the destructor skips Forget and ShouldHold answers false.
  _system = nullptr;
}

bool AudioPlayer::ShouldHold() const { return _system && _system->IsListenerPaused() && !_ignoreListenerPause; }

double AudioPlayer::ClipLength() const {
  return _clip ? static_cast<double>(_clip->FrameCount()) / _clip->SampleRate() : 0.0;
}

}  // namespace engine
