/*
 * Stands in for the level logic: it sends the start event that PlayerMovement needs before it
 * reads input, then feeds the camera.
 */
#include "game/crowd/SandboxCrowd.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerMovement.h"

void SandboxCrowd::Reflect(engine::FieldVisitor& v) { v("_cameraController", _cameraController); }

void SandboxCrowd::Start() { EventManager::TriggerEvent(CustomEventType::OnGameplayStart); }

void SandboxCrowd::Update() {
  auto* camera = _cameraController.Get();
  if (!camera) return;
  // Rebuilt every frame, so members that appear or vanish are picked up without any event.
  std::vector<engine::GameObject*> crowd;
  for (auto* member : engine::Engine::Current().FindObjectsOfType<Player::PlayerMovement>())
    crowd.push_back(&member->gameObject());
  camera->SetCameraGroups(crowd);
}
