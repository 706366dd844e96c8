#pragma once
// The root of every level template: where the crowd starts, where the course ends,
// and the level's snipers.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include "game/light/SniperInspect.h"

class Level : public engine::Component {
  ENGINE_COMPONENT(Level)
 public:
  void Reflect(engine::FieldVisitor& v) override;

  engine::Transform* StartPoint() const { return _startPoint.Get(); }
  engine::Transform* EndPoint() const { return _endPoint.Get(); }
  const std::vector<engine::Ref<Enemy::SniperInspect>>& Snipers() const { return _snipers; }

 private:
  engine::Ref<engine::Transform> _startPoint;
  engine::Ref<engine::Transform> _endPoint;
  std::vector<engine::Ref<Enemy::SniperInspect>> _snipers;
};
