#include "game/crowd/SandboxCrowd.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerHealth.h"

void SandboxCrowd::Reflect(engine::FieldVisitor& v) { v("_cameraController", _cameraController); }

void SandboxCrowd::Start() { EventManager::TriggerEvent(CustomEventType::OnGameplayStart); }

void SandboxCrowd::Update() {
  auto* camera = _cameraController.Get();
  if (!camera) return;
  std::vector<engine::GameObject*> crowd;
  // Every member, fighting ones too: a fight switches the movement off, never the health.
  for (auto* member : gameObject().GetEngine().Components<Player::PlayerHealth>().Each())
    crowd.push_back(&member->gameObject());
  camera->SetCameraGroups(crowd);
}
