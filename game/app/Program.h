#pragma once
// The game program: sets up the engine and its subsystems, opens the start-up
// scene, runs game ticks of 1/60 s (windowed, drawn at up to 60 fps by the frame
// loop; headless, one tick after another as fast as the CPU allows) until the run
// ends, then writes the summary.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "game/app/Autoplay.h"
#include "game/app/FrameLoop.h"
#include "game/app/InstallLayout.h"
#include "game/app/Options.h"
#include "game/app/RunSummary.h"
#include "game/app/WindowMemory.h"
#include "game/replay/Replay.h"

union SDL_Event;

namespace engine {
class Engine;
class Gamepads;
class Window;
}  // namespace engine

class RunRecorder;
class RunPlayback;

class Program {
 public:
  explicit Program(Options options);
  ~Program();
  int Run();

 private:
  // The log to the terminal and to the log file, which names the data folder first.
  void SetUpLog() const;
  void KeepDriverCacheInDataFolder() const;
  // Where the content and the font are: --content, or installed beside the program,
  // or the source and build trees. The resource roots are its content roots.
  InstallLayout Layout() const;
  std::vector<std::filesystem::path> ContentRoots() const;
  void SetUpContent(engine::Engine& engine);
  // --replay: reads and checks the replay; false (after saying why) when it cannot play.
  bool LoadReplay();
  // --record: writes the run's replay; false when it cannot.
  bool WriteRecording();
  // Everything a run needs besides the window: data folder, services, components,
  // physics, the interface's camera.
  bool SetUpEngine(engine::Engine& engine);
  void Observe(engine::Engine& engine);
  int Validate();
  // Headless bot runs: notices each attempt's start and result, and ends the run
  // once the last attempt has its result. Called after every frame.
  void TrackAttempts(engine::Engine& engine);
  int Coins() const;
  bool StopRequested(engine::Engine& engine) const;
  // One run of the engine, from the start-up scene to its end; Run() may run another
  // (a watched best run, then the game again) in the same window.
  int RunSession(engine::Window* window, Autoplay::Mode botMode, std::chrono::steady_clock::time_point started);
  void ResetSession();
  // Wires the win screen's "Watch best run" of a freshly loaded level to the program.
  void OfferBestRun(engine::Engine& engine);
  // Around every tick, in both modes: the replay's input before it; after it the bot,
  // the attempts, and whether the run ends here.
  void BeforeTick(engine::Engine& engine);
  FrameLoop::Next AfterTick(engine::Engine& engine);
  void RunHeadless(engine::Engine& engine);
  void RunWindowed(engine::Engine& engine, engine::Window& window);
  // The exit code, the bot's result line, the replay and the summary.
  int Finish(engine::Engine& engine, double realSeconds);
  // Windowed: collects the window's pending SDL events for the input of the ticks to
  // come, and answers the window's own at once (F11, focus, minimise, close).
  void PollWindow(engine::Engine& engine, engine::Window& window, std::vector<SDL_Event>& events);
  void HandleWindowEvent(engine::Engine& engine, engine::Window& window, const SDL_Event& event);

  Options _options;
  RunSummary _summary;
  std::unique_ptr<class Autoplay> _bot;
  std::unique_ptr<RunRecorder> _recorder;  // every run but a playback records
  std::unique_ptr<RunPlayback> _playback;
  std::optional<Replay> _replay;  // --replay, read before the run
  int _seenLoads = 0;             // scene loads already looked at for a new attempt
  int64_t _attemptStartFrame = 0;
  int64_t _endAtFrame = -1;  // the bot's run ends at this frame
  int64_t _frameLimit = -1;  // --frames, or the bot's allowance; -1: none
  bool _resultPending = false;
  bool _unfinished = false;             // a bot run cut at its allowance
  bool _lastTick = false;               // --frames (or the allowance) reached: draw it, then end
  std::optional<int64_t> _drawnFrames;  // windowed runs only
  struct {
    bool wanted = false;
    int64_t frame = 1;
    bool taken = false;
    bool failed = false;
  } _shot;  // --screenshot of the tick --at-frame
  // Application pause follows the window: focus lost or minimised pauses.
  bool _focused = true;
  bool _minimized = false;
  bool _paused = false;
  bool _windowClosed = false;
  WindowMemory _windowMemory;                   // the window's place, kept across runs
  std::unique_ptr<engine::Gamepads> _gamepads;  // windowed runs: the controllers plugged in
  bool _keepWindowPlace = false;                // restored at the start, so written at the end
  std::optional<int> _watchLevel;               // the player asked to watch this level's best run
  bool _watching = false;                       // this session plays a best run for the player
  bool _stopWatching = false;                   // Esc while watching
  int _watchTail = 0;                           // ticks on the watched run's result
};

// Registers every component type content may name and installs the subsystems the
// game takes part in the frame with (animation, interface, physics); the program, the
// content check, the benchmarks and the tests all set an engine up through it.
void SetUpGame(engine::Engine& engine);
