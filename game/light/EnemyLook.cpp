#include "game/light/EnemyLook.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/light/SniperInspect.h"

namespace Enemy {

void EnemyLook::Reflect(engine::FieldVisitor& v) {
  v("_inspect", _inspect)("_sniper", _sniper)("_rotationSpeed", _rotationSpeed);
}

void EnemyLook::Update() {
  engine::Transform* target = _inspect ? _inspect->GetTarget() : nullptr;
  if (!target || !_sniper) return;  // without a target the sniper keeps its facing
  engine::Transform& body = _sniper->transform();
  glm::vec3 flat = target->Position() - body.Position();
  flat.y = 0;
  // Straight above or below: no horizontal facing to turn to.
  if (glm::dot(flat, flat) < 1e-8f) return;
  glm::quat wanted = engine::LookRotation(flat, glm::vec3(0, 1, 0));
  float fraction = std::clamp(engine::Time::DeltaTime() * _rotationSpeed, 0.f, 1.f);
  body.SetRotation(glm::slerp(body.Rotation(), wanted, fraction));
}

}  // namespace Enemy
