#pragma once
// Turns a sniper about the vertical axis toward its target, a little each frame.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/light/SniperInspect.h"

namespace Enemy {

class EnemyLook : public engine::Component {
  ENGINE_COMPONENT(EnemyLook)
 public:
  void Reflect(engine::FieldVisitor& v) override;

 protected:
  void Update() override;

 private:
  engine::Ref<SniperInspect> _inspect;      // authored: where the target comes from
  engine::Ref<engine::GameObject> _sniper;  // authored: the object that turns
  float _rotationSpeed = 5;                 // fraction of the remaining turn per game second
};

}  // namespace Enemy
