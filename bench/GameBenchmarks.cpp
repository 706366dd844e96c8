// The headless game against the 60 fps frame budget: a level in play with its crowd
// running, the dead falling as ragdolls, the switch to the game scene and the content
// check. Each reports its time per frame (or per load) and, beside it, "budget": the
// same as a share of 1/60 s.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/FrameTally.h"
#include "bench/GameSession.h"
#include "bench/PlayBenchmark.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "game/app/ContentValidator.h"
#include "game/app/Program.h"
#include "game/crowd/PlayerHealth.h"

namespace bench {

namespace {

constexpr int FramesOfPlay = 1800;      // 30 s of game time, several attempts
constexpr int FallingFrames = 90;       // a volley's bodies are timed for 1.5 s of their fall
constexpr int Volleys = 10;
constexpr float FatalDamage = 9999.f;
constexpr glm::vec3 VolleyAt{-3.375f, 0.f, 8.f};  // rows of ten across the track, ahead of the crowd

// The crowd runs the whole time with the pointer held, on green and on red: snipers
// shoot it down on red, the dead fall as ragdolls, and the crowd that gets through
// crosses the finish and fights. 10 and 30 members are the level's starting and
// largest crowds; 200 measures the simulation behind the drawing benchmark of 200.
void BM_GameFrame(benchmark::State& state) {
  RunPlay(state, SessionSettings{}, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameFrame)->Arg(10)->Arg(30)->Arg(200)->Iterations(FramesOfPlay)->UseManualTime()->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_RagdollFrame)->Arg(0)->Arg(30)->Iterations(FallingFrames * Volleys)->UseManualTime()->Unit(benchmark::kMillisecond);

// The frame in which the game scene replaces the one before, as a retry or the next
// level does: the old objects destroyed, the scene's objects created and started, the
// level built with its 10 starting members. Warm: the templates and assets are cached
// from the attempt before (every load after the first). Cold: the cache is emptied
// first, as for the first load of a run.
void BM_SceneLoad(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  GameSession session(SessionSettings{.bot = Autoplay::Mode::Idle});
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
  state.SetLabel(cold ? "cold cache" : "warm cache");
}
BENCHMARK(BM_SceneLoad)->Arg(0)->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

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
