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
  bool _enabled = true;
  bool _awoken = false;
  bool _enableDelivered = false;  // OnEnable sent and not yet matched by OnDisable
  bool _started = false;
  bool _destroyed = false;        // OnDestroy sent; waiting to be freed
  bool _pendingDestroy = false;
};

// Declares the registered type name inside a component class.
#define ENGINE_COMPONENT(Type)                                   \
 public:                                                         \
  static constexpr const char* StaticTypeName = #Type;           \
  const char* TypeName() const override { return StaticTypeName; }

}  // namespace engine
