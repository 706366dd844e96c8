#pragma once
// The program's command line.
#include <cstdint>
#include <optional>
#include <string>

struct Options {
  bool headless = false;
  std::string autoplay;  // "", "win", "lose", "idle", "random"
  int64_t frames = -1;   // stop after this many frames; -1: no limit
  uint64_t seed = 1;
  std::optional<int> level;
  int levels = 1;        // attempts in a row with --autoplay
  std::string dataDir;
  std::string contentDir;
  std::string summaryFile;
  std::string screenshotFile;
  int64_t atFrame = -1;
  std::string scene;     // open this scene instead of the start-up scene
  std::string analyticsEndpoint;
  bool validateContent = false;
  bool fullscreen = false;
  bool noSound = false;
};

// Parses argv; returns the exit code to stop with (0 for --help/--version) or none to run.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);
