#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
class AudioPlayer;

// How the audio system opens.
struct AudioSettings {
  bool silent = false;  // headless runs and --nosound: open no device at all
};

// The game's sound output: the default OpenAL device, or, when there is none or
// silence was asked for, a silent backend whose players keep the same timings on a
// clock the frame loop advances. Holds the listener's pause, volume and mute.
// One system with a device may exist at a time (OpenAL has one current context).
class AudioSystem {
 public:
  explicit AudioSystem(AudioSettings settings = {});
  ~AudioSystem();  // players still alive go on as silent players
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  bool IsSilent() const { return _device == nullptr; }
  const std::string& DeviceName() const;  // empty when silent

  // A stopped player with no clip, on this system.
  std::unique_ptr<AudioPlayer> CreatePlayer();

  // Once per frame, with the unscaled frame time: advances the silent players'
  // clocks and marks every player whose non-looping clip has ended as stopped.
  void Update(float realDeltaSeconds);

  // While the listener is paused, playing players hold their place, except those
  // that ignore the listener pause; unpausing lets them go on from there.
  void SetListenerPaused(bool paused);
  bool IsListenerPaused() const { return _listenerPaused; }

  void SetMasterVolume(float volume);  // 0..1, clamped; scales every player
  float MasterVolume() const { return _masterVolume; }
  void SetMuted(bool muted);
  bool IsMuted() const { return _muted; }

  std::size_t PlayerCount() const { return _players.size(); }

 private:
  friend class AudioPlayer;
  struct Device;  // OpenAL device, context and one buffer per clip in use

  unsigned NewSource();  // an OpenAL source set up for the game's sounds; 0 when silent or out of voices
  unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);  // 0 when it cannot be made
  void Forget(AudioPlayer* player);
  void ApplyListenerGain();

  std::unique_ptr<Device> _device;     // none: the silent backend
  std::vector<AudioPlayer*> _players;  // in creation order; each player removes itself when destroyed
  bool _listenerPaused = false;
  float _masterVolume = 1.0f;  // 0..1
  bool _muted = false;
};

}  // namespace engine
