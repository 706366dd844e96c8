// The headless game against the 60 fps frame budget: each authored level in play, a
// crowd of up to 1000, the dead falling as ragdolls, the switch to the game scene,
// the program's start and the content check. Each reports its time per frame (or per
// load) and, beside it, "budget": the same as a share of 1/60 s.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "bench/FrameTally.h"
#include "bench/GameSession.h"
#include "bench/PlayBenchmark.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "game/app/ContentValidator.h"
#include "game/app/Program.h"
#include "game/core/LevelLogic.h"
#include "game/crowd/PlayerHealth.h"
#include "game/light/EnemyShoot.h"
#include "game/light/TrafficLights.h"

extern char** environ;

namespace bench {

namespace {

constexpr int FramesOfPlay = 1800;  // 30 s of game time, several attempts
constexpr int FallingFrames = 90;   // a volley's bodies are timed for 1.5 s of their fall
constexpr int Volleys = 10;
constexpr float FatalDamage = 9999.f;
constexpr glm::vec3 VolleyAt{-3.375f, 0.f, 8.f};  // rows of ten across the track, ahead of the crowd
constexpr int RedFrames = 600;                    // 10 s of red

namespace fs = std::filesystem;

// The authored levels, by number, and the objects each template holds.
struct AuthoredLevel {
  int number;
  int objects;
};

int CountObjects(const nlohmann::json& node) {
  int n = 1;
  if (auto it = node.find("children"); it != node.end())
    for (const auto& child : *it) n += CountObjects(child);
  return n;
}

std::vector<AuthoredLevel> AuthoredLevels() {
  std::vector<AuthoredLevel> levels;
  const std::regex name("Level_([0-9]+)\\.json");
  for (const auto& entry : fs::directory_iterator(fs::path(STAMPEDE_SOURCE_CONTENT_DIR) / "Prefabs" / "Levels")) {
    std::smatch match;
    const std::string file = entry.path().filename().string();
    if (!std::regex_match(file, match, name)) continue;
    std::ifstream in(entry.path());
    levels.push_back({std::stoi(match[1]), CountObjects(nlohmann::json::parse(in))});
  }
  std::sort(levels.begin(), levels.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return levels;
}

// The level whose template has the most objects.
int HeaviestLevel() {
  const auto levels = AuthoredLevels();
  if (levels.empty()) return 1;
  return std::max_element(levels.begin(), levels.end(),
                          [](const auto& a, const auto& b) { return a.objects < b.objects; })
      ->number;
}

// The crowd runs the whole time with the pointer held, on green and on red: snipers
// shoot it down on red, the dead fall as ragdolls, and the crowd that gets through
// crosses the finish and fights. 10 and 30 members are the level's starting and
// largest crowds; 200 measures the simulation behind the drawing benchmark of 200.
void BM_GameFrame(benchmark::State& state) { RunPlay(state, SessionSettings{}, static_cast<int>(state.range(0))); }
BENCHMARK(BM_GameFrame)
    ->Arg(10)
    ->Arg(30)
    ->Arg(200)
    ->Iterations(FramesOfPlay)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One whole headless frame of the level range(0) in play with its own crowd: the bot
// holds on green and on red, so the crowd runs on green and the snipers fire on red;
// a new attempt is loaded (untimed) when one ends. Registered for every authored level.
void BM_LevelFrame(benchmark::State& state) {
  SessionSettings settings;
  settings.level = static_cast<int>(state.range(0));
  RunPlay(state, settings, 0);
}

const bool levelFramesRegistered = [] {
  for (const AuthoredLevel& level : AuthoredLevels())
    benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)
        ->Arg(level.number)
        ->Iterations(FramesOfPlay)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  return true;
}();

// A crowd of range(0) standing on red among 50 snipers whose zones cover it, with 10
// enemy crowds and 50 waiting characters ahead: every sniper picks its nearest target
// every frame, the trigger zones are kept by physics, the crowd's rules run for every
// member. The light is held red for the whole run.
void BuildCrowdScale(GameSession& session, int members) {
  engine::Engine& engine = session.Engine();
  session.StartAttempt(members);
  auto* light = engine.FindObjectOfType<UI::Traffic::TrafficLights>();
  if (!light) throw std::runtime_error("the level has no traffic light");
  light->Initialize(0, 0, 3600, 3600);  // the green ends at once, the red lasts an hour
  auto sniper = engine::Resources::Load<engine::Template>("Prefabs/Enemys/Sniper");
  auto enemies = engine::Resources::Load<engine::Template>("Prefabs/Enemys/EnemyCrowd");
  auto waiting = engine::Resources::Load<engine::Template>("Prefabs/Players/Waiting");
  const glm::quat facing(1.f, 0.f, 0.f, 0.f);
  // The crowd stands from z = 1 back to z = 1 - 0.75 * rows; a zone reaches from 2 to
  // 12 ahead of its sniper, so the snipers stand from 12 behind the crowd's back to
  // its front, both sides of the track.
  const float back = 1.f - 0.75f * static_cast<float>((members + 9) / 10) - 12.f;
  const float front = -1.f;
  constexpr int Snipers = 50;
  for (int i = 0; i < Snipers; ++i) {
    const float z = back + (front - back) * static_cast<float>(i) / (Snipers - 1);
    engine::GameObject* s = engine.Instantiate(*sniper, {i % 2 ? 8.f : -8.f, 0.f, z}, facing);
    if (auto* shoot = s->GetComponent<Enemy::EnemyShoot>()) shoot->Initialize(light);
  }
  for (int i = 0; i < 10; ++i) engine.Instantiate(*enemies, {0.f, 0.f, 30.f + 12.f * static_cast<float>(i)}, facing);
  for (int i = 0; i < 50; ++i)
    engine.Instantiate(*waiting, {-3.f + 1.5f * static_cast<float>(i % 5), 0.f, 8.f + 2.f * static_cast<float>(i / 5)},
                       facing);
  // Red, and the snipers ready (0.35 s after red), before the timing starts.
  int wait = 0;
  while (light->ColorType() != UI::Traffic::TrafficLights::ActiveColor::RED && wait++ < 600) session.Frame();
  for (int i = 0; i < 30; ++i) session.Frame();
}

void BM_CrowdScale(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  GameSession session(SessionSettings{.bot = Autoplay::Mode::Idle});
  BuildCrowdScale(session, members);
  FrameTally tally;
  for (auto _ : state) {
    if (session.AttemptOver()) BuildCrowdScale(session, members);
    tally.TimePlay(
        state, [&] { session.Frame(); }, session.LiveMembers(), [&] { return session.LastFrame(); });
  }
  tally.Report(state);
}
BENCHMARK(BM_CrowdScale)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Iterations(RedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The physics of the dead: volleys of `range(0)` characters shot at once ahead of the
// level's standing crowd, each timed for the first 1.5 s of the fall, while the level
// goes on (the bot taps start and never holds). With 0 bodies: the same level alone.
void BM_RagdollFrame(benchmark::State& state) {
  const int bodies = static_cast<int>(state.range(0));
  GameSession session(SessionSettings{.bot = Autoplay::Mode::Idle});
  session.StartAttempt(10);
  FrameTally tally;
  std::vector<engine::Ref<engine::GameObject>> volley;
  int falling = 0;
  for (auto _ : state) {
    if (session.AttemptOver()) {
      session.StartAttempt(10);  // the reload took the volley with it
      falling = 0;
    }
    if (falling == 0 && bodies > 0) {
      for (auto& body : volley)
        if (engine::GameObject* gone = body.Get()) session.Engine().Destroy(gone);
      volley.clear();
      for (engine::GameObject* body : session.SpawnBystanders(bodies, VolleyAt)) volley.emplace_back(body);
      session.Frame();  // they stand for a frame, as a crowd member shot in its stride has
      for (auto& body : volley)
        if (engine::GameObject* target = body.Get())
          if (auto* health = target->GetComponent<Player::PlayerHealth>()) health->TakeDamage(FatalDamage);
      falling = FallingFrames;
    }
    tally.Time(state, [&] { session.Frame(); });
    if (falling > 0) --falling;
  }
  tally.Report(state, false);
}
BENCHMARK(BM_RagdollFrame)
    ->Arg(0)
    ->Arg(30)
    ->Iterations(FallingFrames* Volleys)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The frame in which the game scene replaces the one before, as a retry or the next
// level does: the old objects destroyed, the scene's objects created and started, the
// heaviest authored level built with its starting crowd. Warm: the templates and
// assets are cached from the attempt before (every load after the first). Cold: the
// cache is emptied first, as for the first load of a run.
void BM_SceneLoad(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  GameSession session(SessionSettings{.bot = Autoplay::Mode::Idle, .level = HeaviestLevel()});
  session.StartAttempt(10);
  FrameTally tally;
  for (auto _ : state) {
    if (cold) session.Engine().Resources().ClearCache();
    tally.Time(state, [&] {
      session.Engine().Scenes().LoadScene(1);
      session.Frame();
    });
  }
  tally.Report(state, false);
  state.SetLabel(std::string(cold ? "cold cache" : "warm cache") + ", level " + std::to_string(HeaviestLevel()));
}
BENCHMARK(BM_SceneLoad)->Arg(0)->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The arguments of `stampede --frames 1 --nosound --data-dir DATA`, for posix_spawn.
struct FirstFrameRun {
  explicit FirstFrameRun(const fs::path& data)
      : args{STAMPEDE_BINARY, "--frames", "1", "--nosound", "--data-dir", data.string()} {
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
  }
  std::vector<std::string> args;
  std::vector<char*> argv;
};

// Spawns the run with its output thrown away and waits for it: true when it exited 0.
bool RunQuietly(FirstFrameRun& run) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  const bool ok = posix_spawn(&pid, run.argv[0], &quiet, nullptr, run.argv.data(), environ) == 0 &&
                  waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&quiet);
  return ok;
}

// The GL driver keeps the shaders it compiled in the data folder, which each timed
// start gets fresh; a player's data folder has them from the second start on. The
// start-up runs share one cache of their own, filled by an untimed start first.
struct WarmShaderCache {
  WarmShaderCache() : folder(fs::temp_directory_path() / ("stampede-bench-shaders-" + std::to_string(getpid()))) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 1);
    FirstFrameRun run(folder / "data");
    RunQuietly(run);
  }
  ~WarmShaderCache() {
    unsetenv("MESA_SHADER_CACHE_DIR");
    fs::remove_all(folder);
  }
  fs::path folder;
};

// The program from its start to its first drawn frame (the loading screen), with the
// offscreen driver unless another is named: `stampede --frames 1` in a fresh data
// folder (the driver's shader cache warm), timed from the spawn to its exit, so the
// figure also holds the exit (the save written, the services stopped).
void BM_StartUp(benchmark::State& state) {
  const WarmShaderCache shaders;
  const fs::path data = fs::temp_directory_path() / ("stampede-bench-start-" + std::to_string(getpid()));
  FrameTally tally;
  int failures = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    FirstFrameRun run(data);
    tally.Time(state, [&] {
      if (!RunQuietly(run)) ++failures;
    });
  }
  fs::remove_all(data);
  tally.Report(state, false);
  if (failures > 0) state.SkipWithError("the program did not start and draw its first frame");
}
BENCHMARK(BM_StartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// `stampede --frames 1` (offscreen driver, fresh data folder, warm shader cache, no
// sound) from its spawn to the log line of its first swap: the start a player waits
// through, without the exit that BM_StartUp also counts.
void BM_StartToFirstFrame(benchmark::State& state) {
  const WarmShaderCache shaders;
  const fs::path data = fs::temp_directory_path() / ("stampede-bench-first-" + std::to_string(getpid()));
  const std::string marker = "render: first frame presented";
  FrameTally tally;
  int failures = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    FirstFrameRun run(data);
    char** argv = run.argv.data();
    int log[2];
    if (pipe(log) != 0) {
      ++failures;
      continue;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log[1], 2);
    posix_spawn_file_actions_addclose(&actions, log[0]);
    pid_t pid = 0;
    bool seen = false;
    tally.Time(state, [&] {
      const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
      close(log[1]);  // the child's copy is the only writer left
      if (!spawned) {
        pid = 0;
        return;
      }
      std::string text;
      char buffer[4096];
      while (!seen) {
        const ssize_t n = read(log[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        seen = text.find(marker) != std::string::npos;
      }
    });
    posix_spawn_file_actions_destroy(&actions);
    char buffer[4096];
    while (read(log[0], buffer, sizeof buffer) > 0) {}
    close(log[0]);
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !seen) ++failures;
  }
  fs::remove_all(data);
  tally.Report(state, false);
  if (failures > 0) state.SkipWithError("the program did not start and present its first frame");
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// `stampede --validate-content` without the process start: a fresh engine loads every
// scene, template and data asset and checks them.
void BM_ContentCheck(benchmark::State& state) {
  std::size_t problems = 0;
  FrameTally tally;
  for (auto _ : state) {
    tally.Time(state, [&] {
      engine::Engine engine;
      std::vector<std::filesystem::path> roots{STAMPEDE_SOURCE_CONTENT_DIR};
      if (std::filesystem::is_directory(STAMPEDE_BUILD_CONTENT_DIR)) roots.emplace_back(STAMPEDE_BUILD_CONTENT_DIR);
      engine.Resources().SetRoots(roots);
      SetUpGame(engine);
      problems = ValidateContent(engine).size();
    });
  }
  tally.Report(state, false);
  if (problems > 0) state.SkipWithError(("the content check found " + std::to_string(problems) + " problems").c_str());
}
BENCHMARK(BM_ContentCheck)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench
