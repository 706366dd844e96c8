#include "game/services/AudioManager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "game/services/PlayerOptions.h"

using engine::AudioClip;
using engine::AudioSource;

void AudioManager::Reflect(engine::FieldVisitor& v) {
  v("cachingFolderPath", cachingFolderPath)("notCachingFolderPath", notCachingFolderPath)(
      "musicFolderPath", musicFolderPath)("soundPlayersAhead", soundPlayersAhead);
}

void AudioManager::Awake() {
  engine::Engine& engine = gameObject().GetEngine();
  // Makes sure clips can be loaded and played, also in an engine nobody set audio up in.
  engine.Add<engine::AudioSubsystem>();

  engine::GameObject* container = engine.CreateGameObject("AudioManagerContainer", &transform());
  // A new object stands at the world's origin; as a child it keeps that place.
  container->transform().SetPosition(glm::vec3(0.f));
  container->transform().SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
  audioContainer.Reset(container);
  for (int i = 0; i < soundPlayersAhead; ++i) _spareSoundSources.emplace_back(AddPlayer());

  for (const std::shared_ptr<AudioClip>& clip : engine.Resources().LoadAll<AudioClip>(cachingFolderPath))
    cachingSounds[clip->Name()] = clip;
  _musicGain = PlayerOptions::MusicVolume() / 100.f;
  _soundGain = PlayerOptions::SoundVolume() / 100.f;
}

void AudioManager::SetVolumeGains(float music, float sound) {
  _musicGain = std::clamp(music, 0.f, 1.f);
  _soundGain = std::clamp(sound, 0.f, 1.f);
  SetMusicLevel(_musicLevel);
}

void AudioManager::SetMusicLevel(float level) {
  _musicLevel = level;
  if (AudioSource* player = currentMusicSource.Get()) player->SetVolume(level * _musicGain);
}

// ---------------------------------------------------------------- music

void AudioManager::SetAudioActive(bool state) {
  isActiv = state;
  MusicVolume(state ? 1.f : 0.f, 0.f);
}

void AudioManager::PlayMusic(const std::string& id, float volume, float fadeDuration) {
  if (id.empty()) {
    spdlog::info("Music empty or null");
    return;
  }
  if (AudioSource* player = currentMusicSource.Get(); player && player->Clip() && player->Clip()->Name() == id) {
    Fade(player->Clip(), fadeDuration, volume);
    spdlog::info("Music already playing: {}", id);
    return;
  }
  std::shared_ptr<const AudioClip> clip = GetMusicClip(id);
  if (!clip) {
    spdlog::error("Music '{}' is not exist", id);
    return;
  }
  if (!currentMusicSource) {
    AudioSource* player = AddPlayer();
    if (!player) return;
    player->SetMute(false);
    player->SetLoop(true);
    // The music goes on under a paused listener (a pause menu).
    player->SetIgnoreListenerPause(true);
    currentMusicSource.Reset(player);
  }
  Fade(clip, fadeDuration, volume);
}

void AudioManager::StopMusic(float fadeDuration) {
  if (AudioSource* player = currentMusicSource.Get()) StartMusicFade(*player, 0.f, fadeDuration, true);
}

void AudioManager::PauseMusic() {
  if (AudioSource* player = currentMusicSource.Get()) player->Pause();
}

void AudioManager::ResumeMusic() {
  // A paused track goes on where it was; a playing one is left alone, not restarted.
  if (AudioSource* player = currentMusicSource.Get(); player && !player->IsPlaying()) player->Play();
}

void AudioManager::MusicVolume(float volume, float fadeDuration) {
  AudioSource* player = currentMusicSource.Get();
  if (!player) return;
  Fade(player->Clip(), fadeDuration, volume);
}

void AudioManager::Fade(std::shared_ptr<const AudioClip> clip, float fadeDuration, float volume) {
  AudioSource* player = currentMusicSource.Get();
  if (!player) return;
  if (player->Clip() == clip) {
    // Without a clip yet (a change of track still waiting) there is nothing to start.
    if (clip && !player->IsPlaying()) player->Play();
    StartMusicFade(*player, volume, fadeDuration);
    return;
  }
  // The fade just started has not moved the volume yet, so it is read first.
  float wait = _musicLevel != 0.f ? fadeDuration : 0.f;
  if (player->Clip()) {
    StartMusicFade(*player, 0.f, fadeDuration);
  } else {
    SetMusicLevel(0.f);
    wait = 0.f;
  }
  // The wait runs in real time, so a change of track completes under a paused game.
  engine::Ref<AudioManager> self(this);
  engine::Tweens::DelayedCall(
      wait,
      [self, clip, fadeDuration, volume] {
        AudioSource* music = self ? self->currentMusicSource.Get() : nullptr;
        if (!music) return;
        music->SetClip(clip);
        if (!music->IsPlaying()) music->Play();
        self->StartMusicFade(*music, volume, fadeDuration);
      },
      true)
      ->SetTarget(this);
}

void AudioManager::StartMusicFade(AudioSource& player, float volume, float fadeDuration, bool stopAtEnd) {
  // The latest request wins: an older fade left running would pull the volume back
  // toward its own end (music heard with the sound off) or stop a track asked for again.
  if (_musicFade) _musicFade->Kill();
  // With the sound off the music starts, or stays, silent (read now, not when the
  // request was made: the switch may have changed during a change of track's wait).
  if (!isActiv) volume = 0.f;
  engine::Ref<AudioSource> target(&player);
  engine::Ref<AudioManager> self(this);
  // The fade moves the level the game asked for; the player hears it at the player's volume.
  _musicFade = engine::Tweens::To([self] { return self ? self->_musicLevel : 0.f; },
                                  [self](float v) {
                                    if (self) self->SetMusicLevel(v);
                                  },
                                  volume, std::max(0.f, fadeDuration));
  _musicFade->SetEase(engine::Ease::Linear).SetTarget(&player);
  if (stopAtEnd)
    _musicFade->OnComplete([target] {
      if (target) target->Stop();
    });
}

std::shared_ptr<const AudioClip> AudioManager::GetMusicClip(const std::string& id) {
  return gameObject().GetEngine().Resources().TryLoad<AudioClip>(musicFolderPath + id);
}

// ---------------------------------------------------------------- sounds

void AudioManager::PlaySound(const std::string& id, float volume, bool loop, int maxSameSounds, float pinch) {
  if (!isActiv) return;
  if (id.empty()) {
    spdlog::info("Sound empty or null");
    return;
  }
  std::shared_ptr<const AudioClip> clip = GetSoundClip(id);
  if (!clip) {
    spdlog::error("Sound '{}' is not exist", id);
    return;
  }
  DropDeadSoundSources();
  // Playing, paused or finished but not yet removed: every player counts.
  auto same = std::count_if(currentSoundSources.begin(), currentSoundSources.end(),
                            [&](const engine::Ref<AudioSource>& s) { return s->Clip() && s->Clip()->Name() == id; });
  if (same >= maxSameSounds) return;

  AudioSource* source = TakeSoundPlayer();
  if (!source) return;
  source->SetPlayOnAwake(false);
  source->SetClip(clip);
  source->SetLoop(loop);
  source->SetMute(false);
  source->SetVolume(volume * _soundGain);
  source->SetPitch(pinch);
  source->Play();
  currentSoundSources.emplace_back(source);
  // The clip's own length, not corrected for pitch: a slowed sound is cut at that point.
  if (!loop)
    source->StartSequence(
        DelayStopSound(engine::Ref<AudioManager>(this), engine::Ref<AudioSource>(source), clip->Length()));
}

void AudioManager::StopSound(const std::string& id) {
  if (AudioSource* source = ExistAudioSource(id)) RemoveSoundSource(source);
}

void AudioManager::PauseSound(const std::string& id) {
  if (AudioSource* source = ExistAudioSource(id)) source->Pause();
}

void AudioManager::ResumeSound(const std::string& id) {
  if (AudioSource* source = ExistAudioSource(id); source && !source->IsPlaying()) source->Play();
}

std::shared_ptr<const AudioClip> AudioManager::GetSoundClip(const std::string& id) {
  if (auto it = cachingSounds.find(id); it != cachingSounds.end()) return it->second;
  return gameObject().GetEngine().Resources().TryLoad<AudioClip>(notCachingFolderPath + id);
}

AudioSource* AudioManager::ExistAudioSource(const std::string& id) {
  DropDeadSoundSources();
  for (const engine::Ref<AudioSource>& s : currentSoundSources)
    if (s->Clip() && s->Clip()->Name() == id) return s.Get();
  return nullptr;
}

engine::Sequence AudioManager::DelayStopSound(engine::Ref<AudioManager> manager, engine::Ref<AudioSource> source,
                                              float seconds) {
  co_await engine::WaitForSeconds(seconds);
  if (AudioManager* m = manager.Get())
    if (AudioSource* s = source.Get()) m->RemoveSoundSource(s);
}

void AudioManager::RemoveSoundSource(AudioSource* source) {
  currentSoundSources.erase(std::remove_if(currentSoundSources.begin(), currentSoundSources.end(),
                                           [source](const engine::Ref<AudioSource>& s) { return s.Get() == source; }),
                            currentSoundSources.end());
  // Its timed stop, if StopSound came first, must not stop the next sound it plays.
  source->CancelAllSequences();
  // Silent now, and holding no clip: a sound loaded for one play is freed with its buffer.
  source->SetClip(nullptr);
  _spareSoundSources.emplace_back(source);
}

void AudioManager::DropDeadSoundSources() {
  // A player destroyed from outside (with the container) no longer counts.
  currentSoundSources.erase(std::remove_if(currentSoundSources.begin(), currentSoundSources.end(),
                                           [](const engine::Ref<AudioSource>& s) { return !s; }),
                            currentSoundSources.end());
}

AudioSource* AudioManager::TakeSoundPlayer() {
  // A player destroyed from outside (with the container) is not kept.
  while (!_spareSoundSources.empty()) {
    engine::Ref<AudioSource> spare = std::move(_spareSoundSources.back());
    _spareSoundSources.pop_back();
    if (spare) return spare.Get();
  }
  return AddPlayer();
}

AudioSource* AudioManager::AddPlayer() {
  engine::GameObject* container = audioContainer.Get();
  if (!container) return nullptr;
  return container->AddComponent<AudioSource>();
}
