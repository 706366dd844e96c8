// The windowed frame on Mesa's llvmpipe without a screen (SDL_VIDEODRIVER=offscreen,
// unless another driver is named): the same level in play as the headless game frame,
// drawn by the game's RenderSystem and interface and waited for until the drawing is
// done. Skipped with a message when no GL context opens.
#include <benchmark/benchmark.h>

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

}  // namespace

}  // namespace bench
