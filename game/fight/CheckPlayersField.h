#pragma once
// A level-editing aid: marks the area of a box collider as a translucent green
// cube, so an author sees where the crowd is checked. It does nothing in the game.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

class CheckPlayersField : public engine::Component {
  ENGINE_COMPONENT(CheckPlayersField)
 public:
  void Reflect(engine::FieldVisitor& v) override { v("_boxCollider", _boxCollider); }

  // The cube an editor draws, in world space.
  struct GizmoBox {
    glm::vec3 center{0.f};
    glm::vec3 size{0.f};
    glm::vec4 color{0.f, 1.f, 0.f, 0.5f};
  };
  GizmoBox Gizmo() const;

 private:
  engine::Ref<engine::BoxCollider> _boxCollider;  // authored
};
