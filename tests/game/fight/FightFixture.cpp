/*
 * Builds the world the fight and finish tests run in, and the crowd members they put there. The
 * constructor sets the content roots, adds the subsystems, registers the component types, creates
 * a Level object with the event bus and crowd list, and prepares one member template from
 * generated JSON. Spawning instantiates that template; joining puts the character on the crowd
 * list and links its death to the keeper, which takes it off again.
 */
#include "tests/game/fight/FightFixture.h"

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/HumanoidRig.h"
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

namespace fight_testing {

namespace {

using nlohmann::json;

// The rig's bones as nested child objects at their rest positions.
json Bone(int index) {
  const engine::BoneDef& def = engine::HumanoidRig::GetBone(index);
  // The children start as an explicit empty array, so a bone without any is written as [] and not
  // as null.
  json bone = {{"name", std::string(def.name)},
               {"transform", {{"position", {def.restPosition.x, def.restPosition.y, def.restPosition.z}}}},
               {"children", json::array()}};
  // Bones store only their parent's index, so the children are found by scanning the whole table,
  // and each one recurses to build its own subtree.
  for (int child = 0; child < engine::HumanoidRig::BoneCount; ++child)
    if (engine::HumanoidRig::GetBone(child).parent == index) bone["children"].push_back(Bone(child));
  return bone;
}

std::string MemberJson() {
  json parts = json::array();
  for (const engine::BoneDef& def : engine::HumanoidRig::Bones()) {
    std::string path(def.name);
    // Climbs to the root, whose parent index is negative, putting each name in front: a bone C
    // under B under A gives "A/B/C". The path starts at the member because Bone() nests the rig
    // the same way, so the two must stay in step.
    for (int p = def.parent; p >= 0; p = engine::HumanoidRig::GetBone(p).parent)
      path = std::string(engine::HumanoidRig::GetBone(p).name) + "/" + path;
    // The double braces make an object with a "ref" key; single ones would make nlohmann::json
    // build a two-element array.
    parts.push_back({{"ref", path}});
  }
  // A reference names an object path, then a component after the colon: ".:Rigidbody" is on the
  // member itself, "Splash:Splash" on its child. The bone references in ragdollParts have no colon
  // and name objects.
  json member = {{"name", "Member"},
                 {"layer", "Player"},
                 {"tag", "Player"},
                 {"components",
                  {{{"type", "CapsuleCollider"}, {"radius", 0.35}, {"height", 1.8}, {"center", {0, 0.9, 0}}},
                   {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}, {"mass", 70}},
                   {{"type", "PlayerMovement"}, {"_playerAnimator", {{"ref", ".:PlayerAnimator"}}}},
                   {{"type", "Animator"}, {"controller", {{"asset", "Animators/Player"}}}},
                   {{"type", "PlayerAnimator"}},
                   {{"type", "PlayerHealth"}, {"_maxHp", 100}},
                   {{"type", "PlayerRagdoll"},
                    {"_capsuleCollider", {{"ref", ".:CapsuleCollider"}}},
                    {"_rigidbodyMain", {{"ref", ".:Rigidbody"}}},
                    {"ragdollParts", parts}},
                   {{"type", "CharacterEffect"}, {"_splash", {{"ref", "Splash:Splash"}}}},
                   {{"type", "PlayerDeath"},
                    {"_playerMove", {{"ref", ".:PlayerMovement"}}},
                    {"_playerAnimator", {{"ref", ".:PlayerAnimator"}}},
                    {"_playerHealt", {{"ref", ".:PlayerHealth"}}},
                    {"_playerRagdoll", {{"ref", ".:PlayerRagdoll"}}},
                    {"_characterEffect", {{"ref", ".:CharacterEffect"}}}},
                   {{"type", "PlayerFight"}}}},
                 {"children",
                  {Bone(engine::HumanoidRig::Hips),
                   {{"name", "Splash"},
                    {"transform", {{"scale", {0, 0, 0}}}},
                    {"components",
                     {{{"type", "Splash"}, {"_splash", {{"ref", ".:SpriteRenderer"}}}},
                      {{"type", "SpriteRenderer"}, {"sprite", "splash"}}}}}}}};
  return member.dump();
}

}  // namespace

FightTest::FightTest() : input(engine->Add<engine::InputSystem>()) {
  // The test's own folder comes first and the game's content second, so a test can supply a prefab
  // of its own.
  engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
  engine->Add<engine::AnimationSystem>();
  engine->Add<engine::AudioSubsystem>(engine::AudioSettings{.silent = true});
  engine->Add<engine::PhysicsSystem>();
  // Templates name their components as strings, so the types are registered before a test
  // instantiates one.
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
  auto* level = engine->CreateGameObject("Level");
  // The bus is added before the recorder, which subscribes to it in OnEnable.
  level->AddComponent<EventManager>();
  players = level->AddComponent<PlayersController>();
  recorder = level->AddComponent<EventRecorder>();
  keeper = level->AddComponent<CrowdKeeper>();
  _member = TemplateFrom("Prefabs/FightMember", MemberJson());
}

// Drops the dead member and, in the same pass, entries whose object is already gone. Without a
// PlayersController it does nothing.
void CrowdKeeper::OnPlayerDeth(engine::GameObject* member) {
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

// The character must carry a PlayerDeath, as the member template does. Call it once per character:
// a second call would add a second list entry and a second death handler.
void FightTest::Join(engine::GameObject* member) {
  member->GetComponent<Player::PlayerDeath>()->OnDeath.Add(keeper, &CrowdKeeper::OnPlayerDeth);
  players->GlobalPlayers.emplace_back(member);
}

}  // namespace fight_testing
