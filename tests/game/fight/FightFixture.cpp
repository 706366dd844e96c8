/*
 * Builds the world the fight tests run in and feeds crowd members into it. The constructor readies
 * the engine, one "Level" object carrying the bus, crowd list and probes, and a member template
 * that each spawn instantiates. Joining puts a member in GlobalPlayers and ties its death to the
 * keeper, which takes it out again.
 */
#include "tests/game/fight/FightFixture.h"

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSubsystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/crowd/CrowdMovementRegistration.h"
#include "game/crowd/PlayerDeath.h"
#include "game/fight/FightRegistration.h"
#include "game/services/ServicesRegistration.h"
#include "tests/support/CrowdMemberTemplate.h"

namespace fight_testing {

FightTest::FightTest() : input(engine->Add<engine::InputSystem>()) {
  engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
  engine->Add<engine::AnimationSystem>();
  engine->Add<engine::AudioSubsystem>(engine::AudioSettings{.silent = true});
  engine->Add<engine::PhysicsSystem>();
  auto& r = engine->Registry();
  engine::RegisterAnimationComponents(r);
  engine::RegisterAudioComponents(r);
  engine::RegisterPhysicsComponents(r);
  engine::RegisterRenderComponents(r);
  engine::RegisterUiComponents(r);
  RegisterCrowdMovementComponents(r);
  RegisterCrowdHealthComponents(r);
  RegisterServicesComponents(r);
  RegisterFightComponents(r);
  r.Register<EventManager>();
  r.Register<PlayersController>();
  // The bus goes on before the recorder, which subscribes to it in OnEnable.
  auto* level = engine->CreateGameObject("Level");
  level->AddComponent<EventManager>();
  players = level->AddComponent<PlayersController>();
  recorder = level->AddComponent<EventRecorder>();
  keeper = level->AddComponent<CrowdKeeper>();
  nlohmann::json member = testing_support::CrowdMemberJson();
  // PlayerFight has to be appended before the dump below, since the template is made from that
  // text.
  member["components"].push_back({{"type", "PlayerFight"}});
  _member = TemplateFrom("Prefabs/FightMember", member.dump());
}

void CrowdKeeper::OnPlayerDeth(engine::GameObject* member) {
  // Also sweeps out entries whose object is already gone: with A, B and a dead reference listed,
  // A's death leaves just B.
  if (PlayersController* controller = PlayersController::Instance())
    std::erase_if(controller->GlobalPlayers, [member](const auto& p) { return p.Get() == member || !p; });
}

engine::GameObject* FightTest::SpawnMember(glm::vec3 position) {
  engine::GameObject* member = SpawnWaiting(position);
  Join(member);
  return member;
}

engine::GameObject* FightTest::SpawnWaiting(glm::vec3 position) {
  return engine->Instantiate(*_member, position, glm::quat(1, 0, 0, 0));
}

void FightTest::Join(engine::GameObject* member) {
  // A death before this line goes unheard, so a body joined afterwards stays listed until
  // something else removes it.
  member->GetComponent<Player::PlayerDeath>()->OnDeath.Add(keeper, &CrowdKeeper::OnPlayerDeth);
  players->GlobalPlayers.emplace_back(member);
}

}  // namespace fight_testing
