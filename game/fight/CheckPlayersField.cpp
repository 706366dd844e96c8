/*
 * Computes the box to draw from the object's position and its collider; without a collider the
 * size stays zero.
 */
#include "game/fight/CheckPlayersField.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

CheckPlayersField::GizmoBox CheckPlayersField::Gizmo() const {
  GizmoBox box;
  box.center = transform().Position();
  if (const engine::BoxCollider* collider = _boxCollider.Get()) {
    box.center += collider->Center();
    box.size = collider->Size();
  }
  return box;
}
