#pragma once
// An engine with input, animation and an event bus, and crowd members built from a
// small template: the movement, the animator with the game's player controller, and
// the rig's bones. Input goes through the engine's input layer, as a player's does.
#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/input/InputSystem.h"
#include "engine/render/rig/VirtualCamera.h"
#include "game/core/EventManager.h"
#include "game/crowd/CrowdMovementRegistration.h"
#include "game/crowd/PlayerAnimator.h"
#include "game/crowd/PlayerMovement.h"
#include "tests/support/EngineFixture.h"

namespace crowd_testing {

// Records every OnFingerOnScreen raise: true for a press, false for a release.
class FingerLog : public engine::Component {
  ENGINE_COMPONENT(FingerLog)
 public:
  std::vector<bool> raises;
  void OnEnable() override { EventManager::AddListener(CustomEventType::OnFingerOnScreen, this, &FingerLog::OnFinger); }
  void OnDisable() override {
    EventManager::RemoveListener(CustomEventType::OnFingerOnScreen, this, &FingerLog::OnFinger);
  }
  void OnFinger(const EventPayload* p) { raises.push_back(p && p->GetBool("fingerOnScreen")); }
};

class CrowdMovementTest : public testing_support::EngineTest {
 protected:
  CrowdMovementTest() : input(engine->Add<engine::InputSystem>()) {
    engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
    engine->Add<engine::AnimationSystem>();
    engine::RegisterAnimationComponents(engine->Registry());
    engine::RegisterCameraRigComponents(engine->Registry());
    RegisterCrowdMovementComponents(engine->Registry());
    engine->Registry().Register<EventManager>();
    auto* bus = engine->CreateGameObject("Bus");
    bus->AddComponent<EventManager>();
    fingers = bus->AddComponent<FingerLog>();
  }

  // A member whose start delay is exactly `delay` seconds.
  Player::PlayerMovement* Member(float delay = 0.0f, glm::vec3 position = {0, 0, 0}) {
    std::string path = "Prefabs/Member" + std::to_string(_templates++);
    std::string json = R"({"name": "Member", "layer": "Player", "tag": "Player", "components": [
        {"type": "PlayerMovement", "_playerAnimator": {"ref": ".:PlayerAnimator"},
         "_minDelayTime": )" +
                       std::to_string(delay) + R"(, "_maxDelayTime": )" + std::to_string(delay) + R"(},
        {"type": "Animator", "controller": {"asset": "Animators/Player"}},
        {"type": "PlayerAnimator"}],
      "children": [{"name": "Hips", "children": [
        {"name": "Spine", "children": [{"name": "Head"},
          {"name": "UpperArm.L", "children": [{"name": "LowerArm.L"}]},
          {"name": "UpperArm.R", "children": [{"name": "LowerArm.R"}]}]},
        {"name": "UpperLeg.L", "children": [{"name": "LowerLeg.L"}]},
        {"name": "UpperLeg.R", "children": [{"name": "LowerLeg.R"}]}]}]})";
    engine::GameObject* go = engine->Instantiate(*TemplateFrom(path, json), position, glm::quat(1, 0, 0, 0));
    return go->GetComponent<Player::PlayerMovement>();
  }

  void Raise(CustomEventType type, const EventPayload* payload = nullptr) { EventManager::TriggerEvent(type, payload); }
  void StartGameplay() { Raise(CustomEventType::OnGameplayStart); }
  void Settings(bool canMove) {
    EventPayload p{{"canMove", canMove}};
    Raise(CustomEventType::OnSettings, &p);
  }

  engine::InputSystem& input;
  FingerLog* fingers = nullptr;

 private:
  int _templates = 0;
};

}  // namespace crowd_testing
