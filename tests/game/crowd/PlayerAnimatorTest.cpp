// What game code sets on a crowd member's animator, seen through the posed bones.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;

// The largest angle, in degrees, by which any bone differs between two snapshots.
using Snapshot = std::vector<glm::quat>;
// Entries are copies in bone index order, so two snapshots compare entry by entry and an earlier
// one stays put while the animator goes on posing.
Snapshot Bones(engine::Animator& animator) {
  Snapshot s;
  for (int b = 0; b < engine::HumanoidRig::BoneCount; ++b) s.push_back(animator.Bone(b)->LocalRotation());
  return s;
}
float Difference(const Snapshot& a, const Snapshot& b) {
  float largest = 0.0f;
  for (size_t i = 0; i < a.size(); ++i) {
    // A quaternion and its negative are the same rotation, hence the abs. Rounding can push the
    // dot product just past 1, where acos gives NaN, hence the min. A dot of 0.999 comes out as
    // about 5.1 degrees.
    float d = std::min(1.0f, std::abs(glm::dot(a[i], b[i])));
    largest = std::max(largest, glm::degrees(2.0f * std::acos(d)));
  }
  return largest;
}

class PlayerAnimatorTest : public CrowdMovementTest {
 protected:
  // Each call spawns a new member, so a test must keep the pointer to go on using the same one.
  Player::PlayerAnimator* Character() { return Member()->gameObject().GetComponent<Player::PlayerAnimator>(); }
};

TEST_F(PlayerAnimatorTest, VictoryDancesOnAFrozenClockFromARandomPoint) {
  auto* a = Character();
  auto* b = Character();
  Frames(2);
  engine::Time::SetTimeScale(0.0f);  // the finish freezes the game clock
  a->Victory();
  b->Victory();
  Frames(1);
  auto& animA = *a->GetAnimator();
  auto& animB = *b->GetAnimator();
  EXPECT_EQ(animA.Instance()->CurrentStateName(), "Victory");
  EXPECT_EQ(animA.UpdateMode(), engine::AnimatorUpdateMode::UnscaledTime);
  float startA = animA.Instance()->CurrentNormalizedTime();
  EXPECT_GE(startA, 0.4f);
  EXPECT_NE(startA, animB.Instance()->CurrentNormalizedTime()) << "the two start at different points";

  Snapshot before = Bones(animA);
  Frames(15);
  EXPECT_GT(Difference(before, Bones(animA)), 5.0f) << "it keeps dancing while the clock stands";
  EXPECT_GT(Difference(Bones(animA), Bones(animB)), 5.0f) << "out of step";
}

TEST_F(PlayerAnimatorTest, VictoryStartsBetweenFortyPercentAndTheEndOfTheClip) {
  auto* member = Character();
  float low = 1.0f, high = 0.0f;
  // No frame runs between the call and the reading, so t is the start point itself. With an even
  // draw over 0.4 to 1, one try in twelve lands below 0.45, so 200 tries practically cannot miss
  // either end.
  for (int i = 0; i < 200; ++i) {
    member->Victory();
    float t = member->GetAnimator()->Instance()->CurrentNormalizedTime();
    low = std::min(low, t);
    high = std::max(high, t);
  }
  EXPECT_GE(low, 0.4f);
  EXPECT_LE(high, 1.0f);
  EXPECT_LT(low, 0.45f);
  EXPECT_GT(high, 0.95f);
}

TEST_F(PlayerAnimatorTest, DeathFreezesThePoseForGood) {
  auto* member = Character();
  member->Move(1.5f);
  Frames(10);
  member->Death();
  // Taken with no frame after Death, so a pose that moved on by even one frame would fail the
  // exact comparison below.
  Snapshot frozen = Bones(*member->GetAnimator());
  member->Move(0.0f);
  member->OnFight();
  Frames(60);
  EXPECT_EQ(frozen, Bones(*member->GetAnimator()));
  EXPECT_FALSE(member->GetAnimator()->Enabled());
}

TEST_F(PlayerAnimatorTest, BlendAndFightFlagReachTheController) {
  auto* member = Character();
  auto& animator = *member->GetAnimator();
  member->Move(10.0f);
  // No frame has run since Move, so the parameter must be set within the call itself; the state
  // change to Fight is given 20 frames.
  EXPECT_EQ(animator.GetFloat("BlendMove"), 10.0f);
  member->Idle();
  EXPECT_EQ(animator.GetFloat("BlendMove"), 0.0f);
  member->OnFight();
  Frames(20);
  EXPECT_TRUE(animator.GetBool("Fight"));
  EXPECT_EQ(animator.Instance()->CurrentStateName(), "Fight");
  member->OffFight();
  Frames(30);
  EXPECT_FALSE(animator.GetBool("Fight"));
  EXPECT_EQ(animator.Instance()->CurrentStateName(), "Locomotion");
}

}  // namespace
