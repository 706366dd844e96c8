#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::Ease;

namespace {

// t is the elapsed share of the duration, from 0 to 1, and expected is the eased share of the way
// from start to end. It may exceed 1 where a curve overshoots.
struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

// The tolerance of 1e-3 fits table values written with three decimals, such as 1.846.
TEST_P(EaseTable, MatchesKnownValues) {
  const auto& c = GetParam();
  EXPECT_NEAR(engine::Evaluate(c.ease, c.t), c.expected, 1e-3) << static_cast<int>(c.ease) << " at " << c.t;
}

// gtest finds this through the argument's namespace, so it has to stay beside EaseCase. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) { *os << "ease " << static_cast<int>(c.ease) << " at " << c.t; }

INSTANTIATE_TEST_SUITE_P(Curves, EaseTable,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                                           EaseCase{Ease::OutQuad, 1.f, 1.f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                                           // out-elastic overshoots early and settles at 1
                                           EaseCase{Ease::OutElastic, 0.f, 0.f},
                                           EaseCase{Ease::OutElastic, 0.1f, 1.846f},
                                           EaseCase{Ease::OutElastic, 1.f, 1.f},
                                           // out-flash with the default amplitude: start to end once, fast
                                           EaseCase{Ease::OutFlash, 0.5f, 0.75f}, EaseCase{Ease::OutFlash, 1.f, 1.f},
                                           EaseCase{Ease::OutFlash, 0.f, 0.f}),
                         [](const ::testing::TestParamInfo<EaseCase>& info) {
                           // A test name cannot contain a decimal point, so t is given in percent:
                           // 0.25 becomes At25Percent. Rounding, not truncating, keeps a product
                           // just under a whole number from losing one percent.
                           return "Ease" + std::to_string(static_cast<int>(info.param.ease)) + "At" +
                                  std::to_string(static_cast<int>(std::lround(info.param.t * 100))) + "Percent";
                         });

// A larger amplitude means more flashes: 2 goes out and back, 3 out, back and out.
TEST(FlashCount, TheWholeAmplitudeCountsHalfWaves) {
  EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 0.5f, 2.f), 1.f, 1e-4);
  EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 1.f, 2.f), 0.f, 1e-4);
  // Three half waves split the time into thirds: the value is 1 at one third, 0 at two thirds and
  // 1 again at the end.
  EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 1.f / 3, 3.f), 1.f, 1e-4);
  EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 2.f / 3, 3.f), 0.f, 1e-4);
  EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 1.f, 3.f), 1.f, 1e-4);
}

class TweenTest : public EngineTest {
 protected:
  engine::Transform& Make() { return engine->CreateGameObject("T")->transform(); }
};

// The scale runs from 1 to 2 in 30 frames, so frame 15 reads 1.5. A finished tween must also leave
// the engine's list, hence the count of 0.
TEST_F(TweenTest, LinearScaleReachesItsEndOnTime) {
  auto& t = Make();
  engine::Tweens::Scale(t, 2.f, 0.5f)->SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(t.LocalScale().x, 1.5f, 1e-3);
  Frames(15);
  EXPECT_NEAR(t.LocalScale().x, 2.f, 1e-5);
  EXPECT_EQ(engine->Tweens().Count(), 0u);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScaleGameTimeOnesStop) {
  auto& a = Make();
  auto& b = Make();
  engine->Clock().timeScale = 0;
  // With game time stopped, SetUpdate(true) puts this tween on real time and it finishes in 30
  // frames. The other one stays at its start value of 1.
  engine::Tweens::Scale(a, 0.f, 0.5f)->SetUpdate(true);
  engine::Tweens::Scale(b, 0.f, 0.5f);
  Frames(30);
  EXPECT_NEAR(a.LocalScale().x, 0.f, 1e-5);
  EXPECT_NEAR(b.LocalScale().x, 1.f, 1e-5);
}

TEST_F(TweenTest, YoyoAndIncrementalLoops) {
  float v = 0;
  // The tween reads and writes v through lambdas that capture it by reference, so v has to outlive
  // the tween.
  auto tw = engine::Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
  tw->SetEase(Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
  Frames(90);  // 1.5 s: halfway back
  EXPECT_NEAR(v, 0.5f, 1e-3);
  // A loop count of -1 never ends by itself, so the tween is killed before the next part runs more
  // frames.
  tw->Kill();

  float w = 0;
  // Each incremental loop starts where the last one ended: 10, 20, 30. After 2.5 loops w is 25;
  // after the third loop it stays at 30 although the frames run on.
  engine::Tweens::To([&] { return w; }, [&](float x) { w = x; }, 10.f, 1.f)
      ->SetEase(Ease::Linear)
      .SetLoops(3, engine::LoopType::Incremental);
  Frames(150);  // 2.5 loops
  EXPECT_NEAR(w, 25.f, 1e-2);
  Frames(60);
  EXPECT_NEAR(w, 30.f, 1e-3);
}

TEST_F(TweenTest, DelayOnCompleteAndKillWithCompletion) {
  auto& t = Make();
  bool done = false;
  // The delay takes the first 30 frames, in which nothing moves, and the move takes the next 60,
  // so done is set within 90 frames.
  engine::Tweens::Move(t, {0, 0, 10}, 1.f)->SetDelay(0.5f).OnComplete([&] { done = true; });
  Frames(30);
  EXPECT_NEAR(t.Position().z, 0, 1e-5);
  Frames(60);
  EXPECT_TRUE(done);
  EXPECT_NEAR(t.Position().z, 10, 1e-4);

  bool killed = false;
  auto tw = engine::Tweens::Move(t, {0, 0, 20}, 1.f);
  tw->OnComplete([&] { killed = true; });
  Frames(1);
  // Killing with true jumps to the end value and still calls OnComplete, although only one frame
  // of the second has passed.
  tw->Kill(true);
  EXPECT_TRUE(killed);
  EXPECT_NEAR(t.Position().z, 20, 1e-4);
}

TEST_F(TweenTest, TweensDieWithTheirTarget) {
  auto& t = Make();
  engine::Tweens::Scale(t, 3.f, 1.f);
  // From here on t may refer to a destroyed object, so only the tween count is read.
  engine->Destroy(&t.gameObject());
  Frames(2);
  EXPECT_EQ(engine->Tweens().Count(), 0u);
}

TEST_F(TweenTest, IncrementalRotationKeepsTurning) {
  auto& t = Make();
  engine::Tweens::Rotate(t, {0, 0, 180}, 1.f)->SetEase(Ease::Linear).SetLoops(-1, engine::LoopType::Incremental);
  Frames(90);  // 1.5 turns of 180: 270 degrees
  // Compares a direction instead of angles, because 270 and -90 degrees are the same turn.
  glm::vec3 up = t.Up();
  EXPECT_NEAR(up.x, 1.f, 1e-3);  // +Y turned 270 degrees about +Z lands on +X
}

// A member facing 353 degrees that turns to face the course the fastest way turns
// 7 degrees through 356, never the long way round through 180.
TEST_F(TweenTest, AFastestTurnTakesTheShortWay) {
  auto& t = Make();
  t.SetRotation(engine::EulerToQuat({0, 353, 0}));
  engine::Tweens::Rotate(t, glm::vec3(0.f), 0.1f, engine::RotateMode::Fastest);
  bool passed356 = false;
  // The turn lasts 0.1 s, which is 6 frames; 8 frames also cover the time after it has ended.
  for (int frame = 0; frame < 8; ++frame) {
    Frames(1);
    const float yaw = t.EulerAngles().y;
    // Yaw wraps at 360, so 353 and 7 both count as 7 degrees away.
    const float away = std::min(yaw, 360.f - yaw);  // degrees from facing the course
    EXPECT_LE(away, 7.01f) << "frame " << frame << " yaw " << yaw;
    // A window of two degrees rather than an exact value, since frames sample the turn only at
    // separate moments.
    passed356 |= yaw > 355.5f && yaw < 357.5f;
  }
  EXPECT_TRUE(passed356);
  EXPECT_NEAR(glm::dot(t.Forward(), glm::vec3(0, 0, 1)), 1.f, 1e-4);
}

TEST_F(TweenTest, PathStartsAndEndsOnItsPointsAndLooksAhead) {
  auto& t = Make();
  // The path takes 60 frames, one here and 59 below. It bends out to x = 2 halfway, so x must be
  // back at 0 at the end.
  engine::Tweens::Path(t, {{0, 0, 0}, {2, 0, 5}, {0, 0, 10}}, 1.f, 0.1f);
  Frames(1);
  EXPECT_GT(t.Forward().z, 0.5f);
  Frames(59);
  EXPECT_NEAR(t.Position().z, 10, 1e-3);
  EXPECT_NEAR(t.Position().x, 0, 1e-3);
}

// A walk its owner keeps runs as a path made for the walk does, goes through new
// points once assigned them, and ends with its owner.
TEST_F(TweenTest, AKeptWalkMovesAsAPathOfItsOwnAndEndsWithItsOwner) {
  const std::vector<glm::vec3> there{{0, 0, 0}, {2, 0, 5}, {0, 0, 10}};
  const std::vector<glm::vec3> back{{0, 0, 10}, {-3, 0, 12}, {1, 0, 20}, {0, 0, 24}};
  auto& own = Make();
  auto& walker = Make();
  engine::GameObject* owner = engine->CreateGameObject("Owner");
  engine::PathWalk walk;
  walk.path.Reserve(3);
  walk.lookAhead = 0.1f;
  for (const auto& points : {there, back}) {
    walk.path.Assign(points);
    engine::Tweens::Path(own, points, 1.f, 0.1f);
    engine::Tweens::Path(walker, walk, 1.f, *owner);
    for (int frame = 0; frame < 60; ++frame) {
      Frames(1);
      ASSERT_EQ(walker.Position(), own.Position()) << "frame " << frame;
      ASSERT_EQ(walker.Rotation(), own.Rotation()) << "frame " << frame;
    }
    EXPECT_LT(glm::distance(walker.Position(), points.back()), 1e-3f);
  }
  walk.path.Assign(there);
  engine::Tweens::Path(walker, walk, 1.f, *owner);
  Frames(10);
  engine->Destroy(owner);
  Frames(1);
  const glm::vec3 left = walker.Position();
  Frames(20);
  EXPECT_EQ(walker.Position(), left);
  EXPECT_LT(left.z, 10.f);
}

TEST_F(TweenTest, DelayedCallsOnRealTime) {
  int calls = 0;
  engine->Clock().timeScale = 0;
  // The final true counts the delay in real time, so the call comes although the time scale is 0:
  // not by frame 59, but on frame 60.
  engine::Tweens::DelayedCall(
      1.f, [&] { ++calls; }, true);
  Frames(59);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
}

// Ended tweens are emptied and made again for later calls: what a call captured is let
// go of when its tween ends, a tween someone still holds is never handed out again,
// and captures too big to keep inside the tween run the same.
// Moves, scales and turns keep their start and end in the tween: those made in the
// storage of an ended one, running side by side, each keep their own.
TEST_F(TweenTest, TransformTweensInReusedStorageKeepTheirOwnValues) {
  auto& a = Make();
  auto& b = Make();
  engine::Tweens::Scale(a, 2.f, 0.1f)->SetEase(Ease::Linear);
  engine::Tweens::Scale(b, 0.5f, 0.1f)->SetEase(Ease::Linear);
  Frames(7);
  ASSERT_EQ(engine->Tweens().Count(), 0u);
  engine::Tweens::Move(a, {0, 0, 4}, 1.f)->SetEase(Ease::Linear);
  engine::Tweens::Scale(b, 3.5f, 1.f)->SetEase(Ease::Linear);
  engine::Tweens::LocalRotate(b, {0, 90, 0}, 1.f)->SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(a.Position().z, 2.f, 1e-4);
  EXPECT_NEAR(a.LocalScale().x, 2.f, 1e-5);
  EXPECT_NEAR(b.LocalScale().x, 2.f, 1e-4);
  EXPECT_NEAR(b.LocalEulerAngles().y, 45.f, 1e-2);
}

TEST_F(TweenTest, DelayedCallsReuseEndedTweensOnlyWhenNobodyHoldsThem) {
  auto token = std::make_shared<int>(0);
  std::array<char, 200> big{};
  big[199] = 7;
  int calls = 0, bigSeen = 0;
  engine::Tweens::DelayedCall(0.1f, [token, &calls] { ++*token, ++calls; });
  engine::TweenPtr held = engine::Tweens::DelayedCall(0.1f, [&calls] { ++calls; });
  engine::Tweens::DelayedCall(0.1f, [big, &bigSeen] { bigSeen = big[199]; });
  engine::Tweens::DelayedCall(0.1f, std::function<void()>{});  // an empty action is no action
  EXPECT_EQ(token.use_count(), 2);
  Frames(7);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(*token, 1);
  EXPECT_EQ(bigSeen, 7);
  EXPECT_EQ(token.use_count(), 1) << "the ended call still holds its capture";
  EXPECT_FALSE(held->IsActive());

  std::vector<engine::TweenPtr> again;
  for (int i = 0; i < 4; ++i) again.push_back(engine::Tweens::DelayedCall(0.1f, [&calls] { ++calls; }));
  for (const auto& t : again) {
    EXPECT_NE(t, held);
    EXPECT_TRUE(t->IsActive());
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.f);
  }
  EXPECT_FALSE(held->IsActive());
  Frames(7);
  EXPECT_EQ(calls, 6);
}

}  // namespace
