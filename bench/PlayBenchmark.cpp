#include "bench/PlayBenchmark.h"

#include "bench/FrameTally.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace bench {

namespace {
// An attempt that neither wins nor loses (a crowd stuck at the finish, say) is cut here.
constexpr int64_t MaxAttemptFrames = 60 * 60;
}  // namespace

void RunPlay(benchmark::State& state, SessionSettings settings, int members) {
  GameSession session(settings);
  if (!session.Ready()) {
    state.SkipWithError(("skipped: " + session.Problem()).c_str());
    return;
  }
  session.StartAttempt(members);
  FrameTally tally;
  int attempts = 1;
  LoopParts timed;  // of the timed frames only
  for (auto _ : state) {
    if (session.AttemptOver() || session.AttemptFrames() >= MaxAttemptFrames) {
      session.StartAttempt(members);
      ++attempts;
    }
    const LoopParts before = session.Parts();
    tally.TimePlay(
        state, [&] { session.Frame(); }, session.LiveMembers(), [&] { return session.LastFrame(); });
    timed.tick += session.Parts().tick - before.tick;
    timed.draw += session.Parts().draw - before.draw;
    timed.present += session.Parts().present - before.present;
  }
  tally.Report(state);
  state.counters["attempts"] = attempts;
  if (engine::RenderSystem* render = session.Engine().Get<engine::RenderSystem>()) {
    state.counters["draws"] = render->Stats().drawCalls;
    state.counters["states"] = render->Stats().stateChanges;
    state.counters["pixels"] = static_cast<double>(render->Stats().resolution.x) * render->Stats().resolution.y;
    state.counters["triangles"] = static_cast<double>(render->Stats().triangles);
    // The main thread's share of a timed frame, in milliseconds: the tick, the drawing
    // and sending, and the wait for the drawing threads before the frame is shown.
    const double perFrameMs = 1000.0 / static_cast<double>(state.iterations());
    state.counters["tick_ms"] = timed.tick * perFrameMs;
    state.counters["draw_ms"] = timed.draw * perFrameMs;
    state.counters["wait_ms"] = timed.present * perFrameMs;
    state.SetLabel(session.Window()->GlRenderer());
  }
}

}  // namespace bench
