#pragma once
// The program's command line: one table of options that gives both --help and the
// manual page stampede.6.
#include <cstdint>
#include <optional>
#include <string>

namespace CLI {
class App;
}

// Window pixels, from --size WxH.
struct WindowSize {
  int width = 0;
  int height = 0;
};

struct Options {
  bool headless = false;
  std::string autoplay;  // "", "win", "lose", "idle", "random", "human"
  float skill = 0.5f;    // of the human bot, 0..1
  int64_t frames = -1;   // stop after this many frames; -1: no limit
  uint64_t seed = 1;
  std::optional<int> level;
  int levels = 1;  // attempts in a row with --autoplay
  std::string dataDir;
  std::string contentDir;
  std::string summaryFile;
  std::string screenshotFile;
  int64_t atFrame = -1;
  std::string scene;  // open this scene instead of the start-up scene
  std::string analyticsEndpoint;
  bool validateContent = false;
  bool fullscreen = false;
  std::optional<WindowSize> windowSize;  // the window's default size when none
  bool noSound = false;
  bool debugView = false;  // the F3 view shown from the start
  std::string recordFile;  // write the run's replay here
  std::string replayFile;  // play this replay instead of live input
};

// The program's exit codes beyond 0, with the words the manual gives them.
enum ExitCode : int {
  ExitProblems = 1,    // the content check found problems
  ExitContent = 2,     // bad content or arguments
  ExitWrite = 3,       // an output file or the data folder could not be written
  ExitNoWindow = 4,    // no window could be opened
  ExitUnfinished = 5,  // a bot run that never reached its last result
};

// Adds every option to `app`, bound to the fields of `out`: the one table both the
// help text and the manual page are made from.
void AddOptions(CLI::App& app, Options& out);

// "720x1280" as a window size, each side 64 to 16384 pixels.
std::optional<WindowSize> ParseWindowSize(const std::string& text);

// Parses argv; returns the exit code to stop with (0 for --help/--version) or none to run.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

// The manual page stampede.6 in roff, made from the option table.
std::string ManPage();
