/*
 * Builds RIFF/WAVE images in memory from the inside out: small writers append little-endian
 * fields, Chunk frames a body with its id and size, and Riff joins framed chunks under one header.
 * Since a layer takes the finished bytes of the one below, a test can spoil one and leave the rest
 * intact. LogCapture and TempFolder change state outside themselves and undo it in their
 * destructors.
 */
#pragma once

// Small helpers for the audio tests: WAV bytes built chunk by chunk, so a test can
// damage exactly one field, and a log capture to see that a fault was reported.

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace audiotest {

using Bytes = std::vector<std::uint8_t>;

// Keeps the low 16 bits of `v`, low byte first: 0x1234 becomes 34 12.
inline void PutU16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void PutU32(Bytes& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

inline void PutTag(Bytes& b, std::string_view tag) {
  for (char c : tag) b.push_back(static_cast<unsigned char>(c));
}

// A chunk with its size field; `declaredSize` overrides the true size to fake damage.
inline Bytes Chunk(std::string_view id, const Bytes& body, std::int64_t declaredSize = -1) {
  Bytes b;
  PutTag(b, id);
  PutU32(b, declaredSize < 0 ? static_cast<std::uint32_t>(body.size()) : static_cast<std::uint32_t>(declaredSize));
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks start at even offsets. The pad byte goes by the real body length and is not
  // counted in the size: a 3-byte body gives size 3 and 12 bytes in all.
  if (body.size() % 2) b.push_back(0);
  return b;
}

struct Format {
  std::uint16_t tag = 1;  // 1 = PCM, 3 = float, 0xFFFE = extensible
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 8000;
  std::uint16_t bits = 16;
  int blockAlign = -1;          // -1: channels * bits / 8
  std::uint16_t subFormat = 1;  // extensible only
};

inline Bytes FmtBody(const Format& f) {
  Bytes b;
  // With the defaults this is 1 * 16 / 8 = 2, and the byte rate below is 8000 * 2 = 16000.
  // Overriding blockAlign therefore changes the byte rate too.
  std::uint16_t align =
      f.blockAlign < 0 ? static_cast<std::uint16_t>(f.channels * f.bits / 8) : static_cast<std::uint16_t>(f.blockAlign);
  PutU16(b, f.tag);
  PutU16(b, f.channels);
  PutU32(b, f.sampleRate);
  PutU32(b, f.sampleRate * align);
  PutU16(b, align);
  PutU16(b, f.bits);
  if (f.tag == 0xFFFE) {
    // Counts the bytes that follow: 2 + 4 + 2 + 14 = 22, so the body grows from 16 bytes to 40.
    PutU16(b, 22);  // extension size
    PutU16(b, f.bits);
    PutU32(b, 0);  // channel mask
    PutU16(b, f.subFormat);
    static const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), std::begin(guidTail), std::end(guidTail));
  }
  return b;
}

inline Bytes SampleBytes(const std::vector<std::int16_t>& samples) {
  Bytes b;
  for (std::int16_t s : samples) PutU16(b, static_cast<std::uint16_t>(s));
  return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks, std::string_view form = "WAVE") {
  Bytes body;
  PutTag(body, form);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutTag(b, "RIFF");
  // Covers the form tag and the chunks but not this 8-byte header: a default Wav of 4 samples
  // gives 4 + 24 + 16 = 44.
  PutU32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Samples go out as 16-bit whatever f.bits says, so header and data agree only when `f` describes
// 16-bit PCM.
inline Bytes Wav(const Format& f, const std::vector<std::int16_t>& samples) {
  return Riff({Chunk("fmt ", FmtBody(f)), Chunk("data", SampleBytes(samples))});
}

inline std::vector<std::int16_t> Sine(int frames, int sampleRate, double hz, double amplitude = 0.5) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * i / sampleRate)));
  return s;
}

// Routes the default logger into memory for the life of the object.
class LogCapture {
 public:
  // The ring keeps the last 64 messages. `_previous` is read before the body swaps the default
  // logger, so nested captures must end in reverse order.
  LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)), _previous(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", _sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(_previous); }

  // Lines at or above `level`, formatted as "level: message".
  std::vector<std::string> Lines(spdlog::level::level_enum level = spdlog::level::trace) const {
    std::vector<std::string> lines;
    for (const auto& msg : _sink->last_raw())
      if (msg.level >= level) {
        auto name = spdlog::level::to_string_view(msg.level);
        lines.push_back(std::string(name.data(), name.size()) + ": " +
                        std::string(msg.payload.data(), msg.payload.size()));
      }
    return lines;
  }
  // Searches the formatted line, level name included, so the text "error" matches any error line.
  bool Has(spdlog::level::level_enum level, std::string_view text) const {
    for (const auto& line : Lines(level))
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
  std::shared_ptr<spdlog::logger> _previous;
};

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    _path =
        std::filesystem::temp_directory_path() / ("stampede-audio-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports a filesystem error without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace audiotest
