#include "engine/audio/AudioSubsystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace engine {

AudioSubsystem::AudioSubsystem(Engine& engine, AudioSettings settings)
    : _system(std::make_unique<AudioSystem>(settings)) {
  // Players without a device keep time by a clip's length alone.
  RegisterAudioLoaders(engine.Resources(),
                       _system->IsSilent() ? AudioClip::Keep::LengthOnly : AudioClip::Keep::Samples);
}

void AudioSubsystem::EndFrame(float unscaledDt) { _system->Update(unscaledDt); }

void RegisterAudioLoaders(ResourceStore& store, AudioClip::Keep keep) {
  store.RegisterLoader<AudioClip>(
      {".wav", ".ogg"},
      [keep](const std::filesystem::path& file, const std::string& path) -> std::shared_ptr<AudioClip> {
        std::shared_ptr<const AudioClip> clip = AudioClip::Load(file, keep);
        if (!clip) throw ContentError("audio clip '" + path + "' (" + file.string() + ") cannot be decoded");
        // The store hands out mutable pointers; clips have no mutators, so nothing can change it.
        return std::const_pointer_cast<AudioClip>(clip);
      });
}

}  // namespace engine
