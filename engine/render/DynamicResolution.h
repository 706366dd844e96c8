#pragma once
// Chooses the share of the window's pixels the world is drawn at, from the measured
// time of drawing it: a step down when the drawing would leave too little of a 60 fps
// frame for the rest, a step up after a second in which the larger picture would
// have fitted with room to spare. Never below half the pixels. GL-free: the render
// system feeds it the GPU's times.

#include <array>
#include <cstddef>

namespace engine {

class DynamicResolution {
 public:
  // Shares of the window's pixels, from full size down to half of them.
  static constexpr std::array<float, 5> Shares{1.0f, 0.84f, 0.7f, 0.6f, 0.5f};
  static constexpr double FrameSeconds = 1.0 / 60.0;
  static constexpr int WindowFrames = 15;  // frames averaged for each decision
  // A window whose mean drawing takes more than this share of a frame steps down.
  static constexpr double DownShare = 0.75;
  // Up when the next larger picture would have taken less than this, for UpWindows in a row.
  static constexpr double UpShare = 0.55;
  static constexpr int UpWindows = 4;

  // One frame's drawing time at the current share.
  void Add(double seconds);
  // Back to full size, as after a change of window or of the setting.
  void Reset();

  float PixelShare() const { return Shares[_step]; }
  float Scale() const;  // per side: the square root of the share

 private:
  std::size_t _step = 0;
  int _frames = 0;
  double _sum = 0.0;
  int _roomyWindows = 0;
};

}  // namespace engine
