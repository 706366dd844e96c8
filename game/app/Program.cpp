#include "game/app/Program.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/core/ContentError.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Gamepads.h"
#include "engine/input/InputSystem.h"
#include "engine/input/QuitSignal.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/FramePacer.h"
#include "engine/render/MeshRenderer.h"  // the render system's component set needs the whole type
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Autoplay.h"
#include "game/app/ContentValidator.h"
#include "game/app/DebugView.h"
#include "game/app/InstallLayout.h"
#include "game/app/RunReplays.h"
#include "game/app/WindowMemory.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/save/SaveManager.h"
#include "game/services/AmplitudeManager.h"
#include "game/services/PlayerOptions.h"
#include "game/services/ServicesSetup.h"
#include "game/ui/UIWinScreen.h"

namespace fs = std::filesystem;

namespace {

// Drawing never runs faster than this; the game itself runs in ticks of 1/60 s.
constexpr double MaxFramesPerSecond = 60.0;
// Ticks a watched best run stays on its result before the game comes back.
constexpr int WatchTailTicks = 150;
constexpr float TickStep = static_cast<float>(FrameLoop::TickSeconds);
// 1 (the default) lets the world's resolution drop, down to half the pixels, to keep 60 fps.
constexpr std::string_view DynamicResolutionPreference = "dynamicResolution";

// Frames the bot stays on the last result screen before the run ends, so the win's
// coins and the analytics of the result are in.
constexpr int64_t ResultFrames = 90;
// A bot run without --frames still ends: ten minutes of play per attempt.
constexpr int64_t BotFramesPerAttempt = 36000;

template <class F>
struct AtExit {
  F run;
  ~AtExit() { run(); }
};
template <class F>
AtExit(F) -> AtExit<F>;  // clang before 17 deduces no aggregate's arguments by itself

// Takes the services down before the engine goes (the haptics read its frame count).
struct ServicesGuard {
  ~ServicesGuard() { StopServices(); }
};

// The program's resident memory now, from the kernel's own count (0 when unknown).
long ResidentKilobytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

Program::Program(Options options) : _options(std::move(options)) {}
Program::~Program() = default;

InstallLayout Program::Layout() const {
  fs::path programDir;
  if (char* base = SDL_GetBasePath()) {
    programDir = base;
    SDL_free(base);
  }
  return FindInstallLayout(_options.contentDir, programDir);
}

std::vector<fs::path> Program::ContentRoots() const { return Layout().contentRoots; }

void Program::SetUpContent(engine::Engine& engine) { engine.Resources().SetRoots(ContentRoots()); }

bool Program::LoadReplay() {
  ReplayParseResult read = ReadReplayFile(_options.replayFile);
  if (!read.replay) {
    spdlog::error("the replay cannot be played: {}", read.error);
    return false;
  }
  const std::string mismatch = ReplayMismatch(*read.replay, STAMPEDE_VERSION, ContentDigest(ContentRoots()));
  if (!mismatch.empty()) {
    spdlog::error("the replay {} cannot be played: {}", _options.replayFile, mismatch);
    return false;
  }
  _replay = std::move(read.replay);
  return true;
}

bool Program::WriteRecording() {
  const AttemptResult last = _summary.Attempts().empty() ? AttemptResult{} : _summary.Attempts().back();
  std::optional<Replay> run = _recorder ? _recorder->WholeRun(last.result, last.survivors) : std::nullopt;
  if (!run) {
    spdlog::error("no level was loaded; {} was not written", _options.recordFile);
    return false;
  }
  if (!WriteReplayFile(_options.recordFile, *run)) return false;
  spdlog::info("replay of {} ticks written to {}", run->ticks.size(), _options.recordFile);
  return true;
}

bool Program::SetUpEngine(engine::Engine& engine) {
  engine.Rng().Seed(_replay ? _replay->seed : _options.seed);
  SetUpContent(engine);
  auto folder = engine::DataFolder::Open(_options.dataDir);
  if (!folder && !_replay) {
    // A folder that cannot be made (a file in its place, a read-only parent) costs this
    // session's progress, not the session: the game tells the player on screen.
    const fs::path path = engine::DataFolder::Resolve(_options.dataDir);
    if (path.empty()) return false;
    spdlog::error("progress will not be saved this session; name a writable folder with --data-dir");
    folder = engine::DataFolder::Unchecked(path);
  }
  if (!folder) return false;
  const fs::path playerFolder = folder->Path();
  ServicesSettings services;
  services.silent = _options.headless || _options.noSound;
  if (_replay) {
    // A playback plays in a scratch copy: the player's progress, preferences and
    // analytics stay as they are, and nothing leaves the machine.
    const fs::path scratch = folder->File("replay-playback");
    if (scratch.empty() || !PrepareScratchFolder(scratch, playerFolder, *_replay)) return false;
    folder = engine::DataFolder::Open(scratch);
    if (!folder) return false;
  } else {
    services.analyticsEndpoint = _options.analyticsEndpoint;
  }
  engine.SetDataPath(folder->Path());
  StartServices(engine, *folder, services);
  SetUpGame(engine);
  const InstallLayout layout = Layout();
  engine.Add<engine::ui::UiSystem>().SetFontPath(layout.font, layout.fontAtlas);
  PlayerOptions::Apply(engine);
  LevelController::ForcedLevel.reset();
  if (_replay && _replay->forcedLevel > 0) LevelController::ForcedLevel = _replay->forcedLevel;
  if (!_replay && _options.level) LevelController::ForcedLevel = *_options.level;

  auto& input = engine.Add<engine::InputSystem>();
  if (_replay) {
    _playback = std::make_unique<RunPlayback>(input, *_replay);
  } else {
    RunRecorder::Identity identity;
    identity.gameVersion = STAMPEDE_VERSION;
    identity.contentDigest =
        std::async(std::launch::async, [roots = ContentRoots()] { return ContentDigest(roots); }).share();
    identity.seed = _options.seed;
    identity.sessionCount = engine::PreferenceStore::Shared().GetInt(AmplitudeManager::kSessionCountKey, 0);
    _recorder = std::make_unique<RunRecorder>(input, std::move(identity), playerFolder, !_options.recordFile.empty());
  }
  return true;
}

int Program::Coins() const {
  SaveManager* save = SaveManager::Instance();
  return save ? save->GetInt(SaveKey::CoinValue, 0) : 0;
}

void Program::Observe(engine::Engine& engine) {
  // The record of every event grows all run long; it is kept only for a summary.
  const bool record = !_options.summaryFile.empty();
  EventManager::SetObserver([this, &engine, record](CustomEventType type, const EventPayload* payload) {
    if (record) _summary.RecordEvent(engine.Clock().frameCount, type, payload);
    if (_bot) _bot->Notice(type, payload);
    if ((type == CustomEventType::OnWin || type == CustomEventType::OnLose) && _resultPending) {
      AttemptResult& a = _summary.Attempts().back();
      a.result = type == CustomEventType::OnWin ? "win" : "lose";
      a.survivors = type == CustomEventType::OnWin && payload ? payload->GetInt("playerValue") : 0;
      a.frames = engine.Clock().frameCount - _attemptStartFrame;
      _resultPending = false;
      if (_recorder) _recorder->AttemptEnded(a.result, a.survivors);
      // One line per attempt of a bot's run: long runs (scripts/soak.sh) read the
      // memory they hold from it.
      if (_bot)
        spdlog::info("attempt {}: {} at level {}, resident memory {} kB", _summary.Attempts().size(), a.result,
                     a.levelNumber, ResidentKilobytes());
    }
  });
  if (!record) return;
  engine::AnalyticsClient::SetObserver([this](const engine::LoggedEvent& e) {
    nlohmann::json properties = nlohmann::json::object();
    for (const auto& [key, value] : e.properties) properties[key] = value;
    _summary.RecordAnalytics(e.name, std::move(properties));
  });
}

void Program::TrackAttempts(engine::Engine& engine) {
  // Every attempt is a fresh load of the game scene, whose level is built in the frame
  // it loads; other scenes have no level logic. Only a load is worth a search.
  LevelLogic* logic = nullptr;
  if (engine.Scenes().LoadCount() != _seenLoads) {
    _seenLoads = engine.Scenes().LoadCount();
    logic = engine.FindObjectOfType<LevelLogic>();
  }
  if (logic) {
    if (!_summary.Attempts().empty()) _summary.Attempts().back().coinsAfter = Coins();
    _attemptStartFrame = engine.Clock().frameCount;
    _resultPending = true;
    AttemptResult a;
    LevelController* levels = LevelController::Instance();
    a.levelNumber = levels ? levels->CurrentLevel() : 0;
    a.levelBuilt = logic->LevelIndex();
    a.coinsBefore = Coins();
    _summary.Attempts().push_back(a);
    if (_recorder) _recorder->AttemptStarted(a.levelNumber);
    if (_bot) _bot->WantAnotherAttempt(false);
    OfferBestRun(engine);
  }
  if (_summary.Attempts().empty() || _resultPending || !_bot) return;
  _summary.Attempts().back().coinsAfter = Coins();
  if (static_cast<int>(_summary.Attempts().size()) < _options.levels) {
    _bot->WantAnotherAttempt(true);
  } else if (_endAtFrame < 0) {
    _endAtFrame = engine.Clock().frameCount + ResultFrames;
  }
}

void Program::OfferBestRun(engine::Engine& engine) {
  // Only a player at a window can watch; a playback offers nothing.
  if (_options.headless || _playback || _bot) return;
  auto* win = engine.FindObjectOfType<UI::UIWinScreen>();
  if (!win) return;
  engine::Engine* running = &engine;
  win->OnWatchBestRun = [this, running](int level) {
    _watchLevel = level;
    running->RequestQuit();
  };
  win->bestRunFolder = engine.DataPath();
}

int Program::Validate() {
  engine::Engine engine;
  SetUpContent(engine);
  SetUpGame(engine);
  std::vector<std::string> problems = ValidateContent(engine);
  for (const std::string& p : problems) std::printf("%s\n", p.c_str());
  if (problems.empty()) std::printf("content: no problems\n");
  return problems.empty() ? 0 : ExitProblems;
}

void Program::PollWindow(engine::Engine& engine, engine::Window& window, std::vector<SDL_Event>& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    events.push_back(event);
    HandleWindowEvent(engine, window, event);
    if (_gamepads) _gamepads->Handle(event);
  }
  const bool paused = !_focused || _minimized;
  if (paused != _paused) {
    _paused = paused;
    engine.SendApplicationPause(paused);
  }
}

void Program::HandleWindowEvent(engine::Engine& engine, engine::Window& window, const SDL_Event& event) {
  _windowMemory.Notice(window, event);
  switch (event.type) {
    case SDL_QUIT: _windowClosed = true; break;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) window.ToggleFullscreen();
      if (event.key.keysym.sym == SDLK_F3 && event.key.repeat == 0)
        if (DebugView* view = engine.Components<DebugView>().First()) view->Toggle();
      // Esc ends a watched run (the replay's own input drives everything else).
      if (event.key.keysym.sym == SDLK_ESCAPE && _watching) _stopWatching = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: _focused = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _focused = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: _minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: _minimized = false; break;
        case SDL_WINDOWEVENT_CLOSE: _windowClosed = true; break;
        default: break;
      }
      break;
    default: break;
  }
}

bool Program::StopRequested(engine::Engine& engine) const {
  return engine.QuitRequested() || engine::QuitSignal::Requested() || _windowClosed || _stopWatching;
}

void Program::BeforeTick(engine::Engine& engine) {
  if (_recorder) _recorder->BeforeTick(engine);
  if (_playback) _playback->BeforeTick(engine);
}

FrameLoop::Next Program::AfterTick(engine::Engine& engine) {
  const int64_t frame = engine.Clock().frameCount;
  if (_bot) {
    _bot->EndFrame(TickStep);
    TrackAttempts(engine);
    if (_endAtFrame >= 0 && frame >= _endAtFrame) return FrameLoop::Next::End;
  } else {
    TrackAttempts(engine);
  }
  // A watched run lingers on its result for a moment before the game comes back.
  if (_playback && _playback->Finished() && (!_watching || ++_watchTail > WatchTailTicks)) return FrameLoop::Next::End;
  if (_shot.wanted && frame == _shot.frame) return FrameLoop::Next::Draw;
  if (_frameLimit >= 0 && frame >= _frameLimit) {
    if (_options.frames < 0) {
      spdlog::error("the bot's run did not end by itself after {} frames", frame);
      _unfinished = true;
    }
    // The last tick is still drawn.
    _lastTick = true;
    return FrameLoop::Next::Draw;
  }
  return FrameLoop::Next::Tick;
}

void Program::RunHeadless(engine::Engine& engine) {
  while (!StopRequested(engine)) {
    BeforeTick(engine);
    engine.RunFrame(TickStep);
    if (AfterTick(engine) == FrameLoop::Next::End || _lastTick) break;
  }
}

void Program::RunWindowed(engine::Engine& engine, engine::Window& window) {
  auto& input = engine.Add<engine::InputSystem>();
  engine::FramePacer pacer(MaxFramesPerSecond);
  auto* render = engine.Get<engine::RenderSystem>();
  FrameLoop* running = nullptr;
  FrameLoop loop({
      .now = [] { return static_cast<double>(SDL_GetTicks64()) / 1000.0; },
      .poll = [&](std::vector<SDL_Event>& events) { PollWindow(engine, window, events); },
      .deliver = [&](const SDL_Event& event) { input.FeedSdlEvent(event); },
      .tick =
          [&] {
            if (StopRequested(engine)) return FrameLoop::Next::End;
            BeforeTick(engine);
            engine.Tick(TickStep);
            return AfterTick(engine);
          },
      .draw =
          [&] {
            engine::TimeState& clock = engine.Clock();
            clock.drawnFrameCount = running->DrawnFrames();
            clock.ticksPerDrawnFrame = running->TicksLastFrame();
            clock.drawnFrameSeconds = static_cast<float>(running->LastFrameSeconds());
            engine.Draw();
            if (_shot.wanted && clock.frameCount == _shot.frame) {
              // Read before the swap: the back buffer holds the finished frame, interface included.
              _shot.taken = true;
              _shot.failed = !engine::Screenshot::Save(window.DrawableSize(), _options.screenshotFile);
              if (!_shot.failed)
                spdlog::info("screenshot of frame {} written to {}", _shot.frame, _options.screenshotFile);
              return false;
            }
            window.SendFrame();
            return !_lastTick;
          },
      .drawnInTime = [&] { return window.WaitForSent(pacer.NextRelease()); },
      .present = [&] { window.SwapBuffers(); },
      .wait =
          [&] {
            const int target = engine.Clock().targetFrameRate;
            pacer.SetTargetFps(target > 0 ? std::min<double>(target, MaxFramesPerSecond) : MaxFramesPerSecond);
            const double shown = pacer.Wait();
            // The fallback to fewer pixels judges the frames the player is shown; a
            // paused game's frames (a window in the background) say nothing of play.
            if (render && !_paused) render->FrameShown(shown, 1.0 / pacer.TargetFps());
          },
  });
  running = &loop;
  while (loop.RunFrame()) {}
  _drawnFrames = loop.DrawnFrames();
}

void Program::SetUpLog() const {
  // The log lives in the data folder, beside the save: the game writes nowhere else.
  const fs::path dataFolder = engine::DataFolder::Resolve(_options.dataDir);
  const fs::path logFile = dataFolder.empty() ? fs::path() : dataFolder / engine::Log::kFileName;
  engine::Log::Setup(spdlog::level::info, logFile);
  spdlog::info("stampede {}: data folder {}, log {}", STAMPEDE_VERSION, dataFolder.string(),
               logFile.empty() ? "terminal only" : logFile.string());
}

void Program::KeepDriverCacheInDataFolder() const {
  // Mesa keeps the shaders it compiled for the window in a cache of its own, by default
  // in ~/.cache; the game keeps it in its data folder with everything else it writes.
  // A cache folder the player named for the driver is left as it is.
  if (std::getenv("MESA_SHADER_CACHE_DIR") || std::getenv("MESA_GLSL_CACHE_DIR")) return;
  const fs::path dataFolder = engine::DataFolder::Resolve(_options.dataDir);
  if (!dataFolder.empty()) setenv("MESA_SHADER_CACHE_DIR", (dataFolder / "shader-cache").c_str(), 0);
}

int Program::Run() {
  auto started = std::chrono::steady_clock::now();
  SetUpLog();
  if (_options.validateContent) return Validate();
  Autoplay::Mode botMode = Autoplay::Mode::Idle;
  if (!_options.autoplay.empty() && !Autoplay::ParseMode(_options.autoplay, botMode)) {
    spdlog::error("--autoplay takes win, lose, idle, random or human, not '{}'", _options.autoplay);
    return ExitContent;
  }
  _shot.wanted = !_options.screenshotFile.empty();
  _shot.frame = std::max<int64_t>(_options.atFrame, 1);
  if (_shot.wanted && _options.headless) {
    spdlog::error("--screenshot needs a window; leave out --headless (use xvfb-run or SDL_VIDEODRIVER=offscreen)");
    return ExitContent;
  }
  if (!_options.replayFile.empty() && !_options.autoplay.empty()) {
    spdlog::error("--replay plays a recorded run; it cannot be combined with --autoplay");
    return ExitContent;
  }
  if (!_options.replayFile.empty() && !LoadReplay()) return ExitContent;
  if (_shot.wanted && _options.frames >= 0 && _options.frames < _shot.frame) {
    spdlog::error("--frames {} ends the run before --at-frame {}", _options.frames, _shot.frame);
    return ExitContent;
  }

  // Ctrl+C and SIGTERM quit through the normal path, so the save is written.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  engine::QuitSignal::Install();
  // A file-size limit fails a write (which the writers report) instead of killing the game.
  std::signal(SIGXFSZ, SIG_IGN);

  // Opened before the engine and closed after it: the render system's GL objects die
  // with the engine and need the context until then.
  std::unique_ptr<engine::Window> window;
  if (!_options.headless) {
    engine::WindowSettings settings;
    settings.fullscreen = _options.fullscreen;
    if (_options.windowSize) settings.size = {_options.windowSize->width, _options.windowSize->height};
    // A screenshot or a window of a named size opens as asked; a player's window opens
    // where it was left, and the first time fitted to the display.
    _keepWindowPlace = !_shot.wanted && !_options.windowSize;
    engine::WindowPlacement place{std::nullopt, settings.size, settings.fullscreen, 0};
    if (_keepWindowPlace) {
      place = engine::PlaceWindow(WindowMemory::ReadFromDataFolder(_options.dataDir),
                                  engine::Window::UsableDisplayAreas(), settings.size);
      settings.size = place.size;
      settings.position = place.position;
      settings.display = place.display;
      settings.fullscreen = settings.fullscreen || place.fullscreen;
    }
    KeepDriverCacheInDataFolder();
    window = engine::Window::Open(settings);
    if (!window) {
      spdlog::error("no window could be opened; run with --headless to play without one");
      return ExitNoWindow;
    }
    // Without a display SDL falls back to drawing off screen: nobody would see the game
    // while it plays at real speed. Only a run that asks for such a driver gets one.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (!asked || driver != asked)) {
      window.reset();
      spdlog::error(
          "no display found (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless to play "
          "without a window");
      return ExitNoWindow;
    }
    _windowMemory.Opened(*window, place);
    // Controllers present now arrive as added events; later ones as they are plugged in.
    _gamepads = std::make_unique<engine::Gamepads>();
  }

  int code = RunSession(window.get(), botMode, started);
  // "Watch best run" ended the run (its save written); the best run plays in a session
  // of its own in the same window, then the game goes on from where the player was.
  while (code == 0 && _watchLevel && !_windowClosed && !engine::QuitSignal::Requested()) {
    const int level = *_watchLevel;
    _watchLevel.reset();
    const Options player = _options;
    _options.summaryFile.clear();
    _options.recordFile.clear();
    _options.replayFile = BestRunFile(engine::DataFolder::Resolve(_options.dataDir), level).string();
    if (LoadReplay()) {
      ResetSession();
      _watching = true;
      RunSession(window.get(), botMode, std::chrono::steady_clock::now());
      _watching = false;
    }
    _options = player;
    _replay.reset();
    ResetSession();
    if (_windowClosed) break;
    code = RunSession(window.get(), botMode, std::chrono::steady_clock::now());
  }
  return code;
}

void Program::ResetSession() {
  _summary = RunSummary();
  _bot.reset();
  _seenLoads = 0;
  _attemptStartFrame = 0;
  _endAtFrame = -1;
  _frameLimit = -1;
  _resultPending = false;
  _unfinished = false;
  _drawnFrames.reset();
  _shot.wanted = false;  // the screenshot belongs to the first session
  _stopWatching = false;
  _watchTail = 0;
}

int Program::RunSession(engine::Window* window, Autoplay::Mode botMode, std::chrono::steady_clock::time_point started) {
  try {
    engine::Engine engine;
    // The recorder and the playback hold on to the engine's input: they go first.
    AtExit dropReplays{[this] {
      _recorder.reset();
      _playback.reset();
    }};
    // Subsystems take part in the frame in the order they are added: input first, the
    // 3D drawing before anything that draws over it (the interface, added with the
    // game's components).
    auto& input = engine.Add<engine::InputSystem>();
    if (window) {
      input.SetWindowSize(window->Size());
      engine.Add<engine::RenderSystem>(*window);
    }
    ServicesGuard services;
    if (!SetUpEngine(engine)) {
      spdlog::error("the data folder cannot be used; name another with --data-dir");
      return ExitWrite;
    }
    // A picture asked for is drawn at full size, whatever the setting.
    if (auto* render = engine.Get<engine::RenderSystem>())
      render->SetDynamicResolution(!_shot.wanted &&
                                   engine::PreferenceStore::Shared().GetInt(DynamicResolutionPreference, 1) != 0);
    // The level designer's view: windowed runs only, hidden unless asked for.
    if (window) DebugView::Install(engine).SetShown(_options.debugView);
    if (!_options.autoplay.empty()) {
      _bot = std::make_unique<Autoplay>(input, botMode, _options.seed, Autoplay::EyesOn(engine), _options.skill);
    }
    Observe(engine);
    _frameLimit = _options.frames;
    if (_bot && _frameLimit < 0) _frameLimit = BotFramesPerAttempt * std::max(1, _options.levels);

    auto& scenes = engine.Scenes();
    scenes.LoadBuildSettings();
    int first = 0;
    if (!_options.scene.empty()) {
      first = scenes.BuildIndexOf(_options.scene);
      if (first < 0) {
        spdlog::error("scene '{}' is not in the build order", _options.scene);
        EventManager::SetObserver(nullptr);
        return ExitContent;
      }
    }
    scenes.LoadSceneNow(first);

    // With a controller connected the game's vibrations are felt as rumble; they are
    // recorded all the same.
    if (_gamepads) {
      engine::Haptics::Shared().SetRumble(
          [pads = _gamepads.get()](const engine::HapticPulse& pulse) { pads->Rumble(pulse); });
    }
    AtExit noRumble{[] { engine::Haptics::Shared().SetRumble(nullptr); }};
    if (window)
      RunWindowed(engine, *window);
    else
      RunHeadless(engine);
    if (window && _keepWindowPlace)
      WindowMemory::Write(engine::PreferenceStore::Shared(), _windowMemory.Current(*window));
    engine.SendApplicationQuit();

    const int code = Finish(engine, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    EventManager::SetObserver(nullptr);
    engine::AnalyticsClient::SetObserver(nullptr);
    return code;
  } catch (const engine::ContentError& e) {
    EventManager::SetObserver(nullptr);
    engine::AnalyticsClient::SetObserver(nullptr);
    spdlog::error("content: {}", e.what());
    return ExitContent;
  }
}

int Program::Finish(engine::Engine& engine, double realSeconds) {
  int code = 0;
  if (_shot.wanted && !_shot.taken) {
    spdlog::error("the run ended before frame {}; no screenshot was written", _shot.frame);
    code = ExitWrite;
  }
  if (_shot.failed) code = ExitWrite;
  if (_unfinished) code = ExitUnfinished;
  if (!_options.recordFile.empty() && !WriteRecording()) code = ExitWrite;
  const int coinsBefore = _summary.Attempts().empty() ? Coins() : _summary.Attempts().front().coinsBefore;
  if (_bot || _playback) {
    const AttemptResult last = _summary.Attempts().empty() ? AttemptResult{} : _summary.Attempts().back();
    std::printf("result: %s at level %d (built %d), %d survivors, coins %d -> %d, %lld frames\n", last.result.c_str(),
                last.levelNumber, last.levelBuilt, last.survivors, coinsBefore, Coins(),
                static_cast<long long>(engine.Clock().frameCount));
  }
  if (!_options.summaryFile.empty()) {
    if (!_summary.Attempts().empty()) _summary.Attempts().back().coinsAfter = Coins();
    auto json = _summary.ToJson(coinsBefore, Coins(), engine.Clock().frameCount, engine.Clock().time, realSeconds,
                                _drawnFrames);
    if (!_summary.Write(_options.summaryFile, json)) code = ExitWrite;
  }
  return code;
}
