/*
 * Reduces a finished signal to level figures and draws PNG pictures of it. The decibel figures go
 * through one conversion with a floor of -120, so silence gives a plain number instead of minus
 * infinity. Both pictures are painted into an RGB buffer in memory that drops pixels outside its
 * edges, then saved in one call whose success is returned. The spectrogram windows a stretch of
 * samples per column, transforms it in place and turns each level into a colour. The functions
 * keep no state between calls.
 */
#include "tools/synth/SoundReport.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

namespace synth {

namespace {

// The floor meets the formula without a jump, since 20 * log10(1e-6) is exactly -120.
double ToDb(double linear) { return linear > 1e-6 ? 20.0 * std::log10(linear) : -120.0; }

// The range is half-open and cut to the signal's end; an empty one reads as silence and never
// divides by zero.
double RmsDb(const Signal& s, std::size_t begin, std::size_t end) {
  end = std::min(end, s.Size());
  if (begin >= end) return -120.0;
  double sum = 0.0;
  for (std::size_t i = begin; i < end; ++i) sum += double(s[i]) * s[i];
  return ToDb(std::sqrt(sum / double(end - begin)));
}

// In-place radix-2 transform without scaling. The size must be a power of two, so the caller has
// to divide by a factor that suits its window.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Bit-reversal reordering: j counts upward with its bits mirrored, so for n = 8, i = 1 pairs
  // with 4 and i = 3 with 6. Testing i < j swaps each pair once; swapping again would undo it.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

struct Rgb {
  std::uint8_t r, g, b;
};

// Dark blue through purple and orange to pale yellow as the level rises.
Rgb Heat(double x) {
  x = std::clamp(x, 0.0, 1.0);
  const Rgb stops[] = {{4, 4, 16}, {40, 20, 110}, {150, 30, 120}, {235, 90, 40}, {250, 200, 60}, {255, 255, 220}};
  double at = x * 5.0;
  // The cap at 4 keeps i + 1 inside the six stops: x = 1 gives at = 5, i = 4 and f = 1, which is
  // the last colour.
  int i = std::min(4, static_cast<int>(at));
  double f = at - i;
  auto mix = [&](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + (b - a) * f); };
  return {mix(stops[i].r, stops[i + 1].r), mix(stops[i].g, stops[i + 1].g), mix(stops[i].b, stops[i + 1].b)};
}

class Picture {
 public:
  Picture(int width, int height) : _w(width), _h(height), _rgb(std::size_t(width) * height * 3, 0) {}
  void Set(int x, int y, Rgb c) {
    // Drawing code relies on this to let loud samples run off the picture.
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    std::size_t i = (std::size_t(y) * _w + x) * 3;
    _rgb[i] = c.r;
    _rgb[i + 1] = c.g;
    _rgb[i + 2] = c.b;
  }
  void VLine(int x, int y0, int y1, Rgb c) {
    if (y0 > y1) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) Set(x, y, c);
  }
  void HLine(int y, Rgb c) {
    for (int x = 0; x < _w; ++x) Set(x, y, c);
  }
  bool Save(const std::filesystem::path& path) const {
    return stbi_write_png(path.string().c_str(), _w, _h, 3, _rgb.data(), _w * 3) != 0;
  }

 private:
  int _w, _h;
  std::vector<std::uint8_t> _rgb;
};

}  // namespace

SoundLevels Measure(const Signal& s) {
  SoundLevels levels;
  levels.seconds = s.Seconds();
  levels.peakDb = ToDb(s.Peak());
  levels.rmsDb = RmsDb(s, 0, s.Size());
  std::vector<float> steps;
  steps.reserve(s.Size());
  for (std::size_t i = 1; i < s.Size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  if (!steps.empty()) {
    // For 10000 steps this is index 9990, leaving nine larger or equal ones above it. nth_element
    // puts that value in place without a full sort.
    std::size_t at = steps.size() * 999 / 1000;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(at), steps.end());
    levels.typicalStep = steps[at];
  }
  levels.seamStep = s.Size() > 1 ? std::abs(s[s.Size() - 1] - s[0]) : 0.0;
  std::size_t tenth = s.IndexAt(0.1);
  levels.headRmsDb = RmsDb(s, 0, tenth);
  // A signal shorter than 100 ms is measured whole for both head and tail; the test keeps the
  // unsigned subtraction from wrapping.
  levels.tailRmsDb = RmsDb(s, s.Size() > tenth ? s.Size() - tenth : 0, s.Size());
  return levels;
}

double PeakDbBetween(const Signal& s, double from, double to) {
  float peak = 0.0f;
  for (std::size_t i = s.IndexAt(from); i < std::min(s.IndexAt(to), s.Size()); ++i)
    peak = std::max(peak, std::abs(s[i]));
  return ToDb(peak);
}

std::string Describe(const std::string& name, const SoundLevels& l, bool loops) {
  char line[320];
  int used = std::snprintf(line, sizeof line, "%-10s %7.3f s  peak %6.1f dBFS  rms %6.1f dBFS", name.c_str(), l.seconds,
                           l.peakDb, l.rmsDb);
  if (loops && used > 0)
    std::snprintf(line + used, sizeof line - used,
                  "  loop: last/first 100 ms %.1f/%.1f dB, seam step %.4f (99.9%% of steps are below %.4f)",
                  l.tailRmsDb, l.headRmsDb, l.seamStep, l.typicalStep);
  return line;
}

bool WriteSpectrogram(const std::filesystem::path& png, const Signal& s) {
  // Both sizes are powers of two, as Fft needs. At 44100 Hz and at 22050 Hz the window lasts about
  // 46 ms, so the pictures stay comparable.
  const int fftSize = s.Rate() > 30000 ? 2048 : 1024;
  const int width = static_cast<int>(std::clamp<std::size_t>(s.Size() / 64, 480, 1600));
  const int waveHeight = 120;
  const int specHeight = 320;
  Picture picture(width, waveHeight + specHeight);
  const double perColumn = double(s.Size()) / width;

  // Waveform: min and max of each column's samples; the grey lines mark full scale.
  picture.HLine(2, {90, 90, 90});
  picture.HLine(waveHeight - 3, {90, 90, 90});
  for (int x = 0; x < width; ++x) {
    std::size_t a = static_cast<std::size_t>(x * perColumn);
    // With fewer samples than columns, perColumn is below 1 and the range could be empty; a + 1
    // gives each column at least one sample.
    std::size_t b = std::max(a + 1, static_cast<std::size_t>((x + 1) * perColumn));
    float lo = 0.0f, hi = 0.0f;
    for (std::size_t i = a; i < std::min(b, s.Size()); ++i) {
      lo = std::min(lo, s[i]);
      hi = std::max(hi, s[i]);
    }
    auto row = [&](float v) { return static_cast<int>((waveHeight - 1) * 0.5 * (1.0 - v * 0.96)); };
    picture.VLine(x, row(hi), row(lo), {120, 220, 160});
  }

  // Spectrogram, frequency on a log scale from 40 Hz to the Nyquist limit.
  const double nyquist = s.Rate() / 2.0;
  const double lowHz = 40.0;
  std::vector<double> window(fftSize);
  for (int i = 0; i < fftSize; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (fftSize - 1));
  std::vector<std::complex<double>> bins(fftSize);
  for (int x = 0; x < width; ++x) {
    long long centre = static_cast<long long>((x + 0.5) * perColumn);
    for (int i = 0; i < fftSize; ++i) {
      long long at = centre - fftSize / 2 + i;
      // Windows near either end reach past the signal and are filled with silence, so the first
      // and last columns keep their centres.
      double v = at >= 0 && at < static_cast<long long>(s.Size()) ? s[static_cast<std::size_t>(at)] : 0.0;
      bins[i] = v * window[i];
    }
    Fft(bins);
    for (int y = 0; y < specHeight; ++y) {
      // The top row is Nyquist and the bottom row 40 Hz, with equal ratios between neighbours. The
      // top row would land on bin fftSize / 2, so k is held one below it.
      double hz = lowHz * std::pow(nyquist / lowHz, double(specHeight - 1 - y) / (specHeight - 1));
      double bin = hz / nyquist * (fftSize / 2);
      int k = std::clamp(static_cast<int>(bin), 0, fftSize / 2 - 1);
      // A sine puts half its amplitude in the positive frequencies and the Hann window averages
      // one half, hence a peak of fftSize / 4.
      double magnitude = std::abs(bins[k]) / (fftSize / 4.0);  // a full-scale sine reads 0 dB
      double db = ToDb(magnitude);
      // Maps -90 dB to 0 and 0 dB to 1; Heat clamps what lies outside.
      picture.Set(x, waveHeight + y, Heat((db + 90.0) / 90.0));
    }
  }
  for (double guide : {100.0, 1000.0, 10000.0}) {
    // A guide above Nyquist would be drawn up in the waveform area.
    if (guide >= nyquist) continue;
    int y =
        waveHeight + static_cast<int>((specHeight - 1) * (1.0 - std::log(guide / lowHz) / std::log(nyquist / lowHz)));
    for (int x = 0; x < width; x += 4) picture.Set(x, y, {200, 200, 200});
  }
  return picture.Save(png);
}

Signal Pitched(const Signal& s, double pitch, double seconds) {
  Signal out(s.Rate(), seconds);
  for (std::size_t i = 0; i < out.Size(); ++i) {
    // At pitch 0.4, output sample 6 reads position 2.4: 0.6 of sample 2 plus 0.4 of sample 3.
    // Output stops being filled once there is no right-hand neighbour.
    double at = i * pitch;
    std::size_t a = static_cast<std::size_t>(at);
    if (a + 1 >= s.Size()) break;
    double f = at - a;
    out[i] = static_cast<float>(s[a] * (1.0 - f) + s[a + 1] * f);
  }
  return out;
}

bool WriteSeamPicture(const std::filesystem::path& png, const Signal& s, double seconds) {
  // The last `seconds` of the track, then its first `seconds`, as one line.
  const std::size_t side = std::min(s.IndexAt(seconds), s.Size() / 2);
  const int width = static_cast<int>(2 * side);
  const int height = 240;
  Picture picture(width, height);
  picture.HLine(height / 2, {60, 60, 60});
  for (int y = 0; y < height; ++y) picture.Set(static_cast<int>(side), y, {200, 60, 60});
  auto sampleAt = [&](int x) {
    // With side = 441, x = 440 reads the last sample and x = 441 the first.
    std::size_t i = x < static_cast<int>(side) ? s.Size() - side + x : static_cast<std::size_t>(x) - side;
    return s[i];
  };
  auto row = [&](float v) { return static_cast<int>((height - 1) * 0.5 * (1.0 - v / 0.75)); };
  // Each column joins a sample to the one before it, so a jump at the seam shows as a tall line in
  // column `side`.
  for (int x = 1; x < width; ++x) picture.VLine(x, row(sampleAt(x - 1)), row(sampleAt(x)), {230, 230, 120});
  return picture.Save(png);
}

}  // namespace synth
