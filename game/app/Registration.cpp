#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/rig/VirtualCamera.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Program.h"
#include "game/core/CoreRegistration.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/crowd/CrowdMovementRegistration.h"
#include "game/fight/FightRegistration.h"
#include "game/light/LightPoolRegistration.h"
#include "game/light/LightRegistration.h"
#include "game/services/ServicesRegistration.h"
#include "game/ui/ScreenRegistration.h"

void SetUpGame(engine::Engine& engine) {
  auto& r = engine.Registry();
  engine::RegisterRenderComponents(r);
  RegisterServicesComponents(r);
  RegisterCoreComponents(r);
  // Animators pose their bones in the frame's animation step, after LateUpdate.
  engine.Add<engine::AnimationSystem>();
  engine::RegisterAnimationComponents(r);
  engine::RegisterCameraRigComponents(r);
  RegisterCrowdMovementComponents(r);
  // The crowd member template carries a collider and a kinematic body.
  engine::RegisterPhysicsComponents(r);
  // Hit points, death, ragdolls and splashes; the snipers' bullets and the pool.
  RegisterCrowdHealthComponents(r);
  RegisterLightPoolComponents(r);
  // The light, the doll, the on-screen light and the snipers.
  RegisterLightComponents(r);
  // Enemy crowds and fighters, the crowd's fight moves, the finish line.
  RegisterFightComponents(r);
  // The interface: its elements and the screens. It takes part in the frame after the
  // 3D drawing, so it draws over it, and lays itself out headless too, for the bot.
  engine::RegisterUiComponents(r);
  RegisterScreenComponents(r);
  engine::RenderSystem* render = engine.Get<engine::RenderSystem>();
  auto& ui =
      engine.Add<engine::ui::UiSystem>(render ? &render->GetWindow() : nullptr, render ? render->Cache() : nullptr);
  // World canvases (the enemy counters) face the camera that draws the world.
  ui.SetCamera([&engine]() -> std::optional<engine::ui::WorldCamera> {
    engine::Camera* camera = engine::Camera::Main(engine);
    if (!camera) return std::nullopt;
    glm::vec2 size = engine.Add<engine::InputSystem>().State().WindowSize();
    float aspect = size.y > 0 ? size.x / size.y : 9.f / 16.f;
    return engine::ui::WorldCamera{camera->ViewMatrix(), camera->ProjectionMatrix(aspect)};
  });
  // Physics takes part in every frame from the start, not from the first collider on.
  engine.Add<engine::PhysicsSystem>();
}
