#pragma once
// Recording and playback of runs at the input layer.
//
// A recording starts at the tick in which a level loads: it keeps the random state
// and the save's progress as they were when that tick began, and the input of that
// tick and of every later one. Every attempt is recorded this way; the best win of
// each level is kept in the data folder ("replays/level-N.replay"), and --record
// writes the whole run from its first level on.
//
// A playback runs the program from its start with the replay's seed and progress
// (in a scratch copy of the data folder, so nothing of the player's is touched). Until
// the first level load nothing is pressed; when that load is due the random state is
// put back and from then on each tick's input is the recorded one.
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/input/InputState.h"
#include "game/replay/Replay.h"

namespace engine {
class Engine;
class InputSystem;
}  // namespace engine

class RunRecorder {
 public:
  struct Identity {
    std::string gameVersion;
    // ContentDigest of the content played on: worked out beside the start (it reads
    // every content file) and waited for only when a run is written.
    std::shared_future<std::string> contentDigest;
    uint64_t seed = 1;
    int sessionCount = 0;
  };
  // `bestRunFolder` empty: no best runs are kept (a playback, for one). `wholeRun`:
  // keep every tick from the first level load on, for WholeRun (--record); without it
  // only the current attempt's ticks are kept, so a long run does not grow.
  RunRecorder(engine::InputSystem& input, Identity identity, std::filesystem::path bestRunFolder,
              bool wholeRun = false);
  ~RunRecorder();

  // Call before every tick: remembers how things stood, in case a level loads in it.
  void BeforeTick(engine::Engine& engine);
  // A level loaded in the tick just run (the program's attempt tracking sees it).
  void AttemptStarted(int levelNumber);
  // The attempt's result arrived in the tick being run; a win better than the kept
  // best of its level (more survivors, or as many in fewer ticks) replaces it.
  void AttemptEnded(const std::string& result, int survivors);

  // Everything from the first level load on; none before any level loaded, or when
  // the whole run was not asked to be kept.
  std::optional<Replay> WholeRun(const std::string& result, int survivors) const;

 private:
  struct Start {
    std::vector<uint64_t> randomState;
    int32_t levelNumber = 1, coins = 0, firstStart = 0;
    bool forcedLevel = false, toggleToRun = false;
  };
  Replay From(const Start& start, size_t firstTick, size_t endTick) const;

  engine::InputSystem& _input;
  Identity _identity;
  std::filesystem::path _bestRunFolder;
  bool _wholeRun = false;
  std::vector<engine::TickInput> _ticks;  // every tick of the run, or of the attempt
  engine::RandomSource _tickStartRandom;  // the random source as the current tick began
  int32_t _tickStartFirstStart = 0;       // the save's first-start mark then (set once, early)
  std::optional<Start> _firstStart;       // the first level load
  size_t _firstTick = 0;
  std::optional<Start> _attemptStart;  // the current attempt
  size_t _attemptTick = 0;
  int _attemptLevel = 0;
};

class RunPlayback {
 public:
  // Installs itself as the input system's playback.
  RunPlayback(engine::InputSystem& input, Replay replay);
  ~RunPlayback();

  // Call before every tick: the first level load that is due puts the random state back.
  void BeforeTick(engine::Engine& engine);
  // Every recorded tick has been played.
  bool Finished() const { return _anchored && _next >= _replay.ticks.size(); }
  const Replay& Recorded() const { return _replay; }

 private:
  bool Feed(engine::TickInput& tick);

  engine::InputSystem& _input;
  Replay _replay;
  bool _anchored = false;
  size_t _next = 0;
};

// The save and preference files a playback starts from, written into `scratch` (which
// is emptied first): the replay's progress, the player's own preferences with the
// replay's session count. False when the folder cannot be made.
bool PrepareScratchFolder(const std::filesystem::path& scratch, const std::filesystem::path& playerFolder,
                          const Replay& replay);
