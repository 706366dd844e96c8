#pragma once
// The game's music and short sounds. Clips are found by name in three resource
// folders: sounds preloaded on creation, sounds loaded on every play, and music. The
// music has one player whose volume only changes by linear fades; each sound gets a
// player of its own on the container object, taken off once its clip has had time to
// finish and kept, stopped and without a clip, for a later sound (a sniper's shots
// make and drop no player once as many have played together as ever will). The sound
// switch silences new sounds and turns the music down or up.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/Tween.h"
#include "game/core/SceneSingleton.h"

namespace engine {
class AudioClip;
class GameObject;
}  // namespace engine

class AudioManager : public SceneSingleton<AudioManager> {
  ENGINE_COMPONENT(AudioManager)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  // Makes the container child "AudioManagerContainer" with `soundPlayersAhead` sound
  // players kept ready, and preloads every clip in `cachingFolderPath`.
  void Awake() override;

  // The sound switch: on sets the music to volume 1, off to 0 (the music goes on,
  // silenced); sounds played while it is off are not started at all.
  void SetAudioActive(bool state);
  // Starts the track `id` from the music folder, or re-levels it when it is already
  // the current one. A change of track fades the old one out over `fadeDuration`,
  // waits that long in real time, then fades the new one in. With the sound switch
  // off the music starts (or stays) silent.
  void PlayMusic(const std::string& id, float volume, float fadeDuration);
  // Fades the music out, then stops it.
  void StopMusic(float fadeDuration);
  void PauseMusic();
  void ResumeMusic();
  // Fades the current track to `volume` (starting it again if it was paused or stopped).
  void MusicVolume(float volume, float fadeDuration);

  // Plays the sound `id` (preloaded, else loaded from `notCachingFolderPath`) unless
  // the switch is off or `maxSameSounds` players of it already exist. `pinch` is the
  // pitch. A sound that does not loop is removed after its clip's length in game time.
  void PlaySound(const std::string& id, float volume, bool loop, int maxSameSounds, float pinch);
  // The player's volumes (0..1), over every level the game asks for: the music's
  // player is set at once, sounds from their next play on.
  void SetVolumeGains(float music, float sound);

  // Stops (and takes off for a later sound), pauses or restarts the first player of the
  // sound `id`, if there is one.
  void StopSound(const std::string& id);
  void PauseSound(const std::string& id);
  void ResumeSound(const std::string& id);

  engine::Ref<engine::AudioSource> currentMusicSource;  // none until the first PlayMusic that finds its clip
  std::vector<engine::Ref<engine::AudioSource>> currentSoundSources;              // live sound players, oldest first
  std::map<std::string, std::shared_ptr<const engine::AudioClip>> cachingSounds;  // preloaded, by clip name
  engine::Ref<engine::GameObject> audioContainer;                                 // carries every player of the manager
  // The folder of preloaded sounds. Its first letter is the Cyrillic capital ES (U+0421).
  std::string cachingFolderPath =
      "Audio/Sounds/\xD0\xA1"
      "aching";
  std::string notCachingFolderPath = "Audio/Sounds/NotCaching/";  // prefix: the clip name is appended
  std::string musicFolderPath = "Audio/Music/";                   // prefix: the clip name is appended
  bool isActiv = false;  // the sound switch; off until SetAudioActive is called
  // Sound players made with the manager (at the scene's load), so that the first
  // sounds of a level take a kept player instead of making one in play.
  int soundPlayersAhead = 0;

 private:
  void Fade(std::shared_ptr<const engine::AudioClip> clip, float fadeDuration, float volume);
  // Moves the music volume linearly in game time to `volume`, or to 0 while the sound
  // is off; replaces any fade still running.
  void StartMusicFade(engine::AudioSource& player, float volume, float fadeDuration, bool stopAtEnd = false);
  std::shared_ptr<const engine::AudioClip> GetSoundClip(const std::string& id);
  std::shared_ptr<const engine::AudioClip> GetMusicClip(const std::string& id);
  engine::AudioSource* ExistAudioSource(const std::string& id);
  // Runs on the sound's player, so that taking the player off ends it: a later sound
  // given the same player is not cut by an earlier sound's timed stop.
  static engine::Sequence DelayStopSound(engine::Ref<AudioManager> manager, engine::Ref<engine::AudioSource> source,
                                         float seconds);
  void RemoveSoundSource(engine::AudioSource* source);
  void DropDeadSoundSources();
  engine::AudioSource* AddPlayer();
  engine::AudioSource* TakeSoundPlayer();  // a kept player of a finished sound, else a new one

  void SetMusicLevel(float level);

  std::vector<engine::Ref<engine::AudioSource>> _spareSoundSources;  // finished sounds' players: stopped, no clip
  engine::TweenPtr _musicFade;                                       // the fade running on the music player, if any
  float _musicLevel = 0.f;  // the music's volume as the game asked for it; the player gets it x _musicGain
  float _musicGain = 1.f;   // the player's music volume, 0..1
  float _soundGain = 1.f;   // the player's sound volume, 0..1
};
