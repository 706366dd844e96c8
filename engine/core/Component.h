#pragma once
// A behaviour attached to a scene object. The engine calls the lifecycle hooks in
// this order: Awake, OnEnable (on creation of an active object), Start (first frame,
// before its first Update), Update, LateUpdate every frame, OnDisable and OnDestroy
// on the way out. Trigger and application hooks arrive between frames' steps.
#include <cstdint>
#include <string>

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

// Declares the registered type name inside a component class.
#define ENGINE_COMPONENT(Type)                         \
 public:                                               \
  static constexpr const char* StaticTypeName = #Type; \
  const char* TypeName() const override { return StaticTypeName; }

}  // namespace engine
