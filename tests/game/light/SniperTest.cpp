// A sniper beside a short stretch of track, with crowd members that have real
// colliders, and a real light: the zone's list and target, the turning, the
// readiness after red, the line of fire and the delayed fatal hit.
#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>

#include "engine/core/Tween.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderComponents.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/light/BulletMoving.h"
#include "game/light/EnemyLook.h"
#include "game/light/EnemyShoot.h"
#include "game/light/LightPoolRegistration.h"
#include "game/light/LightRegistration.h"
#include "game/light/PoolController.h"
#include "game/light/SniperInspect.h"
#include "tests/game/light/LightTestSupport.h"
#include "tests/support/CaseNames.h"

using namespace testing_support;
using namespace light_test;
using Player::PlayerMovement;

namespace {

// The sniper stands at x = 6 beside the track; its zone covers x in [-2, 2] and z in
// [0, 40]; the muzzle is 2.2 units up. Crowd members stand at x = 0.
constexpr const char* kSniper = R"({
  "name": "Sniper", "transform": {"position": [6, 0, 20]},
  "components": [
    {"type": "SniperInspect", "_triggerObserver": {"ref": "Zone:TriggerObserver"}, "_sniper": {"ref": "Body"}},
    {"type": "EnemyShoot", "_inspect": {"ref": ".:SniperInspect"}, "_projectilePoint": {"ref": "Body/Muzzle"},
     "_bulletTemplate": {"asset": "Prefabs/TestBullet"}, "_shootVFX": {"ref": "Body/Muzzle:ParticleSystem"}},
    {"type": "EnemyLook", "_inspect": {"ref": ".:SniperInspect"}, "_sniper": {"ref": "Body"}}
  ],
  "children": [
    {"name": "Body", "transform": {"rotation": [0, -90, 0]}, "children": [
      {"name": "Muzzle", "transform": {"position": [0, 2.2, 0]},
       "components": [{"type": "ParticleSystem", "count": 4, "lifetime": 0.1}]}]},
    {"name": "Zone", "layer": "Ignore Raycast", "transform": {"position": [-6, 1, 0]},
     "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 40]}, {"type": "TriggerObserver"}]}
  ]})";

constexpr const char* kBullet = R"({
  "name": "TestBullet", "layer": "Ignore Raycast",
  "components": [{"type": "BulletMoving"}]})";

// A crowd member whose start delay is `delay` seconds of held pointer, gaining
// `increment` units per frame of speed while it runs.
std::string Member(const char* name, float delay, float increment = 0.001f) {
  return std::string(R"({"name": ")") + name + R"(", "layer": "Player", "tag": "Player", "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "PlayerMovement", "_minDelayTime": )" +
         std::to_string(delay) + R"(, "_maxDelayTime": )" + std::to_string(delay) + R"(, "_playerSpeedIncrement": )" +
         std::to_string(increment) + R"(},
    {"type": "PlayerHealth", "_maxHp": 100},
    {"type": "PlayerDeath", "_playerMove": {"ref": ".:PlayerMovement"}, "_playerHealt": {"ref": ".:PlayerHealth"}}]})";
}

class SniperTest : public EngineTest {
 protected:
  SniperTest() {
    // The bare crowd members lack animators, ragdolls and splashes; their deaths
    // say so at error level, which is beside the point here.
    _logLevel = spdlog::get_level();
    spdlog::set_level(spdlog::level::off);
    engine::RegisterPhysicsComponents(engine->Registry());
    engine::RegisterRenderComponents(engine->Registry());
    RegisterLightComponents(engine->Registry());
    RegisterLightPoolComponents(engine->Registry());
    auto& r = engine->Registry();
    r.Register<PlayerMovement>();
    r.Register<Player::PlayerHealth>();
    r.Register<Player::PlayerDeath>();
    input = &engine->Add<engine::InputSystem>();

    auto* level = engine->CreateGameObject("Level");
    level->AddComponent<EventManager>();
    probe = level->AddComponent<ColorProbe>();
    light = level->AddComponent<TrafficLights>();
    light->Initialize(1, 1, 1, 1);

    TemplateFrom("Prefabs/TestBullet", kBullet);
    runner = TemplateFrom("Runner", Member("Runner", 0));
    stander = TemplateFrom("Stander", Member("Stander", 1000));
    // In Move from the first held frame, but never getting anywhere: a target that
    // stays where the test put it.
    treadmill = TemplateFrom("Treadmill", Member("Treadmill", 0, 0));
    sniper = engine->Instantiate(*TemplateFrom("Sniper", kSniper));
    inspect = sniper->GetComponent<Enemy::SniperInspect>();
    shoot = sniper->GetComponent<Enemy::EnemyShoot>();
    body = &sniper->transform().Find("Body")->gameObject();
    shoot->Initialize(light);
  }
  ~SniperTest() override { spdlog::set_level(_logLevel); }

  engine::GameObject* Spawn(const engine::Template& tpl, float z, float x = 0) {
    return engine->Instantiate(tpl, glm::vec3(x, 0, z), glm::identity<glm::quat>());
  }
  engine::GameObject* Target() {
    engine::Transform* t = inspect->GetTarget();
    return t ? &t->gameObject() : nullptr;
  }
  std::vector<engine::GameObject*> Listed() {
    std::vector<engine::GameObject*> out;
    for (auto& r : inspect->PlayersInField()) out.push_back(r.Get());
    return out;
  }
  static float Hp(engine::GameObject* member) { return member->GetComponent<Player::PlayerHealth>()->CurrentHp(); }
  static PlayerMovement::State StateOf(engine::GameObject* member) {
    return member->GetComponent<PlayerMovement>()->PlayerState();
  }
  int Bullets() {
    int n = 0;
    for (auto& go : engine->Objects())
      if (go && !go->IsDestroyed() && go->GetComponent<BulletMoving>()) ++n;
    return n;
  }
  // Frames until the light shows `color` (the real light, one-second phases).
  void RunUntil(Color color) {
    for (int i = 0; i < 300; ++i) {
      Frames(1);
      if (!probe->changes.empty() && probe->changes.back().color == color &&
          probe->changes.back().frame == engine::Time::FrameCount())
        return;
    }
    FAIL() << "the light never turned";
  }
  // What the level does when the player taps to start: the crowd reads the pointer
  // and the light starts.
  void StartPlay() {
    EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
    light->StartWork();
  }
  void Hold() { input->PressPointer(); }
  void Release() { input->ReleasePointer(); }

  engine::InputSystem* input;
  ColorProbe* probe;
  TrafficLights* light;
  std::shared_ptr<engine::Template> runner, stander, treadmill;
  engine::GameObject* sniper;
  engine::GameObject* body;
  Enemy::SniperInspect* inspect;
  Enemy::EnemyShoot* shoot;

 private:
  spdlog::level::level_enum _logLevel;
};

// ---- the zone and its target

struct TieRow {
  const char* name;
  bool nearSideFirst;
};
class SniperTieTest : public SniperTest, public ::testing::WithParamInterface<TieRow> {};

TEST_P(SniperTieTest, OfTwoAtTheSameDistanceTheOneThatEnteredFirstIsTheTarget) {
  // z 14 and z 26 are both 6 along the track from the sniper at z 20.
  float first = GetParam().nearSideFirst ? 14.f : 26.f;
  float second = GetParam().nearSideFirst ? 26.f : 14.f;
  auto* a = Spawn(*stander, first);
  Frames(1);
  auto* b = Spawn(*stander, second);
  Frames(2);
  ASSERT_EQ(Listed(), (std::vector<engine::GameObject*>{a, b}));
  EXPECT_EQ(Target(), a);
}
using testing_support::PrintTo;

INSTANTIATE_TEST_SUITE_P(Order, SniperTieTest,
                         ::testing::Values(TieRow{"NearSideFirst", true}, TieRow{"FarSideFirst", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SniperTest, TheTargetIsTheNearestListedMemberAndFollowsThemEveryFrame) {
  EXPECT_EQ(inspect->GetTarget(), nullptr);
  auto* far = Spawn(*stander, 35);
  auto* near = Spawn(*stander, 15);
  Frames(2);
  EXPECT_EQ(Target(), near);
  far->transform().SetPosition(glm::vec3(0, 0, 21));
  Frames(2);
  EXPECT_EQ(Target(), far);
}

TEST_F(SniperTest, TheOnlyMemberLeavingClearsTheTargetAndTheSniperKeepsItsFacing) {
  auto* member = Spawn(*stander, 30);
  Frames(30);
  ASSERT_EQ(Target(), member);
  member->transform().SetPosition(glm::vec3(0, 0, 60));
  Frames(1);
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(inspect->GetTarget(), nullptr);
  glm::quat facing = body->transform().Rotation();
  Frames(30);
  EXPECT_EQ(body->transform().Rotation(), facing);
}

TEST_F(SniperTest, ADeathTakesTheMemberOffTheListAndTheNextNearestBecomesTheTarget) {
  auto* near = Spawn(*stander, 18);
  auto* far = Spawn(*stander, 30);
  Frames(2);
  ASSERT_EQ(Target(), near);
  near->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  EXPECT_EQ(Listed(), (std::vector<engine::GameObject*>{far}));
  Frames(1);
  EXPECT_EQ(Target(), far);
}

TEST_F(SniperTest, EachListedMembersDeathIsHeardOnceHoweverManyEnterAfterIt) {
  auto* a = Spawn(*stander, 12);
  Frames(1);
  auto* b = Spawn(*stander, 30);
  Frames(1);
  auto& deathA = a->GetComponent<Player::PlayerDeath>()->OnDeath;
  auto& deathB = b->GetComponent<Player::PlayerDeath>()->OnDeath;
  EXPECT_EQ(deathA.Count(), 1u) << "not again on b's entry";
  EXPECT_EQ(deathB.Count(), 1u);
  a->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  EXPECT_EQ(Listed(), (std::vector<engine::GameObject*>{b}));
  Frames(1);
  EXPECT_EQ(Target(), b);
}

TEST_F(SniperTest, TheSniperTurnsAboutTheVerticalTowardItsTargetByAFractionOfTheWay) {
  auto* member = Spawn(*stander, 20);  // straight across the track: wanted facing -X
  Frames(1);
  ASSERT_EQ(Target(), member);
  auto angleToTarget = [&] {
    glm::vec3 f = body->transform().Forward();
    return glm::degrees(std::acos(std::clamp(glm::dot(f, glm::vec3(-1, 0, 0)), -1.f, 1.f)));
  };
  // Authored facing: -90 about Y is -X already; turn it away first.
  body->transform().SetRotation(engine::EulerToQuat(glm::vec3(0, 0, 0)));
  float before = angleToTarget();
  Frames(1);
  float after = angleToTarget();
  // One frame at a rate of 5: 5/60 of the remaining turn.
  EXPECT_NEAR(after, before * (1 - 5.f / 60.f), 0.2f);
  EXPECT_NEAR(body->transform().Forward().y, 0.f, 1e-5f);
  Frames(120);
  EXPECT_LT(angleToTarget(), 0.5f);
}

// ---- readiness and shooting

TEST_F(SniperTest, ARunnerIsShotEveryFrameFromAThirdOfASecondAfterRedAndDies0Point2SecondsAfterTheFirstShot) {
  auto* member = Spawn(*runner, 10);
  StartPlay();
  RunUntil(Color::GREEN);
  EXPECT_TRUE(shoot->IsReady()) << "ready at once on green";
  Hold();
  RunUntil(Color::RED);
  ASSERT_EQ(StateOf(member), PlayerMovement::State::Move);
  EXPECT_FALSE(shoot->IsReady());
  int64_t redFrame = engine::Time::FrameCount();

  int64_t firstShot = -1;
  std::vector<int> bulletsPerFrame;
  for (int i = 0; i < 60 && member->GetComponent<PlayerMovement>()->PlayerState() == PlayerMovement::State::Move; ++i) {
    int before = Bullets();
    Frames(1);
    int fired = Bullets() - before;
    if (fired > 0 && firstShot < 0) firstShot = engine::Time::FrameCount();
    if (firstShot >= 0) bulletsPerFrame.push_back(fired);
  }
  ASSERT_GE(firstShot, 0) << "never shot";
  // The readiness call counts from the red frame's own tween step and lands in the
  // frame 0.35 s (21 frames) later, after that frame's update: the first shot is
  // the frame after.
  EXPECT_EQ(firstShot - redFrame, 21);
  EXPECT_LE(Hp(member), 0.f);
  EXPECT_EQ(StateOf(member), PlayerMovement::State::Death);
  // The hit of the first shot lands 0.2 s (12 frames, counting the shot's own)
  // later, in the tween step: 12 frames with a shot.
  EXPECT_EQ(bulletsPerFrame.size(), 12u);
  for (int n : bulletsPerFrame) EXPECT_LE(n, 1) << "one shot per frame at most";
  EXPECT_TRUE(Listed().empty()) << "its death took it off the list";
  int bullets = Bullets();
  Frames(10);
  EXPECT_EQ(Bullets() <= bullets, true) << "no more shots at the dead";
}

// The level's pool lends the sniper its bullets when they are of the sniper's own
// template; a pool of another kind of bullet is left alone.
struct PoolRow {
  const char* name;
  const char* poolTemplate;
  bool lent;
};
class SniperPoolTest : public SniperTest, public ::testing::WithParamInterface<PoolRow> {};

TEST_P(SniperPoolTest, ShotsAreLentByThePoolOfTheSnipersOwnBullet) {
  TemplateFrom("Prefabs/OtherBullet", kBullet);
  auto poolTpl = TemplateFrom("Pool", std::string(R"({"name": "Pool", "components": [{"type": "PoolController",
    "listOfPool": [{"type": "Bullet", "amount": 12, "template": {"asset": ")") +
                                          GetParam().poolTemplate + R"("}, "container": {"ref": "Bullets"}}]}],
    "children": [{"name": "Bullets"}]})");
  PoolInfo* info = engine->Instantiate(*poolTpl)->GetComponent<PoolController>()->GetByType(PoolObjectType::Bullet);
  Spawn(*runner, 10);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  Frames(60);  // 12 shots, the last as the hit of the first lands
  int lent = 0, made = 0;
  for (auto& go : engine->Objects())
    if (go && go->GetComponent<BulletMoving>() && go->ActiveSelf())
      ++(go->transform().Parent() == &info->container->transform() ? lent : made);
  EXPECT_EQ(lent, GetParam().lent ? 12 : 0);
  EXPECT_EQ(made, GetParam().lent ? 0 : 12);
  EXPECT_EQ(info->pool.size(), GetParam().lent ? 0u : 12u);
}

INSTANTIATE_TEST_SUITE_P(Pools, SniperPoolTest,
                         ::testing::Values(PoolRow{"OfItsBullet", "Prefabs/TestBullet", true},
                                           PoolRow{"OfAnotherBullet", "Prefabs/OtherBullet", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SniperTest, ReadinessCountsRealTimeWhileTheGameIsPaused) {
  auto* member = Spawn(*runner, 10);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  engine::Time::SetTimeScale(0);
  Frames(19);
  EXPECT_FALSE(shoot->IsReady());
  Frames(1);  // 21 frames of real time since the red frame began
  EXPECT_TRUE(shoot->IsReady());
  EXPECT_EQ(StateOf(member), PlayerMovement::State::Move);
}

TEST_F(SniperTest, ANearerMemberStandingStillShieldsTheRunner) {
  auto* standing = Spawn(*stander, 18);
  auto* running = Spawn(*runner, 8);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  ASSERT_EQ(StateOf(running), PlayerMovement::State::Move);
  ASSERT_NE(StateOf(standing), PlayerMovement::State::Move);
  Frames(60);
  EXPECT_EQ(Target(), standing);
  EXPECT_EQ(Bullets(), 0);
  EXPECT_EQ(Hp(running), 100.f);
  EXPECT_EQ(Hp(standing), 100.f);
}

TEST_F(SniperTest, AMemberInTheLineOfFireTakesTheHitAndTheBulletStillFliesAtTheTarget) {
  auto* running = Spawn(*treadmill, 20);
  // Outside the zone, on the line from the muzzle (6, 2.2, 20) to the aim (0, 0.5, 20),
  // which passes x = 3 at a height of 1.35.
  auto* blocker = Spawn(*stander, 20, 3.f);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  ASSERT_EQ(Listed(), (std::vector<engine::GameObject*>{running}));
  engine::GameObject* firstBullet = nullptr;
  for (int i = 0; i < 40 && !firstBullet; ++i) {
    Frames(1);
    for (auto& go : engine->Objects())
      if (go && go->GetComponent<BulletMoving>()) firstBullet = go.get();
  }
  ASSERT_NE(firstBullet, nullptr);
  ASSERT_EQ(StateOf(running), PlayerMovement::State::Move);
  EXPECT_EQ(firstBullet->GetComponent<BulletMoving>()->Target(), glm::vec3(0, 0.5f, 20)) << "the target's aim point";
  // Made at the muzzle with no turn; its first step is already behind it.
  EXPECT_EQ(firstBullet->transform().Rotation(), glm::identity<glm::quat>());
  EXPECT_LT(glm::distance(firstBullet->transform().Position(), glm::vec3(6, 2.2f, 20)), 0.6f);
  Frames(12);
  EXPECT_LE(Hp(blocker), 0.f);
  EXPECT_EQ(Hp(running), 100.f);
}

TEST_F(SniperTest, SceneryInTheLineOfFirePreventsTheShot) {
  auto wall = TemplateFrom("Wall", R"({"name": "Wall", "components": [
      {"type": "BoxCollider", "size": [0.2, 6, 6]}]})");
  engine->Instantiate(*wall, glm::vec3(5, 0, 20), glm::identity<glm::quat>());
  auto* running = Spawn(*runner, 20);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  Frames(60);
  EXPECT_EQ(Bullets(), 0);
  EXPECT_EQ(Hp(running), 100.f);
}

TEST_F(SniperTest, RedGreenRedWithinTheDelayLeavesTheFirstRedsReadinessPending) {
  // Changes raised straight on the class-wide event, faster than any level's light.
  TrafficLights::OnColorChanged.Invoke(Color::RED);
  Frames(6);
  TrafficLights::OnColorChanged.Invoke(Color::GREEN);
  EXPECT_TRUE(shoot->IsReady());
  Frames(6);
  TrafficLights::OnColorChanged.Invoke(Color::RED);
  EXPECT_FALSE(shoot->IsReady());
  Frames(9);  // 21 frames, 0.35 s, after the first red
  EXPECT_TRUE(shoot->IsReady()) << "early in the second red";
}

TEST_F(SniperTest, NothingPendingTouchesASniperOrMemberThatIsGone) {
  auto* member = Spawn(*runner, 10);
  StartPlay();
  RunUntil(Color::GREEN);
  Hold();
  RunUntil(Color::RED);
  Frames(22);
  ASSERT_GT(Bullets(), 0);
  size_t lightListeners = TrafficLights::OnColorChanged.Count();
  auto& death = member->GetComponent<Player::PlayerDeath>()->OnDeath;
  ASSERT_GT(death.Count(), 0u);
  // The level goes away within 0.2 s of the shot and 0.35 s of a red.
  TrafficLights::OnColorChanged.Invoke(Color::RED);
  engine->Destroy(sniper);
  Frames(1);
  EXPECT_EQ(TrafficLights::OnColorChanged.Count(), lightListeners - 1);
  EXPECT_EQ(death.Count(), 0u) << "the zone's death subscriptions went with the sniper";
  engine->Destroy(member);
  Frames(40);
}

}  // namespace
