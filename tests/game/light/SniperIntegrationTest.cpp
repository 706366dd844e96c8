// The game's own sniper, crowd member and bullet templates with the game's physics
// settings: what the player sees on red.
#include <algorithm>

#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Resources.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderComponents.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/crowd/CrowdMovementRegistration.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/fight/FightRegistration.h"
#include "game/light/BulletMoving.h"
#include "game/light/EnemyShoot.h"
#include "game/light/LightPoolRegistration.h"
#include "game/light/LightRegistration.h"
#include "game/light/SniperInspect.h"
#include "tests/game/light/LightTestSupport.h"

using namespace testing_support;
using namespace light_test;
using Player::PlayerMovement;

namespace {

// Each test starts from a level whose light has not begun work, with the game's sniper and three
// crowd members already in place. The tests then press or release the pointer, step frames and
// read the members' states and hit points, so what they check is how the shipped templates behave
// together.
class SniperIntegrationTest : public EngineTest {
 protected:
  SniperIntegrationTest() {
    // Both roots are needed: the temporary one holds the member template that CrowdMemberTemplate
    // may write, the other holds the game's own prefabs.
    engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
    auto& r = engine->Registry();
    engine::RegisterPhysicsComponents(r);
    engine::RegisterRenderComponents(r);
    engine::RegisterAnimationComponents(r);
    engine->Add<engine::AnimationSystem>();
    RegisterCrowdMovementComponents(r);
    RegisterCrowdHealthComponents(r);
    RegisterLightComponents(r);
    RegisterLightPoolComponents(r);
    RegisterFightComponents(r);
    input = &engine->Add<engine::InputSystem>();

    auto* level = engine->CreateGameObject("Level");
    level->AddComponent<EventManager>();
    probe = level->AddComponent<ColorProbe>();
    light = level->AddComponent<TrafficLights>();
    light->Initialize(1, 1, 2, 2);

    auto sniperTpl = engine->Resources().Load<engine::Template>("Prefabs/Enemys/Sniper");
    sniper = engine->Instantiate(*sniperTpl, glm::vec3(7.5f, 0, 14), engine::EulerToQuat(glm::vec3(0, -90, 0)));
    // The light is made in code above, so it has to exist before the sniper and be handed to it
    // here.
    sniper->GetComponent<Enemy::EnemyShoot>()->Initialize(light);
    inspect = sniper->GetComponent<Enemy::SniperInspect>();

    auto playerTpl = engine->Resources().Load<engine::Template>(CrowdMemberTemplate());
    // All three stand within 1.2 of the track's middle around z = 10, while the sniper is at x =
    // 7.5, z = 14 and turned by -90 about Y to face -X, across the track.
    for (glm::vec3 p : {glm::vec3(0, 0, 10), glm::vec3(1.2f, 0, 10.6f), glm::vec3(-1.2f, 0, 9.6f)})
      crowd.push_back(engine->Instantiate(*playerTpl, p, glm::identity<glm::quat>()));
    // ADD_FAILURE records the failure and lets construction go on; the ASSERT macros return from
    // the function, which a constructor does not allow.
    for (auto* m : crowd)
      if (!m->GetComponent<Player::PlayerHealth>()) ADD_FAILURE() << "the crowd member template has no PlayerHealth";
    // The first test reads the zone's list without stepping a frame itself, so the overlaps must
    // have been reported by the end of these two.
    Frames(2);
  }

  // The game's crowd member with its hit points, death, ragdoll and splash. While the
  // member template does not carry them yet, they come as the ragdoll scene adds them
  // to it.
  std::string CrowdMemberTemplate() {
    const std::filesystem::path root = STAMPEDE_SOURCE_CONTENT_DIR;
    auto member = engine::ReadJsonFile(root / "Prefabs/Players/Player.json");
    for (auto& c : member["components"])
      if (c["type"] == "PlayerHealth") return "Prefabs/Players/Player";
    auto scene = engine::ReadJsonFile(root / "Scenes/Ragdolls.json");
    // The first scene object made from the member prefab is written out whole, so what the scene
    // adds to it comes along. The default "" lets objects without a prefab pass through the
    // comparison.
    for (auto& object : scene["objects"])
      if (object.value("prefab", "") == "Prefabs/Players/Player") {
        content.Write("Prefabs/TestMember.json", object.dump());
        return "Prefabs/TestMember";
      }
    ADD_FAILURE() << "no crowd member with hit points in the content";
    return "Prefabs/Players/Player";
  }

  void StartPlay() {
    EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
    light->StartWork();
  }
  // Steps at least one frame and accepts only a change recorded in the current frame, so an
  // earlier turn to the same colour does not count. It gives up after 600 frames, 10 s at 60 a
  // second; FAIL then leaves only this function, and the calling test carries on.
  void RunUntil(Color color) {
    for (int i = 0; i < 600; ++i) {
      Frames(1);
      if (!probe->changes.empty() && probe->changes.back().color == color &&
          probe->changes.back().frame == engine::Time::FrameCount())
        return;
    }
    FAIL() << "the light never turned";
  }
  // A member without PlayerHealth counts as alive, so a missing component cannot pass for a kill.
  int Alive() {
    int n = 0;
    for (auto* m : crowd)
      if (auto* health = m->GetComponent<Player::PlayerHealth>(); !health || health->CurrentHp() > 0) ++n;
    return n;
  }
  // Top-level objects that came off bullets: their trails and hit effects.
  int Detached(const std::string& name) {
    int n = 0;
    // Having no parent is what tells an effect that was let go from one still riding under its
    // bullet.
    for (auto& go : engine->Objects())
      if (go && !go->IsDestroyed() && go->Name() == name && !go->transform().Parent() && go->ActiveSelf()) ++n;
    return n;
  }

  engine::InputSystem* input;
  ColorProbe* probe;
  TrafficLights* light;
  engine::GameObject* sniper;
  Enemy::SniperInspect* inspect;
  std::vector<engine::GameObject*> crowd;
};

TEST_F(SniperIntegrationTest, TheZoneSeesTheCrowdOnTheTrackAndNothingElse) {
  ASSERT_EQ(inspect->PlayersInField().size(), crowd.size());
  for (auto& listed : inspect->PlayersInField()) EXPECT_NE(listed->GetComponent<PlayerMovement>(), nullptr);
  EXPECT_NE(inspect->GetTarget(), nullptr);
}

TEST_F(SniperIntegrationTest, HoldingOnThroughRedGetsTheWholeCrowdShot) {
  StartPlay();
  RunUntil(Color::GREEN);
  input->PressPointer();
  RunUntil(Color::RED);
  // Checked first because the sniper fires at members that are moving on red; with a crowd at
  // rest, the counts below would mean nothing.
  for (auto* m : crowd) ASSERT_EQ(m->GetComponent<PlayerMovement>()->PlayerState(), PlayerMovement::State::Move);
  // The effects that came off bullets play out and go; count them while they are there.
  int hits = 0, trails = 0;
  // Steps 2 s one frame at a time and keeps the highest count seen, since a single look at the end
  // could come after the effects have gone.
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    hits = std::max(hits, Detached("Hit"));
    trails = std::max(trails, Detached("Trail"));
  }
  EXPECT_EQ(Alive(), 0);
  EXPECT_TRUE(inspect->PlayersInField().empty()) << "the fallen bodies' limbs are not crowd members";
  EXPECT_EQ(light->ColorType(), Color::RED) << "still held: red cannot end";
  EXPECT_GT(hits, 0) << "bullets reached their targets and showed their hits";
  EXPECT_GT(trails, 0);
}

TEST_F(SniperIntegrationTest, LettingGoWithinAHumanReactionOfRedSavesTheCrowd) {
  StartPlay();
  RunUntil(Color::GREEN);
  input->PressPointer();
  RunUntil(Color::RED);
  // SniperTest measures 21 frames, 0.35 s, from red to readiness, so on that timing a release
  // after 12 frames leaves 9 to spare.
  Frames(12);  // 0.2 s to react
  input->ReleasePointer();
  // Another 2.5 s, well past that delay, so a late shot would still show up in the count.
  Frames(150);
  EXPECT_EQ(Alive(), static_cast<int>(crowd.size()));
  for (auto* m : crowd) EXPECT_EQ(m->GetComponent<PlayerMovement>()->PlayerState(), PlayerMovement::State::Idle);
}

}  // namespace
