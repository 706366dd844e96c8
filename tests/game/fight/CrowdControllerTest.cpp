#include "game/fight/CrowdController.h"

#include <map>

#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/fight/EnemyCrowd.h"
#include "game/fight/PlayerFight.h"
#include "tests/game/fight/FightFixture.h"

using namespace fight_testing;

namespace {

constexpr float kCrowdZ = 30.f;

// The game's enemy crowd (ten enemies, the trigger box in front of them) against a
// crowd of members lined up on the course, nearest first.
class CrowdControllerTest : public FightTest {
 protected:
  void SetUpFight(int members) {
    crowd = engine->Instantiate(*engine->Resources().Load<engine::Template>("Prefabs/Enemys/EnemyCrowd"),
                                glm::vec3(0, 0, kCrowdZ), glm::quat(1, 0, 0, 0));
    controller = crowd->GetComponent<CrowdController>();
    for (int i = 0; i < members; ++i) crowd_.push_back(SpawnMember({((i % 3) - 1) * 0.8f, 0, 24.f - 0.4f * i}));
    Frames(1);  // the enemies are spawned on the crowd's first frame
    StartGameplay();
    ASSERT_EQ(controller->Enemys().size(), 10u);
  }

  // The nearest member walks into the trigger box; the fight starts at the next physics step.
  void Provoke() {
    crowd_[0]->transform().SetPosition({0, 0, kCrowdZ - 3});
    Frames(1);
    ASSERT_EQ(recorder->Count(CustomEventType::Fight), 1);
    fightStart = recorder->First(CustomEventType::Fight)->gameTime;
  }

  // Runs `seconds` of game time, noting when each member and each enemy died.
  void Watch(double seconds) {
    const double end = engine::Time::GameTime() + seconds;
    while (engine::Time::GameTime() < end - 1e-9) {
      Frames(1);
      for (size_t i = 0; i < crowd_.size(); ++i)
        if (!memberDeath.count(i) && std::none_of(players->GlobalPlayers.begin(), players->GlobalPlayers.end(),
                                                  [&](const auto& p) { return p.Get() == crowd_[i]; }))
          memberDeath[i] = engine::Time::GameTime() - fightStart;
      for (size_t k = 0; k < controller->Enemys().size(); ++k) {
        EnemyCrowd* enemy = controller->Enemys()[k].Get();
        if (!enemyDeath.count(k) && (!enemy || enemy->IsDeath())) enemyDeath[k] = engine::Time::GameTime() - fightStart;
      }
    }
  }

  engine::ui::Text& Counter() const {
    return *crowd->transform().Find("Counter")->Find("Amount")->gameObject().GetComponent<engine::ui::Text>();
  }
  engine::GameObject& Canvas() const { return crowd->transform().Find("Counter")->gameObject(); }
  glm::vec3 SpawnPosition(int k) const {
    return crowd->transform().Find("Spawns")->Find("Spawn" + std::to_string(k))->Position();
  }

  engine::GameObject* crowd = nullptr;
  CrowdController* controller = nullptr;
  std::vector<engine::GameObject*> crowd_;
  double fightStart = 0;
  std::map<size_t, double> memberDeath;  // seconds after the fight began
  std::map<size_t, double> enemyDeath;
};

constexpr double kTolerance = 2.0 / 60 + 1e-6;

TEST_F(CrowdControllerTest, TwelveAgainstTenThePairsDieInTurnAndTwoRunOn) {
  SetUpFight(12);
  EXPECT_EQ(Counter().GetText(), "10");
  Provoke();
  // Everyone stopped, nearest first, the ten nearest paired in spawn order.
  ASSERT_EQ(controller->Players().size(), 12u);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(&controller->Players()[i]->gameObject(), crowd_[i]) << i;
  for (size_t i = 0; i < 10; ++i) {
    const glm::vec3 enemy = controller->Enemys()[i]->transform().Position();
    EXPECT_EQ(controller->Players()[i]->Waypoints()[2], enemy - glm::vec3(0, 0, 1)) << i;
  }
  ASSERT_EQ(controller->LastPlayers().size(), 2u);
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(controller->LastPlayers()[k]->Waypoints()[2], SpawnPosition(k) - glm::vec3(0, 0, 1));
  EXPECT_NEAR(controller->PlayerMoveDuration(), 2.2f, 1e-5f);

  Watch(2.15);
  EXPECT_TRUE(Canvas().ActiveSelf());
  Watch(0.1);  // 2.25 s: the left-overs have arrived; the end of the fight hides the counter
  EXPECT_FALSE(Canvas().ActiveSelf());
  const float z10 = crowd_[10]->transform().Position().z;
  Watch(0.45);  // 0.31 s after arriving they are released and run on to the finish

  // The n-th pair walks 0.2 n s, strikes for 0.3 s, and both die together.
  for (size_t i = 0; i < 10; ++i) {
    ASSERT_TRUE(enemyDeath.count(i)) << i;
    EXPECT_NEAR(enemyDeath[i], 0.2 * (i + 1) + 0.3, kTolerance) << i;
    ASSERT_TRUE(memberDeath.count(i)) << i;
    EXPECT_NEAR(memberDeath[i], enemyDeath[i], 1e-9) << i;
  }
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 10);
  EXPECT_FALSE(Counter().Enabled()) << "the counter goes when it reaches zero";
  EXPECT_EQ(players->Live().size(), 2u);
  EXPECT_EQ(memberDeath.count(10) + memberDeath.count(11), 0u);
  EXPECT_GT(crowd_[10]->transform().Position().z, z10);
  EXPECT_GT(crowd_[11]->transform().Position().z, SpawnPosition(1).z - 1);
  EXPECT_EQ(recorder->Count(CustomEventType::Fight), 1);
}

TEST_F(CrowdControllerTest, EightAgainstTenAllDieAndTwoEnemiesRemain) {
  SetUpFight(8);
  Provoke();
  EXPECT_TRUE(controller->LastPlayers().empty());
  Watch(2.5);
  EXPECT_TRUE(players->Live().empty());
  for (size_t k = 0; k < 8; ++k) EXPECT_TRUE(enemyDeath.count(k)) << k;
  EXPECT_EQ(enemyDeath.count(8) + enemyDeath.count(9), 0u);
  EXPECT_EQ(controller->EnemySpawnAmount(), 2);
  EXPECT_EQ(Counter().GetText(), "2");
  EXPECT_TRUE(Counter().Enabled());
  EXPECT_TRUE(Canvas().ActiveSelf());
}

TEST_F(CrowdControllerTest, TenAgainstTenEveryoneDiesAndTheCounterGoes) {
  SetUpFight(10);
  Provoke();
  Watch(1.0);  // pairs one to three have died (at 0.5, 0.7 and 0.9 s)
  EXPECT_EQ(Counter().GetText(), "7");
  Watch(1.5);
  EXPECT_TRUE(players->Live().empty());
  EXPECT_EQ(enemyDeath.size(), 10u);
  EXPECT_EQ(controller->EnemySpawnAmount(), 0);
  EXPECT_FALSE(Counter().Enabled());
  EXPECT_TRUE(Canvas().ActiveSelf()) << "nobody is left over, so the end of the fight changes nothing";
}

TEST_F(CrowdControllerTest, TheFightStartsOnceWhoeverTouchesTheTriggerAfterwards) {
  SetUpFight(4);
  // Two members reach the box in the same physics step.
  crowd_[0]->transform().SetPosition({-1, 0, kCrowdZ - 3});
  crowd_[1]->transform().SetPosition({1, 0, kCrowdZ - 3});
  Frames(1);
  EXPECT_EQ(recorder->Count(CustomEventType::Fight), 1);
  EXPECT_FALSE(crowd->GetComponent<engine::BoxCollider>()->Enabled());
  EXPECT_EQ(controller->Players().size(), 4u);
  // A member that joins later walks through where the box was.
  engine::GameObject* late = SpawnMember({0, 0, kCrowdZ - 6});
  Frames(2);
  late->transform().SetPosition({0, 0, kCrowdZ - 3});
  Frames(3);
  EXPECT_EQ(recorder->Count(CustomEventType::Fight), 1);
  EXPECT_EQ(controller->Players().size(), 4u);
}

// Enemy crowds authored differently from the game's: the same template with a few
// fields changed, as a level would place it.
class CrowdVariantTest : public CrowdControllerTest {
 protected:
  engine::GameObject* PlaceVariant(const std::string& name, const std::string& overrides, glm::vec3 at) {
    auto tpl = TemplateFrom("Prefabs/" + name, R"({"prefab": "Prefabs/Enemys/EnemyCrowd", "name": ")" + name +
                                                   R"(", "overrides": {".:CrowdController": )" + overrides + "}}");
    return engine->Instantiate(*tpl, at, glm::quat(1, 0, 0, 0));
  }
};

TEST_F(CrowdVariantTest, FewerSpawnPositionsThanEnemiesSpawnOnePerPosition) {
  engine::GameObject* variant = PlaceVariant(
      "Three", R"({"_enemySpawnAmount": 10, "_spawnPos": [{"ref": "Spawns/Spawn0"}, {"ref": "Spawns/Spawn4"},
                   {"ref": "Spawns/Spawn7"}]})",
      {0, 0, 60});
  Frames(1);
  auto* three = variant->GetComponent<CrowdController>();
  EXPECT_EQ(three->Enemys().size(), 3u);
  EXPECT_EQ(three->EnemySpawnAmount(), 3);
  EXPECT_EQ(
      variant->transform().Find("Counter")->Find("Amount")->gameObject().GetComponent<engine::ui::Text>()->GetText(),
      "3");
  EXPECT_EQ(three->Enemys()[1]->transform().Parent(), variant->transform().Find("Spawns")->Find("Spawn4"));
  // Spawned copies keep the template's own turn: they face the oncoming crowd.
  EXPECT_NEAR(three->Enemys()[0]->transform().Forward().z, -1.f, 1e-4f);
}

TEST_F(CrowdVariantTest, LeftOversWithNowhereToWaitRunStraightOnToTheFinish) {
  engine::GameObject* empty = PlaceVariant("Empty", R"({"_spawnPos": []})", {0, 0, kCrowdZ});
  for (int i = 0; i < 3; ++i) crowd_.push_back(SpawnMember({i - 1.f, 0, 20.f}));
  Frames(1);
  StartGameplay();
  crowd_[1]->transform().SetPosition({0, 0, kCrowdZ - 3});
  Frames(1);
  auto* controller = empty->GetComponent<CrowdController>();
  ASSERT_EQ(recorder->Count(CustomEventType::Fight), 1);
  EXPECT_TRUE(controller->Enemys().empty());
  EXPECT_TRUE(controller->LastPlayers().empty());
  std::vector<float> z;
  for (auto* m : crowd_) z.push_back(m->transform().Position().z);
  Frames(30);
  for (size_t i = 0; i < crowd_.size(); ++i) {
    EXPECT_GT(crowd_[i]->transform().Position().z, z[i]) << i;
    EXPECT_EQ(crowd_[i]->GetComponent<Player::PlayerMovement>()->PlayerState(), Player::PlayerMovement::State::Death);
  }
  EXPECT_EQ(players->Live().size(), 3u);
}

// Two enemy crowds on one course: each counts only its own dead, so the second one
// still pairs every one of its enemies when the crowd reaches it.
TEST_F(CrowdVariantTest, EachEnemyCrowdCountsOnlyItsOwnKills) {
  SetUpFight(3);
  engine::GameObject* second = PlaceVariant("Second", R"({"_enemySpawnAmount": 4})", {0, 0, 90});
  Frames(1);
  auto* later = second->GetComponent<CrowdController>();
  auto& laterCounter =
      *second->transform().Find("Counter")->Find("Amount")->gameObject().GetComponent<engine::ui::Text>();
  Provoke();
  Watch(1.5);
  EXPECT_EQ(controller->EnemySpawnAmount(), 7);
  EXPECT_EQ(Counter().GetText(), "7");
  EXPECT_EQ(later->EnemySpawnAmount(), 4) << "a kill at the first crowd is not the second's";
  EXPECT_EQ(laterCounter.GetText(), "4");
  EXPECT_TRUE(laterCounter.Enabled());

  // A fresh crowd of six reaches the second enemy crowd: four pairs, two run on.
  std::vector<engine::GameObject*> next;
  for (int i = 0; i < 6; ++i) next.push_back(SpawnMember({((i % 3) - 1) * 0.8f, 0, 84.f - 0.4f * i}));
  Frames(1);
  next[0]->transform().SetPosition({0, 0, 87});
  Frames(1);
  ASSERT_EQ(recorder->Count(CustomEventType::Fight), 2);
  EXPECT_EQ(later->Players().size(), 6u);
  EXPECT_EQ(later->LastPlayers().size(), 2u);
  Watch(2.0);
  for (const auto& enemy : later->Enemys()) EXPECT_TRUE(!enemy.Get() || enemy->IsDeath());
  EXPECT_EQ(later->EnemySpawnAmount(), 0);
  EXPECT_FALSE(laterCounter.Enabled());
  EXPECT_EQ(controller->EnemySpawnAmount(), 7) << "the second fight leaves the first crowd's count alone";
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 3 + 4);
}

// A three-enemy crowd met by a crowd that loses members during the fight: a sniper's
// shot fired just before it lands on a member walking to its enemy.
class FightWithLossesTest : public CrowdVariantTest {
 protected:
  void SetUpThree(int members) {
    crowd = PlaceVariant("ThreeEnemies", R"({"_enemySpawnAmount": 3})", {0, 0, kCrowdZ});
    controller = crowd->GetComponent<CrowdController>();
    for (int i = 0; i < members; ++i) crowd_.push_back(SpawnMember({((i % 3) - 1) * 0.8f, 0, 24.f - 0.4f * i}));
    Frames(1);
    StartGameplay();
    ASSERT_EQ(controller->Enemys().size(), 3u);
  }
  static void Shoot(engine::GameObject& member) { member.GetComponent<Player::PlayerHealth>()->TakeDamage(9999); }
  bool InCrowd(const engine::GameObject* member) const {
    return std::any_of(players->GlobalPlayers.begin(), players->GlobalPlayers.end(),
                       [member](const auto& p) { return p.Get() == member; });
  }
};

TEST_F(FightWithLossesTest, APairShotOnItsWayLeavesItsEnemyStandingAndTheOtherPairsStillTrade) {
  SetUpThree(3);
  Provoke();
  ASSERT_EQ(controller->Players().size(), 3u);
  Watch(0.2);
  Shoot(controller->Players()[1]->gameObject());  // half way along its 0.4 s walk
  Watch(1.3);
  EXPECT_EQ(enemyDeath.count(1), 0u) << "nobody reached the second enemy";
  ASSERT_EQ(enemyDeath.count(0) + enemyDeath.count(2), 2u);
  EXPECT_NEAR(enemyDeath[0], 0.5, kTolerance);
  EXPECT_NEAR(enemyDeath[2], 0.9, kTolerance);
  EXPECT_NEAR(memberDeath[0], enemyDeath[0], 1e-9);
  EXPECT_NEAR(memberDeath[2], enemyDeath[2], 1e-9);
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 2);
  EXPECT_EQ(Counter().GetText(), "1");
  EXPECT_TRUE(players->GlobalPlayers.empty()) << "nobody is left, so the level is lost";
}

TEST_F(FightWithLossesTest, AMemberThatDiedBeforeItJoinedIsLetGoAndTheFightStillEnds) {
  // A waiting character shot in a runner's place, and touched and taken in after:
  // it is in the crowd, dead, and nobody who keeps the crowd heard its death.
  engine::GameObject* body = SpawnWaiting({1.6f, 0, 23.9f});
  Frames(1);
  Shoot(*body);
  SetUpThree(4);
  Join(body);
  Provoke();
  EXPECT_FALSE(InCrowd(body)) << "let go as the fight starts";
  ASSERT_EQ(controller->Players().size(), 4u) << "the enemies go to the living";
  for (const auto& p : controller->Players()) EXPECT_NE(&p->gameObject(), body);
  ASSERT_EQ(controller->LastPlayers().size(), 1u);
  engine::GameObject* leftOver = &controller->LastPlayers()[0]->gameObject();
  engine::Ref<engine::GameObject> gone(body);

  Watch(0.2);
  EXPECT_FALSE(gone.IsAlive()) << "its body is removed as a fight death's is";
  Shoot(controller->Players()[1]->gameObject());
  Watch(2.0);
  EXPECT_EQ(enemyDeath.count(1), 0u);
  EXPECT_EQ(enemyDeath.count(0) + enemyDeath.count(2), 2u);
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 2);
  // The one member left runs on by itself: the level is won at the finish.
  ASSERT_EQ(players->GlobalPlayers.size(), 1u);
  EXPECT_EQ(players->GlobalPlayers[0].Get(), leftOver);
  const float z = leftOver->transform().Position().z;
  Frames(10);
  EXPECT_GT(leftOver->transform().Position().z, z);
}

TEST_F(CrowdVariantTest, TheEditorSeesTheTriggerBoxAsARedCube) {
  SetUpFight(0);
  const CrowdController::GizmoBox box = controller->Gizmo();
  EXPECT_EQ(box.center, glm::vec3(0, 1.1f, kCrowdZ - 2.5f));
  EXPECT_EQ(box.size, glm::vec3(12, 2, 2));
  EXPECT_EQ(box.color, glm::vec4(1, 0, 0, 1));
}

}  // namespace
