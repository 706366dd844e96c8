#include "game/fight/PlayerFight.h"

#include "engine/animation/Animator.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/fight/EnemyCrowd.h"
#include "tests/game/fight/FightFixture.h"

using namespace fight_testing;
using Player::PlayerMovement;

namespace {

// Counts a member's deaths as its subscribers hear them.
class DeathCounter : public engine::Component {
  ENGINE_COMPONENT(DeathCounter)
 public:
  int deaths = 0;
  void OnDeath(engine::GameObject*) { ++deaths; }
};

class PlayerFightTest : public FightTest {
 protected:
  PlayerFightTest() {
    member = SpawnMember({0.5f, 0, 10});
    enemy = engine->Instantiate(*engine->Resources().Load<engine::Template>("Prefabs/Enemys/Enemy"),
                                glm::vec3(1.5f, 0, 16), glm::quat(1, 0, 0, 0));
    Frames(1);  // first frames: the fight moves find their parts
    StartGameplay();
    fight = member->GetComponent<PlayerFight>();
  }

  bool FightFlag() const { return member->GetComponent<engine::Animator>()->GetBool("Fight"); }
  PlayerMovement& Movement() const { return *member->GetComponent<PlayerMovement>(); }

  engine::GameObject* member;
  engine::GameObject* enemy;
  PlayerFight* fight = nullptr;
};

TEST_F(PlayerFightTest, APairedMemberArrivesOnTimeAndTradesItsLifeForTheEnemy) {
  const glm::vec3 end = enemy->transform().Position() - glm::vec3(0, 0, 1);
  const double start = engine::Time::GameTime();
  fight->Init(&enemy->transform(), 0.6f, true);
  EXPECT_FALSE(Movement().Enabled()) << "the walk replaces the member's own movement";
  EXPECT_EQ(fight->Waypoints()[2], end);

  RunUntil([&] { return FightFlag(); }, 2.0);
  EXPECT_NEAR(engine::Time::GameTime() - start, 0.6, kFrame + 1e-6);
  EXPECT_NEAR(glm::distance(member->transform().Position(), end), 0.f, 1e-3f);
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 0);
  const double arrived = engine::Time::GameTime();

  RunUntil([&] { return recorder->Count(CustomEventType::CrowdCount) > 0; }, 1.0);
  EXPECT_NEAR(engine::Time::GameTime() - arrived, 0.3, kFrame + 1e-6);
  EXPECT_TRUE(enemy->GetComponent<EnemyCrowd>()->IsDeath());
  // The member died in the same step, after the count; no ragdoll, so it goes soon.
  EXPECT_FALSE(fight->IsCanFight());
  EXPECT_TRUE(players->GlobalPlayers.empty());
  engine::Ref<engine::GameObject> gone(member);
  Frames(7);
  EXPECT_FALSE(gone.IsAlive());
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 1);
}

TEST_F(PlayerFightTest, AMemberShotOnItsWayNeverArrivesAndItsEnemyStaysAlive) {
  fight->Init(&enemy->transform(), 0.6f, true);
  Frames(18);  // 0.3 s: half way
  member->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  EXPECT_FALSE(fight->IsCanFight());
  Frames(120);
  EXPECT_FALSE(FightFlag());
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 0);
  EXPECT_FALSE(enemy->GetComponent<EnemyCrowd>()->IsDeath());
  EXPECT_GT(glm::distance(member->transform().Position(), fight->Waypoints()[2]), 1.f);
}

TEST_F(PlayerFightTest, AMemberShotDuringItsStrikeDiesOnce) {
  auto* counter = member->AddComponent<DeathCounter>();
  member->GetComponent<Player::PlayerDeath>()->OnDeath.Add(counter, &DeathCounter::OnDeath);
  engine::Ref<engine::GameObject> foe(enemy);
  fight->Init(&enemy->transform(), 0.2f, true);
  RunUntil([&] { return FightFlag(); }, 1.0);
  Frames(6);  // 0.1 s into the strike a shot fired before the fight lands
  member->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  EXPECT_EQ(counter->deaths, 1);
  Frames(30);
  EXPECT_EQ(counter->deaths, 1) << "the strike must not kill the member a second time";
  EXPECT_FALSE(foe.IsAlive()) << "the blow had already been struck: the enemy dies and goes";
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 1);
}

TEST_F(PlayerFightTest, WithItsEnemyGoneAMemberRunsOnInstead) {
  Movement().Stop();
  fight->Init(nullptr, 0.6f, true);
  const float z = member->transform().Position().z;
  Frames(20);
  EXPECT_GT(member->transform().Position().z, z);
  EXPECT_TRUE(fight->IsCanFight());
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 0);
}

// The enemy dies before its member gets there, this many seconds into the member's
// 0.6 s walk: gone by the arrival (0.1) or dead and still standing there (0.55).
class EnemyDeadOnArrivalTest : public PlayerFightTest, public testing::WithParamInterface<double> {};

TEST_P(EnemyDeadOnArrivalTest, TheMemberStrikesNothingCountsNothingAndRunsOn) {
  Movement().Stop();  // as the enemy crowd stops everyone when the fight starts
  fight->Init(&enemy->transform(), 0.6f, true);
  RunUntil([] { return false; }, GetParam());
  enemy->GetComponent<EnemyCrowd>()->Death();
  RunUntil([&] { return FightFlag(); }, 1.0);
  ASSERT_TRUE(FightFlag()) << "it still arrives";
  const float z = member->transform().Position().z;
  Frames(40);  // past its release, 0.31 s after arriving
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 0) << "nobody was struck";
  EXPECT_TRUE(fight->IsCanFight());
  EXPECT_EQ(players->Live().size(), 1u);
  EXPECT_GT(member->transform().Position().z, z) << "it runs on to the finish";
}

INSTANTIATE_TEST_SUITE_P(GoneOrStillThere, EnemyDeadOnArrivalTest, testing::Values(0.1, 0.55));

TEST_F(PlayerFightTest, ALeftOverMemberRunsOnAfterItsReleaseAndIgnoresTheFinger) {
  engine::GameObject* place = engine->CreateGameObject("Spawn0");
  place->transform().SetPosition({-2, 0, 15});
  Movement().Stop();  // as the enemy crowd stops everyone when the fight starts
  fight->Init(&place->transform(), 0.4f, false);
  RunUntil([&] { return FightFlag(); }, 1.0);
  const double arrived = engine::Time::UnscaledTime();
  fight->Move();  // the enemy crowd's end of the fight comes at about the same moment
  EXPECT_TRUE(Movement().Enabled());
  EXPECT_EQ(Movement().PlayerState(), PlayerMovement::State::Death);
  EXPECT_FALSE(FightFlag());
  // It waits where it arrived until its release, then runs on.
  const float arrivedZ = member->transform().Position().z;
  RunUntil([&] { return member->transform().Position().z > arrivedZ; }, 1.0);
  // The movement takes its first step in the frame after the release.
  EXPECT_NEAR(engine::Time::UnscaledTime() - arrived, PlayerFight::ReleaseDelay + kFrame, kFrame + 1e-6);
  EXPECT_TRUE(fight->IsCanFight());

  // From now on it runs forward by itself, finger down or not.
  Frames(10);  // the turn to face the course is over
  float z = member->transform().Position().z;
  for (int press = 0; press < 3; ++press) {
    input.PressPointer();
    Frames(20);
    input.ReleasePointer();
    Frames(20);
    EXPECT_GT(member->transform().Position().z, z);
    z = member->transform().Position().z;
    EXPECT_EQ(Movement().PlayerState(), PlayerMovement::State::Death);
  }
  EXPECT_NEAR(member->transform().Forward().z, 1.f, 1e-4f);
  EXPECT_EQ(recorder->Count(CustomEventType::CrowdCount), 0);
}

TEST_F(PlayerFightTest, TheMiddleOfEveryWalkIsOnTheGroundWithinTwoUnitsOfTheCourseCentre) {
  for (float x : {-12.f, 0.f, 3.f, 25.f}) {
    for (int i = 0; i < 10; ++i) {
      member->transform().SetPosition({x, 0.4f, 4});
      fight->Init(&enemy->transform(), 0.6f, false);
      const auto& w = fight->Waypoints();
      EXPECT_EQ(w[0], glm::vec3(x, 0.4f, 4));
      EXPECT_EQ(w[1].y, 0.f);
      EXPECT_GE(w[1].x, -2.f);
      EXPECT_LE(w[1].x, 2.f);
      EXPECT_FLOAT_EQ(w[1].z, (w[2].z + 4) * 0.5f);
    }
  }
}

TEST_F(PlayerFightTest, OnASlowClockTheReleaseStillComesInRealTime) {
  engine::GameObject* place = engine->CreateGameObject("Spawn0");
  place->transform().SetPosition({1, 0, 14});
  engine::Time::SetTimeScale(0.25f);
  fight->Init(&place->transform(), 0.4f, false);
  const double realStart = engine::Time::UnscaledTime();
  RunUntil([&] { return FightFlag(); }, 1.0);
  EXPECT_NEAR(engine::Time::UnscaledTime() - realStart, 1.6, kFrame + 1e-6) << "the walk runs in game time";
  const double arrived = engine::Time::UnscaledTime();
  const double gameArrived = engine::Time::GameTime();
  RunUntil([&] { return !FightFlag(); }, 1.0);
  EXPECT_NEAR(engine::Time::UnscaledTime() - arrived, PlayerFight::ReleaseDelay, kFrame + 1e-6);
  EXPECT_LT(engine::Time::GameTime() - gameArrived, 0.1);
  EXPECT_TRUE(Movement().Enabled());
}

}  // namespace
