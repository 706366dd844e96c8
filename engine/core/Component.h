#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle hooks in
// this order: Awake, OnEnable (on creation of an active object), Start (first frame,
// before its first Update), Update, LateUpdate every frame, OnDisable and OnDestroy
// on the way out. Trigger and application hooks arrive between frames' steps.
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class FieldVisitor;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const;

  // The registered type name, as written in content ("PlayerMovement").
  virtual const char* TypeName() const = 0;
  // Declares the fields content may set; see FieldVisitor.
  virtual void Reflect(FieldVisitor& v) {}

  // The frame's hooks the type has of its own: the engine's Start, Update and
  // LateUpdate walks visit only the components whose type has the hook. Asked once,
  // when the component is added; ENGINE_COMPONENT answers it from the type, and a type
  // without it is visited by every walk.
  enum FrameHook : uint8_t { StartHook = 1, UpdateHook = 2, LateUpdateHook = 4 };
  virtual uint8_t FrameHooks() const { return StartHook | UpdateHook | LateUpdateHook; }

  // Where a component stands in its life; the engine moves it along (see Engine).
  enum class Lifecycle : uint8_t {
    Created,    // nothing delivered yet
    Asleep,     // Awake delivered; no OnEnable outstanding
    Enabled,    // OnEnable delivered and not yet matched by OnDisable
    Destroyed,  // on its way out: OnDestroy delivered (if it ever woke), freed soon
  };
  Lifecycle State() const { return _state; }

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Runs `sequence` at once up to its first wait; it then resumes in the frame's
  // sequence step. It ends with this component and when the object is deactivated.
  SequenceHandle StartSequence(Sequence sequence);
  void CancelSequence(SequenceHandle& handle);
  void CancelAllSequences();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // The FrameHooks of a type whose Start, Update and LateUpdate are these members:
  // a hook the type (or a base between it and Component) overrides is its own.
  template <class StartFn, class UpdateFn, class LateUpdateFn>
  static constexpr uint8_t HooksOf() {
    using Inherited = void (Component::*)();
    return (std::is_same_v<StartFn, Inherited> ? 0 : StartHook) |
           (std::is_same_v<UpdateFn, Inherited> ? 0 : UpdateHook) |
           (std::is_same_v<LateUpdateFn, Inherited> ? 0 : LateUpdateHook);
  }

 public:
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* _gameObject = nullptr;
  Lifecycle _state = Lifecycle::Created;
  bool _enabled = true;   // the component's own switch
  bool _started = false;  // Start has run; apart from the lifecycle, as Start waits for the frame
};

// Declares the registered type name inside a component class, and which of the
// frame's hooks the class has (every concrete component type declares it itself, so
// that a hook it adds is seen).
#define ENGINE_COMPONENT(Type)                                                                      \
 public:                                                                                            \
  static constexpr const char* StaticTypeName = #Type;                                              \
  const char* TypeName() const override { return StaticTypeName; }                                  \
  uint8_t FrameHooks() const override {                                                             \
    return HooksOf<decltype(&Type::Start), decltype(&Type::Update), decltype(&Type::LateUpdate)>(); \
  }

}  // namespace engine
