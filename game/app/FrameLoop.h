#pragma once
// The windowed program's loop. The game advances in fixed ticks of 1/60 s of game
// time whatever the drawing costs: each drawn frame runs as many ticks as the real
// time since the last one asks, at most four (a stall is dropped, not caught up in a
// burst), then draws the last tick. So a slow screen shows fewer pictures of the same
// game instead of a slower game.
//
// Window input is stamped by SDL as it arrives and handed to the tick of its moment:
// the first tick standing for a moment at or after the stamp, or the frame's last
// tick for what came after it. A press and its release inside one slow drawn frame
// go to different ticks, and both are seen. A frame that runs no tick (a screen
// faster than 60 Hz) keeps its input for the next tick.
//
// A software rasteriser shades a frame on threads of its own while the main thread
// is free, so a drawn frame is sent to them and shown only after the next frame's
// ticks ran beside its shading: poll and tick frame n+1, show frame n, draw and send
// frame n+1, wait. The picture shown is still the state of the ticks before it was
// sent, and at most one frame is in flight. A frame drawn before the next one may
// begin is shown at once, costing no latency: only a late frame, whose shading the
// next frame's ticks run beside, waits for them before it is shown: at most their
// time later than its drawing ends.
//
// The clock, the window's events, the tick, the drawing, the present and the wait
// between drawn frames are hooks, so a test runs the loop at any frame rate on a
// clock of its own.
#include <cstdint>
#include <functional>
#include <vector>

#include <SDL2/SDL_events.h>

class FrameLoop {
 public:
  static constexpr double TickSeconds = 1.0 / 60.0;
  static constexpr int MaxTicksPerFrame = 4;

  // What a tick asks of the loop after it ran.
  enum class Next {
    Tick,  // go on: more ticks of this frame if real time asks for them
    Draw,  // draw this tick now, whatever real time asks (a screenshot of this tick)
    End,   // the run is over: no drawing
  };

  struct Hooks {
    std::function<double()> now;                        // seconds, the clock SDL stamps events with
    std::function<void(std::vector<SDL_Event>&)> poll;  // appends the window's new events in arrival order
    std::function<void(const SDL_Event&)> deliver;      // gives an event to the coming tick's input
    std::function<Next()> tick;                         // runs one game tick
    std::function<bool()> draw;  // draws the last tick and sends it to be shaded; false ends the run once it is shown
    std::function<bool()> drawnInTime;  // waits for the frame sent until the next may begin; true if drawn
    std::function<void()> present;      // waits for the frame sent last and shows it
    std::function<void()> wait;         // until the next drawn frame may begin
  };

  explicit FrameLoop(Hooks hooks);

  // One drawn frame: its ticks, the present of the frame sent before them, its own
  // drawing (shown at once if drawn in time), the wait after it. False once the run is
  // over; nothing is in flight then.
  bool RunFrame();
  // Shows the frame still in flight, if any: for a loop left before its run is over.
  void ShowSent();

  int64_t Ticks() const { return _ticks; }
  int64_t DrawnFrames() const { return _drawnFrames; }
  int TicksLastFrame() const { return _ticksLastFrame; }
  double LastFrameSeconds() const { return _lastFrameSeconds; }  // real time between the last two frames

 private:
  int TicksDue(double now);
  void Deliver(double until);

  Hooks _hooks;
  std::vector<SDL_Event> _pending;  // arrived, not yet handed to a tick; arrival order
  bool _started = false;
  bool _sent = false;          // a frame is drawn and sent, not yet shown
  double _simulatedUntil = 0;  // the real moment the last tick stands for
  double _lastFrameStart = 0;
  double _lastFrameSeconds = 0;
  int64_t _ticks = 0;
  int64_t _drawnFrames = 0;
  int _ticksLastFrame = 0;
};
