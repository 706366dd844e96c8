#pragma once
// A piece of the engine that takes part in the frame (input, physics, animation,
// audio, drawing). The engine calls each in the order they were added.
namespace engine {

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame() {}                                 // step 2: poll input
  virtual void FixedStep(float fixedDt) {}                     // step 5, once per fixed step
  virtual void AfterLateUpdate(float scaledDt, float unscaledDt) {}  // step 10: animation
  virtual void Render() {}                                     // step 11
  virtual void EndFrame(float unscaledDt) {}                   // after destruction: audio and the like
};

}  // namespace engine
