// The windowed frame on Mesa's llvmpipe without a screen (SDL_VIDEODRIVER=offscreen,
// unless another driver is named): the same level in play as the headless game frame,
// drawn by the game's RenderSystem and interface in the windowed program's loop: a
// frame's tick runs while the drawing threads shade the frame before it, which is
// then waited for and shown before this one is drawn. A timed frame is one turn of
// that loop. Skipped with a message when no GL context opens.
#include <benchmark/benchmark.h>

#include <array>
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

// `members` crowd members in a portrait window `height` pixels high: 960 is the game's
// default window; a quarter of its pixels shows how much of the frame is filling them;
// 1280 is the size the drawing is held to 60 fps at, with the level's 30 and with 300.
void RunDrawn(benchmark::State& state, int members, int height, float resolutionScale,
              DrawnLayers layers = DrawnLayers::All) {
  SessionSettings settings;
  settings.window = true;
  settings.windowSize = {height * 9 / 16, height};
  settings.resolutionScale = resolutionScale;
  settings.layers = layers;
  RunPlay(state, settings, members);
}

// The members in range(0), the height in range(1).
void RunDrawn(benchmark::State& state, float resolutionScale) {
  RunDrawn(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), resolutionScale);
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

// The 30-member frame at 720x1280 with only some of its layers drawn, to find its floor:
// range(0) 0 only the clear and the present, 1 only the world, 2 only the interface.
void BM_RenderedLayers(benchmark::State& state) {
  constexpr std::array<DrawnLayers, 3> layers{DrawnLayers::ClearOnly, DrawnLayers::WorldOnly,
                                              DrawnLayers::InterfaceOnly};
  constexpr std::array<const char*, 3> names{"clear and present", "world", "interface"};
  const auto layer = static_cast<std::size_t>(state.range(0));
  state.SetLabel(names[layer]);
  RunDrawn(state, 30, 1280, 1.0f, layers[layer]);
}
BENCHMARK(BM_RenderedLayers)->DenseRange(0, 2)->Iterations(DrawnFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench
