/*
 * Passes a component's requests to its engine: the enabled switch goes to Deliver, and sequences
 * go to the scheduler with this component as their owner. Until an object is attached there is no
 * engine to reach, so sequence calls start and cancel nothing.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  // The switch is set first because Deliver compares it with the object's state to decide which
  // hooks are due.
  if (_gameObject) _gameObject->GetEngine().Deliver(*this);
}

bool Component::IsActiveAndEnabled() const {
  return _enabled && _state != Lifecycle::Destroyed && _gameObject && _gameObject->ActiveInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  // Unity-like rule: an inactive object cannot start sequences.
  if (!_gameObject || !_gameObject->ActiveInHierarchy() || _state == Lifecycle::Destroyed) return {};
  return _gameObject->GetEngine().Sequences().Start(*this, std::move(sequence));
}

void Component::CancelSequence(SequenceHandle& handle) {
  if (handle && _gameObject) _gameObject->GetEngine().Sequences().Cancel(handle.id);
  // The caller's handle is reset whether or not anything was cancelled.
  handle = {};
}

void Component::CancelAllSequences() {
  if (_gameObject) _gameObject->GetEngine().Sequences().CancelAllOf(*this);
}

}  // namespace engine
