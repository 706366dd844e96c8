/*
 * Turns the bytes of a WAV or Ogg Vorbis file into an immutable, shared clip of 16-bit samples.
 * Loading from disk reads the whole file and hands it to the in-memory loader, which picks a
 * decoder by the first four bytes. Each decoder checks its input, logs the reason for a refusal,
 * and otherwise passes a Pcm on to the private constructor. When only the length is wanted, the
 * same checks run and just the samples are left out. Clips made in code skip decoding and rely on
 * asserts.
 */
#include "engine/audio/AudioClip.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

// libstb already carries the decoder's body; the header alone is wanted here.
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace engine {

namespace {

// The frame count stands apart from the samples so that the length survives when they are not
// kept.
struct Pcm {
  int channels = 0;
  int sampleRate = 0;
  std::size_t frames = 0;
  std::vector<std::int16_t> samples;  // empty when only the length is kept
};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Far above any real recording; a larger value means the header is garbage.
constexpr std::uint32_t kMaxSampleRate = 1'000'000;

// Builds the value low byte first, whatever the host's byte order: 0x44, 0xAC gives 0xAC44, or
// 44100. There is no bounds check, so the caller must ensure that at + 1 lies inside the span.
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit. The caller must ensure four readable bytes.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The size test comes first, so input too short for the tag, even empty input, gives false instead
// of reading past the end.
bool HasTag(std::span<const std::uint8_t> b, std::size_t at, std::string_view tag) {
  return b.size() >= at + tag.size() &&
         std::equal(tag.begin(), tag.end(), b.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, std::uint8_t u) { return static_cast<std::uint8_t>(c) == u; });
}

// blockAlign is the size in bytes of one frame, a sample for each channel.
struct WavFormat {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t blockAlign = 0;
};

// Reads the "fmt " chunk body; returns an error message, or nothing when it is usable.
std::optional<std::string> ReadWavFormat(std::span<const std::uint8_t> body, WavFormat& out) {
  // The last field read below is the bit depth at bytes 14 and 15, hence the minimum of 16.
  if (body.size() < 16) return "format chunk is " + std::to_string(body.size()) + " bytes, needs 16";
  std::uint16_t tag = ReadU16(body, 0);
  std::uint16_t bits = ReadU16(body, 14);
  if (tag == kFormatExtensible) {
    // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format GUID.
    if (body.size() < 40) return "extensible format chunk is " + std::to_string(body.size()) + " bytes, needs 40";
    tag = ReadU16(body, 24);
  }
  if (tag != kFormatPcm) return "format " + std::to_string(tag) + " is not integer PCM";
  if (bits != 16) return std::to_string(bits) + "-bit samples (only 16-bit is read)";
  out.channels = ReadU16(body, 2);
  out.sampleRate = ReadU32(body, 4);
  out.blockAlign = ReadU16(body, 12);
  if (out.channels != 1 && out.channels != 2) return std::to_string(out.channels) + " channels (mono or stereo only)";
  // The upper bound also keeps the rate within int, to which DecodeWav converts it.
  if (out.sampleRate == 0 || out.sampleRate > kMaxSampleRate)
    return "sample rate " + std::to_string(out.sampleRate) + " is out of range";
  // DecodeWav divides by blockAlign and steps through samples two bytes at a time. This check
  // makes it exactly 2 for mono or 4 for stereo, so the divisor is never zero.
  if (out.blockAlign != out.channels * 2)
    return "block align " + std::to_string(out.blockAlign) + " does not match " + std::to_string(out.channels) +
           " channels of 16 bits";
  return std::nullopt;
}

std::optional<Pcm> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& origin, AudioClip::Keep keep) {
  auto fail = [&](const std::string& why) -> std::optional<Pcm> {
    spdlog::error("audio: '{}' is not a usable WAV file: {}", origin, why);
    return std::nullopt;
  };
  if (bytes.size() < 12) return fail("truncated RIFF header");
  if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) return fail("no RIFF/WAVE header");

  // An unset optional means the chunk has not been seen; a data chunk of zero bytes still counts
  // as found and is refused later for having no samples.
  std::optional<WavFormat> format;
  std::optional<std::span<const std::uint8_t>> data;
  // Sizes are summed in 64 bits so a huge chunk size cannot wrap past the end.
  std::uint64_t at = 12;
  // A chunk header takes 8 bytes: a four-byte tag, then the size. Fewer bytes left at the end are
  // ignored.
  while (at + 8 <= bytes.size()) {
    std::uint32_t chunkSize = ReadU32(bytes, static_cast<std::size_t>(at) + 4);
    std::uint64_t body = at + 8;
    if (body + chunkSize > bytes.size()) {
      if (format && data) {
        // Damaged metadata after the sound still leaves a playable clip.
        spdlog::warn("audio: '{}' ends inside a chunk after its samples; the rest is ignored", origin);
        break;
      }
      // This is also reached when the data chunk itself is cut short, since data is set only after
      // the size check.
      return fail("truncated chunk");
    }
    auto chunk = bytes.subspan(static_cast<std::size_t>(body), chunkSize);
    // The first format and data chunks win, in either order; repeats and unknown chunks are
    // stepped over.
    if (HasTag(bytes, static_cast<std::size_t>(at), "fmt ") && !format) {
      WavFormat parsed;
      if (auto error = ReadWavFormat(chunk, parsed)) return fail(*error);
      format = parsed;
    } else if (HasTag(bytes, static_cast<std::size_t>(at), "data") && !data) {
      data = chunk;
    }
    // A 5-byte chunk at 12 has its body at 20, so the next header is at 20 + 5 + 1 = 26.
    at = body + chunkSize + (chunkSize & 1u);  // chunks are padded to an even size
  }
  if (!format) return fail("no format chunk");
  if (!data) return fail("no data chunk");

  // Division drops an incomplete last frame: 10 bytes of stereo make 2 frames, with 2 bytes left
  // over.
  std::size_t frames = data->size() / format->blockAlign;
  if (frames == 0) return fail("no samples");
  if (data->size() % format->blockAlign != 0)
    spdlog::warn("audio: '{}' ends with a partial sample frame; it is dropped", origin);

  Pcm pcm;
  pcm.channels = format->channels;
  pcm.sampleRate = static_cast<int>(format->sampleRate);
  pcm.frames = frames;
  // Returning only after every check means both keep modes accept and refuse the same files.
  if (keep == AudioClip::Keep::LengthOnly) return pcm;
  pcm.samples.resize(frames * format->channels);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] = static_cast<std::int16_t>(ReadU16(*data, i * 2));
  return pcm;
}

// The whole stream is decoded even when only its length is kept: the decoder's count
// of frames is the length, and a stream damaged after its first pages is refused alike.
std::optional<Pcm> DecodeOggVorbis(std::span<const std::uint8_t> bytes, const std::string& origin,
                                   AudioClip::Keep keep) {
  auto fail = [&](const std::string& why) -> std::optional<Pcm> {
    spdlog::error("audio: '{}' is not a usable Ogg Vorbis file: {}", origin, why);
    return std::nullopt;
  };
  // The decoder takes the length as an int, so a larger size would not survive the cast.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return fail("file too large");
  int channels = 0;
  int sampleRate = 0;
  short* output = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &sampleRate, &output);
  // The decoder allocates the output with malloc; owning it before the checks frees it on every
  // return path.
  std::unique_ptr<short, decltype(&std::free)> owned(output, &std::free);
  // A negative count signals failure and must be caught before the conversion to an unsigned size.
  if (frames < 0 || !output) return fail("the stream cannot be decoded");
  if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels (mono or stereo only)");
  if (sampleRate <= 0 || static_cast<std::uint32_t>(sampleRate) > kMaxSampleRate)
    return fail("sample rate " + std::to_string(sampleRate) + " is out of range");
  if (frames == 0) return fail("no samples");
  Pcm pcm;
  pcm.channels = channels;
  pcm.sampleRate = sampleRate;
  pcm.frames = static_cast<std::size_t>(frames);
  if (keep == AudioClip::Keep::LengthOnly) return pcm;
  // The decoder counts frames per channel, so 100 stereo frames are 200 interleaved samples.
  pcm.samples.assign(output, output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  return pcm;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::size_t frames,
                     std::vector<std::int16_t> samples)
    : _name(std::move(name)),
      _channels(channels),
      _sampleRate(sampleRate),
      _frames(frames),
      _samples(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::filesystem::path& path, Keep keep) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    spdlog::error("audio: cannot open '{}'", path.string());
    return nullptr;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) {
    spdlog::error("audio: cannot read '{}'", path.string());
    return nullptr;
  }
  return LoadFromMemory(path.stem().string(), bytes, path.string(), keep);
}

std::shared_ptr<const AudioClip> AudioClip::LoadFromMemory(std::string name, std::span<const std::uint8_t> bytes,
                                                           std::string_view origin, Keep keep) {
  // Copied before the name is moved into the clip; the name stands in when no origin is given.
  std::string where = origin.empty() ? name : std::string(origin);
  std::optional<Pcm> pcm;
  if (HasTag(bytes, 0, "RIFF")) {
    pcm = DecodeWav(bytes, where, keep);
  } else if (HasTag(bytes, 0, "OggS")) {
    pcm = DecodeOggVorbis(bytes, where, keep);
  } else {
    spdlog::error("audio: '{}' is neither a WAV nor an Ogg Vorbis file", where);
  }
  if (!pcm) return nullptr;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<const AudioClip>(
      new AudioClip(std::move(name), pcm->channels, pcm->sampleRate, pcm->frames, std::move(pcm->samples)));
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int channels, int sampleRate,
                                                        std::vector<std::int16_t> samples) {
  assert((channels == 1 || channels == 2) && "an audio clip is mono or stereo");
  assert(sampleRate > 0 && "an audio clip needs a positive sample rate");
  assert(!samples.empty() && samples.size() % static_cast<std::size_t>(channels) == 0 &&
         "an audio clip needs whole, non-empty sample frames");
  // Six interleaved stereo samples make 3 frames.
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  return std::shared_ptr<const AudioClip>(
      new AudioClip(std::move(name), channels, sampleRate, frames, std::move(samples)));
}

bool AudioClip::IsAudioFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".wav" || ext == ".ogg";
}

// Divides in double because a float holds every whole number only up to 16,777,216, about 380
// seconds of frames at 44100 Hz. 66150 frames at that rate give 1.5 seconds.
float AudioClip::Length() const { return static_cast<float>(static_cast<double>(FrameCount()) / _sampleRate); }

}  // namespace engine
