#pragma once
// The audio system's place in the frame: owns the AudioSystem (the default OpenAL
// device, or the silent backend), advances its players' clocks once a frame with the
// real frame time, and teaches the resource store to load audio clips (.wav, .ogg).
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Engine;
class ResourceStore;

class AudioSubsystem final : public Subsystem {
 public:
  explicit AudioSubsystem(AudioSettings settings = {});

  // Sets audio up on `engine` (once; a second call returns the first subsystem):
  // adds the subsystem and registers the clip loader. The program calls this with
  // silent = true for --headless and --nosound.
  static AudioSubsystem& Install(Engine& engine, AudioSettings settings = {});
  // The engine's audio subsystem; a silent one is installed when there is none yet,
  // so components that play sounds work in any engine.
  static AudioSubsystem& Of(Engine& engine);

  AudioSystem& System() { return *_system; }
  bool IsSilent() const { return _system->IsSilent(); }

  // The listener pause (the application's pause): players hold, except the ones
  // that ignore it.
  void SetListenerPaused(bool paused) { _system->SetListenerPaused(paused); }

  void EndFrame(float unscaledDt) override;

 private:
  std::unique_ptr<AudioSystem> _system;
};

// Lets `store` load AudioClip resources from .wav and .ogg files. A file that cannot
// be decoded is a content error naming it.
void RegisterAudioLoaders(ResourceStore& store);

}  // namespace engine
