/*
 * Drives one GameSession through the benchmark loop and passes each frame to a FrameTally. The
 * session must be ready before the first attempt starts, and a finished attempt is replaced ahead
 * of the timed call, which keeps loading out of the figures.
 */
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
  for (auto _ : state) {
    if (session.AttemptOver() || session.AttemptFrames() >= MaxAttemptFrames) {
      session.StartAttempt(members);
      ++attempts;
    }
    // LiveMembers is evaluated before Time runs the frame, so a member that dies during the frame
    // still counts for it.
    tally.Time(
        state, [&] { session.Frame(); }, session.LiveMembers());
  }
  tally.Report(state);
  state.counters["attempts"] = attempts;
  // The session adds a RenderSystem only when it has a window, so Window() is not null in this
  // branch.
  if (engine::RenderSystem* render = session.Engine().Get<engine::RenderSystem>()) {
    state.counters["draws"] = render->Stats().drawCalls;
    state.counters["states"] = render->Stats().stateChanges;
    state.counters["pixels"] = static_cast<double>(render->Stats().resolution.x) * render->Stats().resolution.y;
    state.counters["triangles"] = static_cast<double>(render->Stats().triangles);
    state.SetLabel(session.Window()->GlRenderer());
  }
}

}  // namespace bench
