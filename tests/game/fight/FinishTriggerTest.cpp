#include "game/fight/FinishTrigger.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "game/core/Core.h"
#include "game/crowd/PlayerAnimator.h"
#include "tests/game/fight/FightFixture.h"

using namespace fight_testing;

namespace {

constexpr float kLineZ = 50.f;

class FinishTriggerTest : public FightTest {
 protected:
  FinishTriggerTest() {
    finish = engine->CreateGameObject("Finish");
    finish->transform().SetPosition({3, 0, kLineZ});
    trigger = finish->AddComponent<FinishTrigger>();
    controller = engine->Resources().Load<engine::AnimatorController>("Animators/Player");
  }

  // A live crowd member at depth z, with the animator the victory dance needs.
  engine::GameObject* AddMember(float z) {
    auto* go = engine->CreateGameObject("Member" + std::to_string(players->GlobalPlayers.size()));
    go->transform().SetPosition({0, 0, z});
    go->AddComponent<engine::Animator>()->SetController(controller);
    go->AddComponent<Player::PlayerAnimator>();
    players->GlobalPlayers.emplace_back(go);
    return go;
  }
  void RemoveFromCrowd(engine::GameObject* member) {
    std::erase_if(players->GlobalPlayers, [member](const auto& p) { return p.Get() == member; });
  }
  static engine::Animator& AnimatorOf(engine::GameObject* go) { return *go->GetComponent<engine::Animator>(); }

  engine::GameObject* finish;
  FinishTrigger* trigger;
  std::shared_ptr<engine::AnimatorController> controller;
};

TEST_F(FinishTriggerTest, AnEmptyCrowdNeverWinsWhateverWasCounted) {
  Frames(5);
  auto* a = AddMember(kLineZ + 1);
  auto* b = AddMember(kLineZ + 2);
  AddMember(kLineZ - 5);
  Frames(1);
  EXPECT_EQ(trigger->counter, 2);
  // Everyone dies: the two that crossed stay counted, but nobody is left to win.
  players->GlobalPlayers.clear();
  Frames(30);
  EXPECT_EQ(trigger->counter, 2);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 0);
  EXPECT_EQ(recorder->Count(CustomEventType::OnWin), 0);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.f);
  (void)a, (void)b;
}

TEST_F(FinishTriggerTest, TheTenthMemberAcrossFinishesAndTheWinFollowsATenthOfASecondLater) {
  Core* core = engine->CreateGameObject("Core")->AddComponent<Core>();
  std::vector<engine::GameObject*> crowd;
  for (int i = 0; i < 9; ++i) crowd.push_back(AddMember(kLineZ + 0.5f + i));
  engine::GameObject* last = AddMember(kLineZ - 0.2f);
  Frames(10);
  EXPECT_EQ(trigger->counter, 9);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 0);

  last->transform().SetPosition({0, 0, kLineZ + 0.1f});
  const double crossedAt = engine::Time::GameTime() + 1.0 / 60;
  Frames(1);
  ASSERT_EQ(recorder->Count(CustomEventType::Finish), 1);
  EXPECT_NEAR(recorder->First(CustomEventType::Finish)->gameTime, crossedAt, 1e-6);
  EXPECT_EQ(recorder->Count(CustomEventType::OnWin), 0);

  Frames(6);  // 0.1 s of game time
  const RaisedEvent* win = recorder->First(CustomEventType::OnWin);
  ASSERT_NE(win, nullptr);
  EXPECT_NEAR(win->gameTime - crossedAt, 0.1, 1.0 / 60 + 1e-6);
  EXPECT_EQ(win->value, 10);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0.f);
  EXPECT_TRUE(core->IsGameOnPause);
  // Every member that crossed dances, on real time, so the dance goes on at time scale 0.
  crowd.push_back(last);
  for (auto* member : crowd) {
    EXPECT_EQ(AnimatorOf(member).UpdateMode(), engine::AnimatorUpdateMode::UnscaledTime);
    ASSERT_NE(AnimatorOf(member).Instance(), nullptr);
    EXPECT_EQ(AnimatorOf(member).Instance()->CurrentStateName(), "Victory");
  }
  const float before = AnimatorOf(last).Instance()->CurrentNormalizedTime();
  Frames(3);
  EXPECT_GT(AnimatorOf(last).Instance()->CurrentNormalizedTime(), before);
}

TEST_F(FinishTriggerTest, TheTenthShotBeforeCrossingLetsTheOtherNineWin) {
  for (int i = 0; i < 9; ++i) AddMember(kLineZ + 1);
  engine::GameObject* straggler = AddMember(kLineZ - 10);
  Frames(3);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 0);
  RemoveFromCrowd(straggler);  // what the level logic does with a shot member
  Frames(1);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 1);
  Frames(7);
  ASSERT_EQ(recorder->Count(CustomEventType::OnWin), 1);
  EXPECT_EQ(recorder->First(CustomEventType::OnWin)->value, 9);
  // The straggler never crossed: it does not dance.
  EXPECT_EQ(AnimatorOf(straggler).UpdateMode(), engine::AnimatorUpdateMode::Normal);
}

TEST_F(FinishTriggerTest, OnlyADepthStrictlyBeyondTheLineCounts) {
  struct Row {
    float z;
    int counted;
  };
  for (Row row : {Row{kLineZ, 0}, Row{kLineZ - 0.001f, 0}, Row{kLineZ + 0.001f, 1}, Row{kLineZ + 100.f, 1}}) {
    players->GlobalPlayers.clear();
    trigger->SetEnabled(false);
    engine::GameObject* fresh = engine->CreateGameObject("Finish2");
    fresh->transform().SetPosition({-7, 3, kLineZ});  // only depth matters, not x or height
    auto* line = fresh->AddComponent<FinishTrigger>();
    AddMember(row.z);
    Frames(1);
    EXPECT_EQ(line->counter, row.counted) << "z = " << row.z;
    engine->DestroyImmediate(fresh);
  }
}

TEST_F(FinishTriggerTest, TheWinIsAnnouncedOnceAlthoughCountingGoesOn) {
  AddMember(kLineZ + 1);
  AddMember(kLineZ + 2);
  Frames(10);
  ASSERT_EQ(recorder->Count(CustomEventType::OnWin), 1);
  // The result screen starts the clock again; members keep crossing; still one win.
  engine::Time::SetTimeScale(1);
  AddMember(kLineZ + 3);
  Frames(30);
  EXPECT_EQ(trigger->counter, 3);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 1);
  EXPECT_EQ(recorder->Count(CustomEventType::OnWin), 1);
}

TEST_F(FinishTriggerTest, AMemberStillOnTheCourseHoldsTheWinEvenIfCrossersDied) {
  // Three cross, two of them are shot beyond the line; two live members still run.
  auto* a = AddMember(kLineZ + 1);
  auto* b = AddMember(kLineZ + 1);
  AddMember(kLineZ + 1);
  auto* runner1 = AddMember(kLineZ - 3);
  auto* runner2 = AddMember(kLineZ - 4);
  Frames(1);
  RemoveFromCrowd(a);
  RemoveFromCrowd(b);
  Frames(5);
  EXPECT_EQ(trigger->counter, 3);  // as many as the live crowd, but two of them are gone
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 0);
  runner1->transform().SetPosition({0, 0, kLineZ + 1});
  runner2->transform().SetPosition({0, 0, kLineZ + 1});
  Frames(8);
  EXPECT_EQ(recorder->Count(CustomEventType::Finish), 1);
  ASSERT_EQ(recorder->Count(CustomEventType::OnWin), 1);
  EXPECT_EQ(recorder->First(CustomEventType::OnWin)->value, 3);
}

TEST_F(FinishTriggerTest, TheLastMemberLostDuringTheTenthOfASecondMeansNoWin) {
  auto* only = AddMember(kLineZ + 1);
  Frames(1);
  ASSERT_EQ(recorder->Count(CustomEventType::Finish), 1);
  RemoveFromCrowd(only);  // a shot fired before the finish lands now
  Frames(10);
  EXPECT_EQ(recorder->Count(CustomEventType::OnWin), 0);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.f);
}

}  // namespace
