#pragma once
// A recorded run: where it started (seed, random state, the save's progress, the game
// and content it was made with) and the input of every game tick from the first
// level load on. The file is small and versioned: a header, then the ticks as runs
// of identical input, each storing only what changed, and a checksum over it all.
//
// ParseReplay takes untrusted bytes (a file from anywhere) and never trusts a count
// or a length it reads; anything wrong gives a message, never a crash.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/input/InputState.h"

struct Replay {
  static constexpr uint16_t FormatVersion = 1;

  std::string gameVersion;    // STAMPEDE_VERSION of the program that recorded it
  std::string contentDigest;  // ContentDigest of the content it was played on
  uint64_t seed = 1;          // the program's --seed
  // The random source at the start of the tick in which the recording begins (the
  // level load); its text form split into words (see RandomSource::State).
  std::vector<uint64_t> randomState;
  // The save's progress at that moment.
  int32_t levelNumber = 1;
  int32_t coins = 0;
  int32_t firstStart = 0;
  int32_t sessionCount = 0;  // the preference store's count of sessions before this one
  int32_t forcedLevel = 0;   // the --level the run was made with; 0: the save's level
  bool toggleToRun = false;  // presses were read with toggle to run on
  // What the recorded run ended with, for lists and the "best run" rule.
  std::string result = "none";
  int32_t survivors = 0;
  // The window the input was read in (window pixels); a playback in another size
  // scales the positions to it.
  int32_t windowWidth = 540;
  int32_t windowHeight = 960;
  // Input per tick. Only where a press goes down or up is a position kept (it is all
  // the interface reads); the ticks between carry the last one.
  std::vector<engine::TickInput> ticks;
};

struct ReplayParseResult {
  std::optional<Replay> replay;
  std::string error;  // set when replay is none
};

// Reads a replay from its bytes; refuses anything damaged, truncated, of another
// format version or with values out of range.
ReplayParseResult ParseReplay(std::span<const uint8_t> bytes);
std::vector<uint8_t> SerializeReplay(const Replay& replay);

// File helpers: the error names the file. Writing replaces the file atomically.
ReplayParseResult ReadReplayFile(const std::filesystem::path& file);
bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay);

// Why this replay cannot be played with this program and content, or empty when it
// can ("made with game version 0.3.0, this is 0.4.0").
std::string ReplayMismatch(const Replay& replay, const std::string& gameVersion, const std::string& contentDigest);

// The replay of the best win of `levelNumber`, kept in the data folder.
std::filesystem::path BestRunFile(const std::filesystem::path& dataFolder, int levelNumber);

// A digest of every file under the content folders (names and bytes), in a stable
// order, as 16 hex digits. Two folders with the same files give the same digest.
std::string ContentDigest(const std::vector<std::filesystem::path>& roots);
