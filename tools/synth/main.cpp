// stampede_synth: writes the game's sounds as WAV files into a content folder
// (the build runs it into the build tree), and on request a report for judging them.

#include "tools/synth/BackgroundMusic.h"
#include "tools/synth/SoundEffects.h"
#include "tools/synth/SoundReport.h"
#include "tools/synth/WavWriter.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The folders the game's audio manager reads: sounds loaded once at start
// ("Сaching", whose first letter is the Cyrillic capital ES), sounds loaded on
// every play, and music.
const std::string kCachedSounds =
    "Audio/Sounds/\xD0\xA1"
    "aching";
const std::string kLoadedSounds = "Audio/Sounds/NotCaching";
const std::string kMusic = "Audio/Music";

struct Clip {
  std::string folder;
  std::string name;
  std::function<synth::Signal()> make;
};

const std::vector<Clip>& Clips() {
  // The light's cue, shots, clicks and punches come often: cached. The purchase and
  // the win come seldom: loaded when played.
  static const std::vector<Clip> clips = {
      {kMusic, "Background", synth::MakeBackground},  {kCachedSounds, "run", synth::MakeRun},
      {kCachedSounds, "gun", synth::MakeGun},         {kCachedSounds, "button", synth::MakeButton},
      {kCachedSounds, "fight", synth::MakeFight},     {kLoadedSounds, "buy", synth::MakeBuy},
      {kLoadedSounds, "victory", synth::MakeVictory}, {kCachedSounds, "warning", synth::MakeWarning},
  };
  return clips;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Synthesizes Stoplight Stampede's music and sounds."};
  std::filesystem::path out;
  std::filesystem::path report;
  app.add_option("--out", out, "content folder to write Audio/... into")->required();
  app.add_option("--report", report, "also write levels and pictures of every sound here");
  CLI11_PARSE(app, argc, argv);

  std::ofstream levels;
  if (!report.empty()) {
    std::filesystem::create_directories(report);
    levels.open(report / "levels.txt");
  }
  bool ok = true;
  for (const Clip& clip : Clips()) {
    synth::Signal signal = clip.make();
    ok = synth::WriteWav(out / clip.folder / (clip.name + ".wav"), signal) && ok;
    if (report.empty()) continue;
    levels << synth::Describe(clip.name, synth::Measure(signal), signal.Loops()) << "\n";
    if (clip.name == "run") {
      // Red plays it at 0.4 for the clip's own length: what is heard, and what is cut.
      levels << "           after the red cue's cut (" << synth::kRunMotifShare * 100 << "% of the clip): peak "
             << synth::PeakDbBetween(signal, signal.Seconds() * synth::kRunMotifShare, signal.Seconds()) << " dBFS\n";
      ok = synth::WriteSpectrogram(report / "run_red.png", synth::Pitched(signal, 0.4, signal.Seconds())) && ok;
    }
    ok = synth::WriteSpectrogram(report / (clip.name + ".png"), signal) && ok;
    if (signal.Loops()) ok = synth::WriteSeamPicture(report / (clip.name + "_seam.png"), signal, 0.01) && ok;
  }
  if (!ok) std::cerr << "stampede_synth: some sounds were not written\n";
  return ok ? 0 : 1;
}
