/*
 * Passes the crowd's movement, look, animation and camera component types to the registry it is
 * given and keeps no state itself; a component added to this group has to be registered here too.
 */
#include "game/crowd/CrowdMovementRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "game/crowd/CameraController.h"
#include "game/crowd/HideObjectForCamera.h"
#include "game/crowd/PlayerAnimator.h"
#include "game/crowd/PlayerLook.h"
#include "game/crowd/PlayerMovement.h"
#include "game/crowd/SandboxCrowd.h"

void RegisterCrowdMovementComponents(engine::ComponentRegistry& registry) {
  registry.Register<Player::PlayerMovement>();
  registry.Register<Player::PlayerAnimator>();
  registry.Register<Player::PlayerLook>();
  registry.Register<Controllers::CameraController>();
  registry.Register<HideObjectForCamera>();
  registry.Register<SandboxCrowd>();
}
