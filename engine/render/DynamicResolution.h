#pragma once
// Chooses the share of the window's pixels the world is drawn at, from the real time
// between the frames the player is shown: while the frames miss the rate aimed at,
// the picture gets smaller (never under half the pixels); once they keep it at a
// smaller picture for a while, the next larger one is tried: a try that misses at
// once is undone and the next waits twice as long, one that holds halves the wait.
//
// A smaller picture is kept only where it makes the frames clearly faster: where the
// scale-up costs about what it saves (a software rasteriser reads a texel for each of
// the window's pixels), the frames after a step down are judged against the window
// that made it, and a step that gained too little is undone; no step goes below that
// share again for a while (twice as long after each such step, half as long after
// one that gained), unless the frames get much slower than they were. Likewise, at a
// smaller picture whose frames miss and cannot go lower, the larger one is tried, and
// kept unless its frames are clearly slower, so a step that a passing load made look
// faster does not stay.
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
  // A miss this soon after a step up undoes it, if its median is clearly slower (see
  // GainShare) than the one before the step: always so after frames on time.
  static constexpr int TryWindows = 3;

  // A step down is kept if each of the JudgeWindows windows after it (until the next
  // step) takes at most this share of the median that made it step down. Paced frames
  // never read under the budget, so a step from a miss (over 1.1 budgets) to frames
  // that fit gains at least 9 %; where both pictures miss, a gain under 5 % is within
  // what one window's median moves on a busy machine and not worth the scale-up's blur.
  static constexpr double GainShare = 0.95;
  static constexpr int JudgeWindows = 2;
  // After a step down that gained too little, the seconds before a step may go below
  // the share it came from again. Each such step costs a window of slower frames (on
  // llvmpipe 0.84 and 0.7 of the pixels are slower than full size, the scale-up
  // costing more than they save): at most one in 16 s of play, then ever fewer.
  static constexpr double FirstHoldSeconds = 16.0;
  static constexpr double LongestHoldSeconds = 128.0;
  // Frames this many times slower than the ones that made the undone step are a
  // heavier load (a far larger crowd, another level): the hold is over. Well above
  // the swings of one game's frames (the first windows of play are a third slower).
  static constexpr double HeavierShare = 1.5;

  // One shown frame's real time and the time a frame may take at the rate aimed at
  // (1/60 s), both in seconds. A time of 0 or less is no frame (the first one).
  void Add(double seconds, double budgetSeconds);
  // Back to full size, the first waits and no hold, as after a change of window or of
  // the setting.
  void Reset();

  float PixelShare() const { return Shares[_step]; }
  float Scale() const;  // per side: the square root of the share

 private:
  void Judge(double median, double windowSeconds, double budgetSeconds);
  bool JudgeStepDown(double median);  // true if it undid the step down being judged
  void StepDown(double median, double budgetSeconds);

  std::array<double, WindowFrames> _window{};  // the frames of the window being filled, seconds
  int _frames = 0;
  double _windowSeconds = 0.0;
  std::size_t _step = 0;  // into Shares
  // Since the share last changed, at a share whose frames keep the rate or cannot go
  // lower: a try of the larger picture comes after _tryAfter of it.
  double _steadySeconds = 0.0;
  double _tryAfter = FirstTrySeconds;
  int _tryWindowsLeft = 0;   // windows left in which a miss undoes the last step up
  std::size_t _tryFrom = 0;  // the share it came from
  double _tryMedian = 0.0;   // the median of the window before it

  // The step down being judged: the median that made it, the share it came from and
  // the windows after it still to judge (0: none is being judged).
  double _downMedian = 0.0;
  std::size_t _downFrom = 0;
  int _judgeWindowsLeft = 0;
  // The smallest share a step may reach, while a hold lasts, and what ends the hold.
  std::size_t _lowest = Shares.size() - 1;
  double _holdLeftSeconds = 0.0;
  double _holdMedian = 0.0;  // the median that made the undone step
  double _holdFor = FirstHoldSeconds;
};

}  // namespace engine
