#include "game/app/FrameLoop.h"

#include <algorithm>
#include <cmath>

namespace {
// A frame released by a timer lasts 1/60 s give or take a little; without this margin
// such frames would alternate between no tick and two. The game may run this far
// ahead of real time, never more.
constexpr double Slack = FrameLoop::TickSeconds / 4;

double StampOf(const SDL_Event& event) { return event.common.timestamp / 1000.0; }
}  // namespace

FrameLoop::FrameLoop(Hooks hooks) : _hooks(std::move(hooks)) {}

int FrameLoop::TicksDue(double now) {
  if (!_started) {
    // The first frame shows the first tick.
    _started = true;
    _lastFrameStart = now;
    _simulatedUntil = now - TickSeconds;
    return 1;
  }
  _lastFrameSeconds = now - _lastFrameStart;
  _lastFrameStart = now;
  const double owed = now - _simulatedUntil;
  if (owed > MaxTicksPerFrame * TickSeconds + Slack) {
    // A stall: the time beyond the last four ticks is lost, not caught up later.
    _simulatedUntil = now - MaxTicksPerFrame * TickSeconds;
    return MaxTicksPerFrame;
  }
  return std::max(0, static_cast<int>(std::floor((owed + Slack) / TickSeconds)));
}

void FrameLoop::Deliver(double until) {
  auto due = _pending.begin();
  while (due != _pending.end() && StampOf(*due) <= until) ++due;
  for (auto it = _pending.begin(); it != due; ++it) _hooks.deliver(*it);
  _pending.erase(_pending.begin(), due);
}

bool FrameLoop::RunFrame() {
  // Polled before the clock is read, so everything polled is stamped at or before now.
  _hooks.poll(_pending);
  const double now = _hooks.now();
  const int due = TicksDue(now);
  int ran = 0;
  Next next = Next::Tick;
  while (ran < due && next == Next::Tick) {
    _simulatedUntil += TickSeconds;
    ++ran;
    // The frame's last tick takes whatever came after the moment it stands for.
    Deliver(ran == due ? now : _simulatedUntil);
    ++_ticks;
    next = _hooks.tick();
  }
  _ticksLastFrame = ran;
  // Shown after these ticks ran beside its shading and before the next frame is
  // drawn: at most one frame is in flight.
  ShowSent();
  if (next == Next::End) return false;
  ++_drawnFrames;
  const bool more = _hooks.draw();
  _sent = true;
  if (!more) {
    ShowSent();
    return false;
  }
  if (_hooks.drawnInTime()) ShowSent();
  _hooks.wait();
  return true;
}

void FrameLoop::ShowSent() {
  if (!_sent) return;
  _sent = false;
  _hooks.present();
}
