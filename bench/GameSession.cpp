#include "bench/GameSession.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/AnalyticsClient.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Program.h"
#include "game/core/EventManager.h"
#include "game/core/LevelController.h"
#include "game/core/LevelLogic.h"
#include "game/core/PlayersController.h"
#include "game/services/ServicesSetup.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

constexpr float Step = 1.f / 60.f;
constexpr int GameSceneIndex = 1;      // the build order: start-up scene, then the game scene
constexpr int StartFramesLimit = 600;  // the start screen takes its tap well within 10 s
constexpr float Spacing = 0.75f;       // the spawn block's spacing
constexpr int PerRow = 10;

// One data folder for the whole process: the analytics client is set up once per
// process and keeps its queue file there until the last benchmark is over.
std::optional<fs::path>& DataDirSlot() {
  static std::optional<fs::path> dir;
  return dir;
}

const fs::path& DataDir() {
  auto& dir = DataDirSlot();
  if (!dir) {
    std::string pattern = (fs::temp_directory_path() / "stampede-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary data folder could be made");
    dir = pattern;
  }
  return *dir;
}

}  // namespace

void CloseServices() {
  StopServices(std::chrono::milliseconds(100));
  if (auto& dir = DataDirSlot()) {
    std::error_code ignored;
    fs::remove_all(*dir, ignored);
    dir.reset();
  }
}

GameSession::GameSession(SessionSettings settings) : _settings(settings) {
  if (_settings.window) {
    // The benchmarks draw without a screen unless told to use another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::WindowSettings window;
    window.size = _settings.windowSize;
    _window = engine::Window::Open(window);
    if (!_window) {
      _problem = std::string("no window with a GL 3.3 context could be opened (SDL_VIDEODRIVER=") +
                 getenv("SDL_VIDEODRIVER") + ")";
      return;
    }
  }
  _engine = std::make_unique<engine::Engine>();
  SetUpEngine();
  if (_window) SetUpLoop();
  _ready = true;
}

GameSession::~GameSession() {
  EventManager::SetObserver(nullptr);
  LevelController::ForcedLevel.reset();
  // The haptics read this engine's frame count; the rest of the services live on.
  engine::Haptics::Shared().SetFrameSource(nullptr);
  if (_loop) _loop->ShowSent();
  _loop.reset();
  _bot.reset();
  _engine.reset();
  _window.reset();
}

void GameSession::SetUpEngine() {
  engine::Engine& engine = *_engine;
  // Subsystems in the program's order: input first, the 3D drawing before the interface.
  auto& input = engine.Add<engine::InputSystem>();
  if (_window) {
    input.SetWindowSize(_window->Size());
    engine.Add<engine::RenderSystem>(*_window).GetRenderer().SetResolutionScale(_settings.resolutionScale);
  }
  engine.Rng().Seed(_settings.seed);
  std::vector<fs::path> roots{STAMPEDE_SOURCE_CONTENT_DIR};
  if (fs::is_directory(STAMPEDE_BUILD_CONTENT_DIR)) roots.emplace_back(STAMPEDE_BUILD_CONTENT_DIR);
  engine.Resources().SetRoots(roots);
  auto folder = engine::DataFolder::Open(DataDir());
  if (!folder) throw std::runtime_error("the benchmark's data folder cannot be used");
  engine.SetDataPath(folder->Path());
  ServicesSettings services;
  services.silent = true;  // as a headless run: no audio device
  // The analytics client is set up once per process, by the first session; the later
  // ones share it, and its warning about that tells nothing here.
  const auto logLevel = spdlog::get_level();
  if (engine::AnalyticsClient::Instance().IsConfigured()) spdlog::set_level(spdlog::level::err);
  StartServices(engine, *folder, services);
  spdlog::set_level(logLevel);
  SetUpGame(engine);
  LevelController::ForcedLevel = _settings.level;
  EventManager::SetObserver([this](CustomEventType type, const EventPayload* payload) {
    if (_bot) _bot->Notice(type, payload);
    if (type == CustomEventType::OnWin || type == CustomEventType::OnLose) _over = true;
  });
  engine.Scenes().LoadBuildSettings();
}

void GameSession::StartAttempt(int members) {
  engine::Engine& engine = *_engine;
  auto& input = engine.Add<engine::InputSystem>();
  Autoplay::Eyes eyes = Autoplay::EyesOn(engine);
  // A pointer still held from the last attempt goes up before the new one.
  input.ReleasePointer(engine::PointerSource::Mouse, eyes.screenCentre);
  _bot = std::make_unique<Autoplay>(input, _settings.bot, _settings.seed, std::move(eyes));
  _over = false;

  engine.Scenes().LoadScene(GameSceneIndex);
  Frame();  // the switch; the level logic builds the level in this frame's start step
  LevelLogic* logic = engine.FindObjectOfType<LevelLogic>();
  PlayersController* players = PlayersController::Instance();
  if (!logic || !players) throw std::runtime_error("the game scene has no level logic or crowd");
  while (players->Count() < members && players->Count() < logic->MaxPlayers()) {
    const int before = players->Count();
    logic->RegisterPlayer();
    if (players->Count() == before) break;
  }
  // More than the level holds: the rest join behind the block, as waiting characters do.
  const int joining = members - players->Count();
  if (joining > 0) {
    for (engine::GameObject* member : SpawnBystanders(joining, {-Spacing * (PerRow - 1) / 2.f, 0.f, -4.f}))
      EventManager::TriggerEvent(CustomEventType::OnAddPlayer,
                                 EventPayload{{"gameObject", engine::Ref<engine::GameObject>(member)}});
  }
  for (int i = 0; i < StartFramesLimit && !_bot->Playing(); ++i) Frame();
  if (!_bot->Playing()) throw std::runtime_error("the bot could not start play");
  _attemptFrames = 0;
}

std::vector<engine::GameObject*> GameSession::SpawnBystanders(int count, glm::vec3 firstAt) {
  auto tpl = engine::Resources::Load<engine::Template>(LevelLogic::PlayerTemplatePath);
  std::vector<engine::GameObject*> spawned;
  for (int i = 0; i < count; ++i) {
    glm::vec3 at =
        firstAt + glm::vec3(Spacing * static_cast<float>(i % PerRow), 0.f, -Spacing * static_cast<float>(i / PerRow));
    spawned.push_back(_engine->Instantiate(*tpl, at, glm::quat(1.f, 0.f, 0.f, 0.f)));
  }
  return spawned;
}

namespace {

// STAMPEDE_BENCH_SCREENSHOT=N:FILE keeps a picture of frame N of each drawn attempt in
// FILE (the last attempt's stays), so a change to the drawing can be compared at the
// benchmark's own crowd, which no run of the game brings together.
struct BenchScreenshot {
  int64_t frame = -1;
  std::string file;
};
const BenchScreenshot& ScreenshotWanted() {
  static const BenchScreenshot wanted = [] {
    BenchScreenshot shot;
    const char* text = std::getenv("STAMPEDE_BENCH_SCREENSHOT");
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (colon) {
      shot.frame = std::strtoll(text, nullptr, 10);
      shot.file = colon + 1;
    }
    return shot;
  }();
  return wanted;
}

}  // namespace

namespace {

// Runs `part` and adds its real time to `seconds`.
template <class F>
auto Timed(double& seconds, F&& part) {
  const auto start = std::chrono::steady_clock::now();
  auto result = part();
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace

void GameSession::SetUpLoop() {
  // A clock that moves one tick's worth a drawn frame: one tick each, as a headless run.
  _loop = std::make_unique<FrameLoop>(FrameLoop::Hooks{
      .now = [this] { return _loopSeconds; },
      .poll = [](std::vector<SDL_Event>&) {},  // the bot presses through the input system
      .deliver = [](const SDL_Event&) {},
      .tick =
          [this] {
            return Timed(_parts.tick, [this] {
              _engine->Tick(Step);
              if (_bot) _bot->EndFrame(Step);
              return FrameLoop::Next::Tick;
            });
          },
      .draw = [this] { return Timed(_parts.draw, [this] { return Draw(); }); },
      // No pacer: the next frame may begin at once, so a frame is shown at once only if already drawn.
      .drawnInTime = [this] { return _window->WaitForSent({}); },
      .present =
          [this] {
            Timed(_parts.present, [this] {
              _window->SwapBuffers();
              return true;
            });
          },
      .wait = [this] { _loopSeconds += FrameLoop::TickSeconds; },
  });
}

void GameSession::Frame() {
  if (_loop) {
    _loop->RunFrame();
  } else {
    _engine->RunFrame(Step);
    if (_bot) _bot->EndFrame(Step);
  }
  ++_attemptFrames;
  ++_engineFrames;
}

bool GameSession::Draw() {
  if (_settings.layers != DrawnLayers::All)
    DrawLayers();
  else
    _engine->Draw();
  if (const BenchScreenshot& shot = ScreenshotWanted(); shot.frame == _attemptFrames)
    engine::Screenshot::Save(_window->DrawableSize(), shot.file);
  _window->SendFrame();
  return true;
}

void GameSession::DrawLayers() {
  // The subsystems' own drawing steps, one at a time, instead of the engine's Draw.
  auto* world = _engine->Get<engine::RenderSystem>();
  if (!world) return;
  if (_settings.layers == DrawnLayers::WorldOnly)
    world->Render();
  else
    world->GetRenderer().Clear(_window->DrawableSize());
  if (_settings.layers == DrawnLayers::InterfaceOnly)
    if (auto* interface = _engine->Get<engine::ui::UiSystem>()) interface->Render();
}

int GameSession::LiveMembers() const {
  PlayersController* players = PlayersController::Instance();
  return players ? static_cast<int>(players->Live().size()) : 0;
}

}  // namespace bench
