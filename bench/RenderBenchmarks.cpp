// The windowed frame on Mesa's llvmpipe without a screen (SDL_VIDEODRIVER=offscreen,
// unless another driver is named): the same level in play as the headless game frame,
// drawn by the game's RenderSystem and interface and waited for until the drawing is
// done. Skipped with a message when no GL context opens.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/FrameTally.h"
#include "bench/PlayBenchmark.h"
#include "engine/render/Renderer.h"

extern char** environ;

namespace bench {

namespace {

constexpr int DrawnFrames = 600;  // 10 s of game time

// range(0) crowd members in a portrait window range(1) pixels high: 960 is the game's
// default window; a quarter of its pixels shows how much of the frame is filling them;
// 1280 is the size the drawing is held to 60 fps at, with the level's 30 and with 300.
void RunDrawn(benchmark::State& state, float resolutionScale) {
  SessionSettings settings;
  settings.window = true;
  const int height = static_cast<int>(state.range(1));
  settings.windowSize = {height * 9 / 16, height};
  settings.resolutionScale = resolutionScale;
  RunPlay(state, settings, static_cast<int>(state.range(0)));
}

void BM_RenderedFrame(benchmark::State& state) { RunDrawn(state, 1.0f); }
BENCHMARK(BM_RenderedFrame)
    ->Args({30, 960})
    ->Args({200, 960})
    ->Args({30, 480})
    ->Args({30, 1280})
    ->Args({300, 1280})
    ->Iterations(DrawnFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same with the world at half the pixels, the least the game falls back to when
// a frame would miss 60 fps; the interface stays at full size.
void BM_RenderedFrameHalfPixels(benchmark::State& state) { RunDrawn(state, engine::Renderer::MinResolutionScale); }
BENCHMARK(BM_RenderedFrameHalfPixels)
    ->Args({30, 1280})
    ->Args({300, 1280})
    ->Iterations(DrawnFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// `stampede --frames 1` (offscreen driver, fresh data folder, no sound) from its
// spawn to the log line of its first swap: the start a player waits through, without
// the exit that BM_StartUp also counts.
void BM_StartToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / ("stampede-bench-first-" + std::to_string(getpid()));
  const std::string marker = "render: first frame presented";
  FrameTally tally;
  int failures = 0;
  for (auto _ : state) {
    fs::remove_all(data);
    std::vector<std::string> args{STAMPEDE_BINARY, "--frames", "1", "--nosound", "--data-dir", data.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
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
      const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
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

}  // namespace

}  // namespace bench
