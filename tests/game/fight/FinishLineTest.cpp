/*
 * Checks the finish line, its confetti and checked field, the delayed removal of an object, and
 * the game's Fighter prefab. The crowd is moved across the line by setting positions, and the
 * outcome is read from the recorder's events and the particle systems' play counts. Several checks
 * depend on the difference between game time, which a time scale of 0 stops, and real time.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/HumanoidRig.h"
#include "engine/render/ParticleSystem.h"
#include "game/fight/CheckPlayersField.h"
#include "game/fight/FinishConfetti.h"
#include "game/fight/FinishTrigger.h"
#include "tests/game/fight/FightFixture.h"

using namespace fight_testing;

namespace {

class FinishLineTest : public FightTest {
 protected:
  FinishLineTest() {
    finish = engine->Instantiate(*engine->Resources().Load<engine::Template>("Prefabs/Finish"), glm::vec3(0, 0, 80),
                                 glm::quat(1, 0, 0, 0));
  }
  std::vector<engine::ParticleSystem*> Confetti() const {
    std::vector<engine::ParticleSystem*> out;
    for (FinishConfetti* c : engine->FindObjectsOfType<FinishConfetti>())
      out.push_back(c->gameObject().GetComponent<engine::ParticleSystem>());
    return out;
  }
  engine::GameObject* finish;
};

TEST_F(FinishLineTest, TheCrowdCrossingTheLineWinsUnderConfettiThatFliesOnWhileTheClockStands) {
  // Five units short of the finish at z = 80, so nothing may fire yet.
  for (float x : {-1.f, 0.f, 1.f}) SpawnMember({x, 0, 75});
  Frames(2);
  ASSERT_EQ(Confetti().size(), 4u);
  for (auto* c : Confetti()) EXPECT_EQ(c->PlayCount(), 0);
  // Moves each member from z = 75 to 81, past the line and inside the checked field, which spans z
  // from 80 to 86.
  for (auto& m : players->GlobalPlayers) m->transform().SetPosition(m->transform().Position() + glm::vec3(0, 0, 6));
  Frames(1);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 1);
  for (auto* c : Confetti()) EXPECT_EQ(c->PlayCount(), 1);
  Frames(6);
  ASSERT_EQ(recorder->Count(CustomEventType::OnWin), 1);
  EXPECT_EQ(recorder->First(CustomEventType::OnWin)->value, 3);
  ASSERT_EQ(engine::Time::TimeScale(), 0.f);
  // The win has set the time scale to 0, so this age can grow only if the burst runs on unscaled
  // time.
  const float age = Confetti()[0]->Simulation().Particles()[0].age;
  Frames(3);
  EXPECT_GT(Confetti()[0]->Simulation().Particles()[0].age, age);
}

TEST_F(FinishLineTest, ConfettiSwitchedOffStillFiresAtTheFinish) {
  Frames(1);
  FinishConfetti* first = engine->FindObjectsOfType<FinishConfetti>()[0];
  auto* burst = first->gameObject().GetComponent<engine::ParticleSystem>();
  // Disabled after its first frame, it must still hear Finish, so its listener may not depend on
  // the component being enabled.
  first->SetEnabled(false);
  EventManager::TriggerEvent(CustomEventType::Finish);
  EXPECT_EQ(burst->PlayCount(), 1);
}

TEST_F(FinishLineTest, TheCheckedFieldShowsAsATranslucentGreenCube) {
  const CheckPlayersField::GizmoBox box = finish->GetComponent<CheckPlayersField>()->Gizmo();
  // The finish stands at z = 80, so the box is centred 3 beyond it and its 6 of depth begin right
  // at the line.
  EXPECT_EQ(box.center, glm::vec3(0, 1, 83));
  EXPECT_EQ(box.size, glm::vec3(9, 2, 6));
  EXPECT_EQ(box.color, glm::vec4(0, 1, 0, 0.5f));
}

TEST_F(FightTest, ADestroyerRemovesItsObjectAfterItsDelayOfGameTime) {
  auto tpl =
      TemplateFrom("Prefabs/Puff", R"({"name": "Puff", "components": [{"type": "Destroyer", "_delayDestroy": 0.5}]})");
  engine::Ref<engine::GameObject> puff(engine->Instantiate(*tpl));
  // The delay of 0.5 s is 30 frames at 60 per second. Twenty run first, the 60 at time scale 0 add
  // nothing, nine more make 29, and the last two reach 31, one past the limit.
  Frames(20);
  engine::Time::SetTimeScale(0);
  Frames(60);
  EXPECT_TRUE(puff.IsAlive()) << "the delay counts game time";
  engine::Time::SetTimeScale(1);
  Frames(9);
  EXPECT_TRUE(puff.IsAlive());
  Frames(2);
  EXPECT_FALSE(puff.IsAlive());
}

TEST_F(FightTest, TheFighterTemplateIsAnIdleEnemyOnTheRig) {
  engine::GameObject* fighter = engine->Instantiate(
      *engine->Resources().Load<engine::Template>("Prefabs/Enemys/Fighter"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(fighter->Layer(), engine::Layers::Enemy);
  auto* animator = fighter->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  Frames(1);  // the animator finds its bones when it first poses them
  for (int bone = 0; bone < engine::HumanoidRig::BoneCount; ++bone) EXPECT_NE(animator->Bone(bone), nullptr) << bone;
  // The four idles are the states the spawner tests expect, and Fight is the one a provoked enemy
  // enters; a negative index means the state is not there.
  for (const char* state : {"Idle_1", "Idle_2", "Idle_3", "Idle_4", "Fight"})
    EXPECT_GE(animator->Instance()->Controller().FindState(state), 0) << state;
}

}  // namespace
