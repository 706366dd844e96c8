#pragma once
// A component that plays one clip: clip, volume, pitch, loop, mute, start on enable,
// and whether it keeps playing while the listener is paused. Its voice comes from
// the engine's audio subsystem (a silent one is made when the program set none up).
// Disabling the component stops it; destroying it frees the voice.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

class AudioClip;
class AudioPlayer;
class ComponentRegistry;

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  AudioSource();
  ~AudioSource() override;

  // Content fields: "clip" ({"asset": "Audio/..."}), "volume", "pitch", "loop",
  // "mute", "playOnAwake", "ignoreListenerPause".
  void Reflect(FieldVisitor& v) override;

  void SetClip(std::shared_ptr<const AudioClip> clip);  // stops the source first
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
  void SetVolume(float volume);  // 0..1, clamped
  float Volume() const;
  void SetPitch(float pitch);  // above 0; 1 plays the clip as recorded
  float Pitch() const;
  void SetLoop(bool loop);
  bool Loop() const { return _loop; }
  void SetMute(bool mute);
  bool Mute() const { return _mute; }
  void SetPlayOnAwake(bool play) { _playOnAwake = play; }
  bool PlayOnAwake() const { return _playOnAwake; }
  void SetIgnoreListenerPause(bool ignore);
  bool IgnoreListenerPause() const { return _ignoreListenerPause; }

  // Play restarts a playing source and resumes a paused one.
  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const;
  bool IsPaused() const;
  float Time() const;  // seconds into the clip

 protected:
  void Awake() override;      // takes a voice from the audio subsystem
  void OnEnable() override;   // plays when `playOnAwake` and a clip is set
  void OnDisable() override;  // stops
  void OnDestroy() override;  // frees the voice

 private:
  void ApplyToPlayer();

  std::shared_ptr<const AudioClip> _clip;
  float _volume = 1.f;  // 0..1
  float _pitch = 1.f;   // factor
  bool _loop = false;
  bool _mute = false;
  bool _playOnAwake = true;
  bool _ignoreListenerPause = false;
  std::unique_ptr<AudioPlayer> _player;  // from Awake to OnDestroy
};

// Registers AudioSource with the content loader.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
