#pragma once
// Chooses the share of the window's pixels the world is drawn at, from the real time
// between the frames the player is shown: while the frames miss the rate aimed at,
// the picture gets smaller (never under half the pixels); once they keep it at a
// smaller picture for a while, the next larger one is tried: a try that misses at
// once is undone and the next waits twice as long, one that holds halves the wait.
// GL-free: the program feeds it each shown frame's time.
//
// The frame's own time, not a GPU timer: the player sees the whole frame (the game's
// ticks, the interface, the present), and a software rasteriser's timer queries do
// not measure its drawing (llvmpipe's read about 0.2 ms for a 25 ms frame).

#include <array>
#include <cstddef>

namespace engine {

class DynamicResolution {
 public:
  // Shares of the window's pixels, from full size down to half of them.
  static constexpr std::array<float, 5> Shares{1.0f, 0.84f, 0.7f, 0.6f, 0.5f};
  static constexpr int WindowFrames = 15;  // frames judged together, by their median
  // A window whose median frame takes longer than this share of the budget misses.
  // Above 1, so the frames of a paced 60 fps, which jitter around the budget, keep it.
  static constexpr double MissShare = 1.1;
  // At a smaller picture, frames on time for this long (seconds) try the next larger.
  static constexpr double FirstTrySeconds = 2.0;
  static constexpr double LongestTrySeconds = 32.0;  // the wait after tries that kept missing
  static constexpr int TryWindows = 3;               // a miss this soon after a step up undoes it

  // One shown frame's real time and the time a frame may take at the rate aimed at
  // (1/60 s), both in seconds. A time of 0 or less is no frame (the first one).
  void Add(double seconds, double budgetSeconds);
  // Back to full size and the first wait, as after a change of window or of the setting.
  void Reset();

  float PixelShare() const { return Shares[_step]; }
  float Scale() const;  // per side: the square root of the share

 private:
  void Judge(double median, double windowSeconds, double budgetSeconds);
  void StepDown(double median, double budgetSeconds);

  std::array<double, WindowFrames> _window{};  // the frames of the window being filled, seconds
  int _frames = 0;
  double _windowSeconds = 0.0;
  std::size_t _step = 0;        // into Shares
  double _onTimeSeconds = 0.0;  // since the frames last missed or the share last changed
  double _tryAfter = FirstTrySeconds;
  int _tryWindowsLeft = 0;  // windows left in which a miss undoes the last step up
};

}  // namespace engine
