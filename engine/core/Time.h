#pragma once
// The frame clock: scaled game time and unscaled real time, read through the
// current engine. Step 1 of every frame sets these.
#include <cstdint>

namespace engine {

struct TimeState {
  float deltaTime = 0;          // scaled seconds of this frame
  float unscaledDeltaTime = 0;  // real seconds of this frame, clamped to 1/3 s
  float timeScale = 1;
  double time = 0;          // scaled seconds since start-up
  double unscaledTime = 0;  // real seconds since start-up, summed per frame
  double realtimeSinceStartup = 0;
  int64_t frameCount = 0;
  int targetFrameRate = -1;  // -1: as fast as allowed (the pacer caps windowed play at 60)
  float fixedDeltaTime = 1.f / 60.f;
  // The windowed loop's figures for the debug view, set before each drawing; headless
  // runs draw nothing and leave them 0.
  int64_t drawnFrameCount = 0;  // frames drawn so far, this one included
  int ticksPerDrawnFrame = 0;   // game ticks this drawn frame ran: 1 at 60 fps, 2 at 30
  float drawnFrameSeconds = 0;  // real time between the starts of the last two drawn frames
};

namespace Time {
float DeltaTime();
float UnscaledDeltaTime();
float TimeScale();
void SetTimeScale(float scale);
double GameTime();
double UnscaledTime();
double RealtimeSinceStartup();
int64_t FrameCount();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
float FixedDeltaTime();
}  // namespace Time

}  // namespace engine
