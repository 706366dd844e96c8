#pragma once

#include "tools/synth/Signal.h"

#include <filesystem>
#include <string>

// Tools for judging the sounds without ears on the build machine: levels, the loop
// seam, and pictures (waveform over a log-frequency spectrogram; the samples on
// both sides of a loop's seam).
namespace synth {

struct SoundLevels {
  double seconds = 0.0;
  double peakDb = -120.0;  // dB below full scale
  double rmsDb = -120.0;
  double seamStep = 0.0;      // |last sample - first sample|, in full-scale units
  double typicalStep = 0.0;   // the 99.9th percentile of sample-to-sample steps
  double headRmsDb = -120.0;  // first and last 100 ms, to compare across the seam
  double tailRmsDb = -120.0;
};

SoundLevels Measure(const Signal& signal);
double PeakDbBetween(const Signal& signal, double from, double to);
std::string Describe(const std::string& name, const SoundLevels& levels, bool loops);
// The first `seconds` of what a player at `pitch` sounds like (linear interpolation).
Signal Pitched(const Signal& signal, double pitch, double seconds);

bool WriteSpectrogram(const std::filesystem::path& png, const Signal& signal);
bool WriteSeamPicture(const std::filesystem::path& png, const Signal& signal, double seconds);

}  // namespace synth
