#pragma once

#include <memory>

namespace engine {

class AudioClip;
class AudioSystem;

// One voice: plays a clip with its own volume, pitch and loop. With a device it
// drives an OpenAL source and reports the source's state; on the silent backend it
// keeps the same timing on the clock AudioSystem::Update advances, so a clip of
// length L at pitch p ends L / p seconds after Play unless it loops.
class AudioPlayer {
 public:
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  void SetClip(std::shared_ptr<const AudioClip> clip);  // stops the player first
  const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }

  void SetVolume(float volume);  // 0..1, clamped
  float Volume() const { return _volume; }
  void SetPitch(float pitch);  // speed and pitch factor, above 0; 1 is the clip as recorded
  float Pitch() const { return _pitch; }
  void SetLoop(bool loop);
  bool IsLooping() const { return _loop; }
  void SetMute(bool mute);  // silences without stopping: time still runs
  bool IsMuted() const { return _mute; }
  // Keeps playing while the listener is paused (the music under a pause menu).
  void SetIgnoreListenerPause(bool ignore);
  bool IgnoresListenerPause() const { return _ignoreListenerPause; }

  // Starts from Time(); a playing player restarts from the beginning and a paused
  // one resumes where it was. Without a clip it does nothing.
  void Play();
  void Pause();    // holds the place; only a playing player pauses
  void UnPause();  // resumes a paused player; does nothing otherwise
  void Stop();     // back to the beginning

  // From Play until Pause, Stop or the end of a non-looping clip; a player held by
  // the listener pause still counts as playing.
  bool IsPlaying() const;
  bool IsPaused() const { return _state == State::Paused; }
  float Time() const;           // seconds into the clip, in clip time (pitch 0.5 advances 0.5 s a second)
  void SetTime(float seconds);  // clamped into the clip

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };

  AudioPlayer(AudioSystem& system, unsigned source);
  void Advance(double realDeltaSeconds);
  void RefreshHold();          // after the listener pause or this player's flag changed
  void SyncFinished();         // a device source that ran out turns this player to stopped
  void ApplySourceSettings();  // volume, pitch and loop onto a source taken after the player was made
  void ApplyGain();
  void ReleaseSource();  // back to the silent clock
  void Detach();         // the system is going away
  bool ShouldHold() const;
  double ClipLength() const;

  AudioSystem* _system = nullptr;  // none once the system is gone
  unsigned _source = 0;            // OpenAL source name; 0 keeps time on the silent clock
  std::shared_ptr<const AudioClip> _clip;
  float _volume = 1.0f;  // 0..1
  float _pitch = 1.0f;   // factor
  bool _loop = false;
  bool _mute = false;
  bool _ignoreListenerPause = false;
  State _state = State::Stopped;
  bool _held = false;  // playing, but frozen by the listener pause
  double _time = 0.0;  // seconds into the clip: the silent clock, or where a stopped source will start
};

}  // namespace engine
