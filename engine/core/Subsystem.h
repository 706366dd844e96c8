#pragma once
// A piece of the engine that takes part in the frame. This table is every subsystem
// the engine runs, in the order they run within each step of the frame; each class
// names its row (`static constexpr SubsystemSlot kSlot`). An engine runs at most one of
// each, reached by `engine.Get<T>()` and made by `engine.Add<T>(...)`.
//
//   slot       subsystem          frame steps it takes part in      made by
//   Input      InputSystem        2 events and pointer              Add, or on first use
//   Physics    PhysicsSystem      5 fixed steps                     Add, or the first collider
//   Animation  AnimationSystem    10 animators                      Add
//   Render     RenderSystem       11 the 3D view (windowed only)    Add(window)
//   Interface  ui::UiSystem       2 pointer, 10 feedback, 11 over   Add(window, cache)
//   Audio      AudioSubsystem     after the end of the frame        Add(settings), or the
//                                                                   first sound (silent)
// The steps of the frame are numbered in Engine::Tick.
namespace engine {

enum class SubsystemSlot { Input, Physics, Animation, Render, Interface, Audio };

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void BeginFrame() {}                                       // step 2
  virtual void FixedStep(float fixedDt) {}                           // step 5, once per fixed step
  virtual void AfterLateUpdate(float scaledDt, float unscaledDt) {}  // step 10
  virtual void Render() {}                                           // step 11
  virtual void EndFrame(float unscaledDt) {}                         // after the end of the frame
};

}  // namespace engine
