/*
 * Builds the whole WAV image in a byte vector, header first and samples after, then writes it to
 * disk in one go. The peak is tested before anything else, so a signal that would clip leaves an
 * existing file untouched.
 */
#include "tools/synth/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace synth {

namespace {

// Low byte first, as WAV requires, whatever the machine's own byte order.
void PutU16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Signal& signal) {
  if (signal.Peak() >= 1.0f) {
    std::cerr << "stampede_synth: " << path.string() << " would clip (peak " << signal.Peak() << ")\n";
    return false;
  }
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(signal.Size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // Counts what follows this field: 100 samples make 200 data bytes, 236 here and a 244-byte file.
  PutU32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutU32(b, 16);
  PutU16(b, 1);  // integer PCM
  PutU16(b, 1);  // mono
  PutU32(b, static_cast<std::uint32_t>(signal.Rate()));
  PutU32(b, static_cast<std::uint32_t>(signal.Rate()) * 2);
  PutU16(b, 2);
  PutU16(b, 16);
  PutTag(b, "data");
  PutU32(b, dataBytes);
  for (float s : signal.Samples()) {
    // The peak test keeps this within 16 bits. For example, -0.5 rounds to -16384 and is stored as
    // 0xC000.
    long v = std::lround(static_cast<double>(s) * 32767.0);
    PutU16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  }
  // The error code only stops an exception; a folder that could not be made shows up as a failed
  // stream below.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!file) {
    std::cerr << "stampede_synth: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

}  // namespace synth
