#pragma once
// Removes its own scene object a fixed time after the object is created: for
// one-shot effects placed in a level that must not pile up.
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

class Destroyer : public engine::Component {
  ENGINE_COMPONENT(Destroyer)
 public:
  void Reflect(engine::FieldVisitor& v) override { v("_delayDestroy", _delayDestroy); }

 protected:
  void Awake() override;

 private:
  float _delayDestroy = 0;  // seconds of game time; authored
};
