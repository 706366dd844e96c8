#pragma once
// The audio system's place in the frame: owns the AudioSystem (the default OpenAL
// device, or the silent backend), advances its players' clocks once a frame with the
// real frame time, and teaches the resource store to load audio clips (.wav, .ogg).
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Engine;
class ResourceStore;

class AudioSubsystem final : public Subsystem {
 public:
  static constexpr SubsystemSlot kSlot = SubsystemSlot::Audio;

  // Teaches the engine's store to load clips. Nobody asked for a device: an engine in a
  // tool or a test stays quiet; the program asks for one unless --headless or --nosound.
  explicit AudioSubsystem(Engine& engine, AudioSettings settings = {.silent = true});

  AudioSystem& System() { return *_system; }
  bool IsSilent() const { return _system->IsSilent(); }

  // The listener pause (the application's pause): players hold, except the ones
  // that ignore it.
  void SetListenerPaused(bool paused) { _system->SetListenerPaused(paused); }

  void EndFrame(float unscaledDt) override;

 private:
  std::unique_ptr<AudioSystem> _system;
};

// Lets `store` load AudioClip resources from .wav and .ogg files, keeping what `keep`
// says (a silent system's clips keep only their length). A file that cannot be decoded
// is a content error naming it.
void RegisterAudioLoaders(ResourceStore& store, AudioClip::Keep keep = AudioClip::Keep::Samples);

}  // namespace engine
