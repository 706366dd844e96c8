#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound decoded to 16-bit PCM and named after its file; immutable, so the
// resource cache and any number of players share one copy.
class AudioClip {
 public:
  // What a loaded clip keeps: its samples, or only what they are (channels, rate and
  // length), for players without a device, which keep time but play nothing.
  enum class Keep { Samples, LengthOnly };

  // Reads a WAV (16-bit PCM, mono or stereo, any rate) or an Ogg Vorbis file; the
  // format is told by the file's first bytes, not its extension. The clip's name is
  // the file name without extension. A missing, truncated or malformed file is
  // logged with its path and gives nullptr, whatever the clip keeps.
  static std::shared_ptr<const AudioClip> Load(const std::filesystem::path& path, Keep keep = Keep::Samples);

  // The same decoding from bytes in memory; `origin` names the source in the log.
  static std::shared_ptr<const AudioClip> LoadFromMemory(std::string name, std::span<const std::uint8_t> bytes,
                                                         std::string_view origin = {}, Keep keep = Keep::Samples);

  // A clip made in code. Channels must be 1 or 2, the rate positive, and the
  // interleaved samples a whole number of frames, none of them empty.
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int channels, int sampleRate,
                                                      std::vector<std::int16_t> samples);

  // Whether a folder scan should offer this file to Load (.wav or .ogg, any case).
  static bool IsAudioFile(const std::filesystem::path& path);

  const std::string& Name() const { return _name; }
  float Length() const;  // seconds at pitch 1
  int Channels() const { return _channels; }
  int SampleRate() const { return _sampleRate; }
  std::size_t FrameCount() const { return _frames; }
  // Interleaved; empty for a clip loaded with Keep::LengthOnly.
  std::span<const std::int16_t> Samples() const { return _samples; }

 private:
  AudioClip(std::string name, int channels, int sampleRate, std::size_t frames, std::vector<std::int16_t> samples);

  std::string _name;
  int _channels = 1;
  int _sampleRate = 44100;  // frames per second
  std::size_t _frames = 0;  // sample frames, whether the samples are kept or not
  std::vector<std::int16_t> _samples;
};

}  // namespace engine
