// A crowd member's running, read from the pointer through the engine's input layer.
#include <cmath>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;
using State = Player::PlayerMovement::State;

// Frames of 1/64 s: held times are exact, so "longer than the delay" has no ties.
constexpr float kExactFrame = 1.0f / 64.0f;

class PlayerMovementTest : public CrowdMovementTest {
 protected:
  // Holds the pointer until `member` runs; returns the number of held frames it took.
  int HoldUntilRunning(Player::PlayerMovement* member, int limit = 600) {
    // The pointer stays down after the return, so frames a test runs next are further running
    // frames.
    input.PressPointer();
    // Counting from 1 includes the press frame. With no delay the member runs on that very frame
    // and the result is 1.
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1, kExactFrame);
      if (member->PlayerState() == State::Move) return frame;
    }
    return -1;
  }
  // Lets go and runs frames until the member stands (or `limit` frames pass).
  int ReleaseUntilIdle(Player::PlayerMovement* member, int limit = 600) {
    input.ReleasePointer();
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      if (member->PlayerState() == State::Idle) return frame;
    }
    return -1;
  }
  // Members spawn at z = 0 by default and run towards +Z, so this is also the distance run.
  float Z(Player::PlayerMovement* member) { return member->transform().Position().z; }
};

TEST_F(PlayerMovementTest, NothingMovesOrIsRaisedBeforeGameplayStarts) {
  // With no delay to wait out, only the missing gameplay start can hold the member back.
  auto* member = Member(0.0f);
  input.PressPointer();
  Frames(60);
  input.ReleasePointer();
  Frames(2);
  EXPECT_EQ(member->PlayerState(), State::Idle);
  EXPECT_EQ(Z(member), 0.0f);
  EXPECT_TRUE(fingers->raises.empty());
}

TEST_F(PlayerMovementTest, APressAlreadyHeldWhenPlayBeginsRunsTheCrowdAtOnce) {
  // The start screen starts play under a press that stays down: the member takes it
  // up on the first frame of play, tells the light a finger is down, and runs.
  auto* member = Member(0.1f);
  // Pressed ten frames before play begins, so the press edge is long past by then and the member
  // has to notice the held pointer instead.
  input.PressPointer();
  Frames(10);
  ASSERT_TRUE(fingers->raises.empty());
  StartGameplay();
  int held = 0;
  while (member->PlayerState() != State::Move && held < 60) {
    Frames(1, kExactFrame);
    ++held;
  }
  // Six frames of 1/64 s make 0.094 s and the seventh 0.109 s, the first past 0.1 s. Time held
  // before play would have made the count smaller.
  EXPECT_EQ(held, 7) << "the delay counts from the first frame of play";
  EXPECT_EQ(fingers->raises, (std::vector<bool>{true}));
  EXPECT_GT(ReleaseUntilIdle(member), 0);
  EXPECT_EQ(fingers->raises, (std::vector<bool>{true, false}));

  // Later presses are read by their edges only: no second raise without a new press.
  fingers->raises.clear();
  Frames(5);
  EXPECT_TRUE(fingers->raises.empty());
}

TEST_F(PlayerMovementTest, EachMemberStartsAfterItsOwnDelayFacingTheFinish) {
  auto* slow = Member(0.4f);
  auto* quick = Member(0.1f);
  slow->transform().SetEulerAngles({0, 90, 0});
  StartGameplay();
  // One frame of play with the pointer up, so the press below is a fresh one and not one carried
  // over from before play.
  Frames(1);

  input.PressPointer();
  int quickStart = 0, slowStart = 0;
  // The loop ends when the slow member starts; the quick one has the shorter delay, so its frame
  // is noted by then. Zero stands for not started yet.
  for (int frame = 1; frame <= 40 && !slowStart; ++frame) {
    Frames(1, kExactFrame);
    if (!quickStart && quick->PlayerState() == State::Move) quickStart = frame;
    if (slow->PlayerState() == State::Move) slowStart = frame;
  }
  // The press frame counts: 26 held frames of 1/64 s are the first past 0.4 s, 7 past 0.1 s.
  EXPECT_EQ(slowStart, 26);
  EXPECT_EQ(quickStart, 7);
  glm::quat r = slow->transform().Rotation();
  // The identity rotation may come out as w = 1 or w = -1, so the sign is dropped.
  EXPECT_NEAR(std::abs(r.w), 1.0f, 1e-6f) << "turned to face +Z";
  EXPECT_NEAR(slow->CurrentPlayerSpeed(), 0.001f, 1e-7f) << "the first running frame adds one increment";
  EXPECT_NEAR(Z(slow), 0.001f, 1e-6f);
}

TEST_F(PlayerMovementTest, SpeedIsPerFrameAndAFrozenClockDoesNotStopARunner) {
  auto* member = Member(0.0f);
  StartGameplay();
  ASSERT_EQ(HoldUntilRunning(member), 1);
  // With the frame that started the run this makes 100 running frames, so the speed is 100 * 0.001
  // = 0.1.
  Frames(99, 1.0f / 30.0f);  // the frame rate does not matter to the step
  EXPECT_NEAR(member->CurrentPlayerSpeed(), 0.1f, 1e-5f);
  // Speed rises before each step, so the distance is 0.001 * (1 + 2 + ... + 100) = 5.05.
  EXPECT_NEAR(Z(member), 0.001f * 100 * 101 / 2, 1e-3f);

  engine::Time::SetTimeScale(0.0f);
  float before = Z(member);
  Frames(10);
  // The ten steps go from 0.101 to 0.110: ten times the 0.1 already reached, plus 0.001 * (1 + ...
  // + 10), 1.055 in all.
  EXPECT_NEAR(Z(member) - before, 10 * 0.1f + 0.001f * 55, 1e-3f);
}

TEST_F(PlayerMovementTest, AfterReleaseItSlowsByAbout0049AFrameAndStandsAtExactlyZero) {
  auto* member = Member(0.0f);
  StartGameplay();
  HoldUntilRunning(member);
  Frames(299, kExactFrame);  // 300 running frames: speed 0.3
  ASSERT_NEAR(member->CurrentPlayerSpeed(), 0.3f, 1e-5f);

  input.ReleasePointer();
  Frames(1);
  // The release frame already slows and adds no increment: 0.3 goes to 0.251, then to 0.202 on the
  // next frame.
  EXPECT_NEAR(member->CurrentPlayerSpeed(), 0.3f - 0.049f, 1e-5f);
  EXPECT_EQ(member->PlayerState(), State::Move) << "it keeps running while it slows";
  Frames(1);
  EXPECT_NEAR(member->CurrentPlayerSpeed(), 0.3f - 2 * 0.049f, 1e-5f);
  int frames = 2;
  while (member->PlayerState() != State::Idle && frames < 100) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(member->PlayerState(), State::Idle);
  // An exact comparison: steps of 0.049 do not land on zero from 0.3, so the last one has to be
  // cut off there.
  EXPECT_EQ(member->CurrentPlayerSpeed(), 0.0f);
  // Six steps leave 0.006, the seventh brings the speed to zero, and one more finds it there and
  // stands the member up: eight frames.
  EXPECT_LE(frames, 8) << "0.3 / 0.049 is about 6 frames";
}

TEST_F(PlayerMovementTest, APressWhileSlowingDoesNotCancelTheSlowDown) {
  auto* member = Member(0.05f);
  StartGameplay();
  HoldUntilRunning(member);
  // Builds up far more speed than the two slowing frames below can take off, so the second press
  // falls in the middle of the slow-down.
  Frames(400);
  input.ReleasePointer();
  Frames(2);
  input.PressPointer();  // pressed again while still slowing
  int frames = 0;
  while (member->PlayerState() != State::Idle && frames < 60) {
    Frames(1, kExactFrame);
    ++frames;
  }
  EXPECT_EQ(member->PlayerState(), State::Idle) << "the slow-down still ends";
  EXPECT_EQ(member->CurrentPlayerSpeed(), 0.0f);
  // Still held: it starts again from zero once past its fresh delay.
  Frames(4, kExactFrame);
  // Three frames make 0.047 s and the fourth 0.0625 s, the first past the 0.05 s delay, so the
  // member has only just begun and its speed is still tiny.
  EXPECT_EQ(member->PlayerState(), State::Move);
  EXPECT_LT(member->CurrentPlayerSpeed(), 0.01f);
}

TEST_F(PlayerMovementTest, TheSettingsPanelFreezesInputAndRestartsTheDelay) {
  auto* member = Member(0.25f);
  StartGameplay();
  Frames(1);
  input.PressPointer();
  Frames(10, kExactFrame);  // 0.156 s of the 0.25 s delay
  Settings(false);
  // Read after the first press was raised, so only raises made while the panel is open can change
  // the count.
  size_t raisedBefore = fingers->raises.size();
  // Nearly a second, far more than the 0.094 s left of the delay, so a delay that went on counting
  // would start the member here.
  Frames(60, kExactFrame);
  input.ReleasePointer();
  Frames(1);
  input.PressPointer();
  Frames(5);
  EXPECT_EQ(member->PlayerState(), State::Idle);
  EXPECT_EQ(Z(member), 0.0f);
  EXPECT_EQ(fingers->raises.size(), raisedBefore) << "no input is read while the panel is open";

  // Closed again with the pointer still held: the delay counts from zero.
  Settings(true);
  // Sixteen frames are exactly 0.25 s, and the hold must be longer than the delay, so the member
  // starts on the seventeenth.
  Frames(16, kExactFrame);
  EXPECT_EQ(member->PlayerState(), State::Idle) << "0.25 s not yet held since the panel closed";
  Frames(1, kExactFrame);
  EXPECT_EQ(member->PlayerState(), State::Move);
}

TEST_F(PlayerMovementTest, ASettingsEventWithoutCanMoveIsLoggedAndChangesNoPause) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  auto previous = spdlog::default_logger();
  spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
  auto* member = Member(0.0f);
  StartGameplay();
  Settings(false);
  // An integer where a bool is expected. Read as true it would end the pause, and a member without
  // delay would then run on the first held frame.
  EventPayload wrongType{{"canMove", 1}};
  Raise(CustomEventType::OnSettings, &wrongType);
  Raise(CustomEventType::OnSettings, nullptr);
  input.PressPointer();
  Frames(10);
  // Put back before the checks, since a failed ASSERT leaves the test at once and the capturing
  // logger would stay the default for later tests.
  spdlog::set_default_logger(previous);

  EXPECT_EQ(member->PlayerState(), State::Idle) << "still paused";
  auto lines = sink->last_formatted();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("[error]"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("canMove"), std::string::npos) << lines[0];
}

TEST_F(PlayerMovementTest, FinishAndLoseStopEveryMemberAtOnceButNotASlowDown) {
  for (CustomEventType ending : {CustomEventType::Finish, CustomEventType::OnLose}) {
    // Running under a held finger: stopped for good.
    auto* runner = Member(0.0f);
    StartGameplay();
    ASSERT_EQ(HoldUntilRunning(runner), 1);
    Frames(100);
    Raise(ending);
    // No frame has run since the raise, so the member must stop inside the event handler and not
    // on its next update.
    EXPECT_EQ(runner->PlayerState(), State::Death) << ToString(ending);
    EXPECT_EQ(runner->CurrentPlayerSpeed(), 0.0f);
    float z = Z(runner);
    Frames(10);
    input.ReleasePointer();
    Frames(10);
    EXPECT_EQ(runner->PlayerState(), State::Death) << ToString(ending);
    EXPECT_EQ(Z(runner), z);
    engine->Destroy(&runner->gameObject());

    // Still slowing down: the slow-down's next step finds speed 0 and stands it up.
    auto* slowing = Member(0.0f);
    StartGameplay();
    ASSERT_EQ(HoldUntilRunning(slowing), 1);
    Frames(100);
    input.ReleasePointer();
    // One slowing frame takes the speed from 0.101 to 0.052, so the slow-down is under way but not
    // over when the ending comes.
    Frames(1);
    ASSERT_GT(slowing->CurrentPlayerSpeed(), 0.0f);
    Raise(ending);
    EXPECT_EQ(slowing->PlayerState(), State::Death) << ToString(ending);
    EXPECT_EQ(slowing->CurrentPlayerSpeed(), 0.0f);
    Frames(1);
    EXPECT_EQ(slowing->PlayerState(), State::Idle) << ToString(ending);
    size_t raised = fingers->raises.size();
    input.PressPointer();
    Frames(1);
    // This is the one member still reading the pointer, so the press adds exactly one raise.
    EXPECT_EQ(fingers->raises.size(), raised + 1) << "it reads the finger again";
    // Lets go and runs a frame so that the next ending starts with the pointer up and its press is
    // a new one.
    input.ReleasePointer();
    Frames(1);
    engine->Destroy(&slowing->gameObject());
    Frames(1);
  }
}

TEST_F(PlayerMovementTest, EachReadingMemberRaisesTheFingerEventItself) {
  auto* a = Member(0.0f);
  Member(0.0f);
  Member(0.0f);
  auto* waiting = Member(0.0f);
  auto* dead = Member(0.0f);
  // Waiting and stopped members do not read the pointer, so three of the five raise: three
  // presses, then three releases. The three held frames add no more.
  waiting->SetParameters(State::Waiting, 0.0f);
  dead->Stop();
  StartGameplay();
  input.PressPointer();
  Frames(3);
  input.ReleasePointer();
  Frames(1);
  EXPECT_EQ(fingers->raises, (std::vector<bool>{true, true, true, false, false, false}));

  fingers->raises.clear();
  for (auto* m : engine->FindObjectsOfType<Player::PlayerMovement>()) m->Stop();
  input.PressPointer();
  Frames(2);
  input.ReleasePointer();
  Frames(1);
  EXPECT_TRUE(fingers->raises.empty()) << "nobody reads the finger once all are out";
  EXPECT_EQ(a->PlayerState(), State::Death);
}

TEST_F(PlayerMovementTest, SetParametersDrawsWithinTheClampedRange) {
  struct Row {
    State state;
    float speed, low, high;
  };
  auto* member = Member();
  // The low end is two below the speed given, but not under zero: 5 gives 3 to 5, while 1 would
  // give -1 and so gives 0 to 1.
  for (Row row : {Row{State::Idle, 5.0f, 3.0f, 5.0f}, Row{State::Idle, 1.0f, 0.0f, 1.0f},
                  Row{State::Waiting, 0.0f, 0.0f, 0.0f}, Row{State::Idle, 2.0f, 0.0f, 2.0f}}) {
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 400; ++i) {
      member->SetParameters(row.state, row.speed);
      EXPECT_EQ(member->PlayerState(), row.state);
      low = std::min(low, member->CurrentPlayerSpeed());
      high = std::max(high, member->CurrentPlayerSpeed());
    }
    EXPECT_GE(low, row.low) << row.speed;
    EXPECT_LE(high, row.high) << row.speed;
    // The draw spreads over the range rather than sitting at one end.
    EXPECT_LT(low, row.low + 0.1f * (row.high - row.low) + 1e-6f) << row.speed;
    // Some draw must fall in the outer tenth at each end: for 3 to 5, below 3.2 and above 4.8. The
    // 1e-6 lets the zero-width Waiting row pass the strict comparisons.
    EXPECT_GT(high, row.high - 0.1f * (row.high - row.low) - 1e-6f) << row.speed;
  }
}

TEST_F(PlayerMovementTest, AfterAFightTheAutomaticRunIgnoresThePointerUntilTheFinish) {
  auto* member = Member(0.0f);
  StartGameplay();
  // Stop leaves the member in Death, and the automatic run does not change that state, so the
  // state alone does not tell whether a member is moving.
  member->Stop();
  member->StartMoveToFinish();
  Frames(50);
  input.PressPointer();
  Frames(25);
  input.ReleasePointer();
  Frames(25);
  EXPECT_EQ(member->PlayerState(), State::Death);
  EXPECT_NEAR(member->CurrentPlayerSpeed(), 0.1f, 1e-5f);
  // The 50, 25 and 25 frames make one unbroken run of 100, 5.05 in all; a delay or slow-down
  // caused by the pointer would leave it short.
  EXPECT_NEAR(Z(member), 0.001f * 100 * 101 / 2, 1e-3f);
  EXPECT_TRUE(fingers->raises.empty());
  auto* animator = member->gameObject().GetComponent<Player::PlayerAnimator>()->GetAnimator();
  // The automatic run scales speed by 15 for the blend, giving 1.5 here, where the run under the
  // pointer scales it by 8.
  EXPECT_NEAR(animator->GetFloat("BlendMove"), 0.1f * 15, 1e-4f);

  member->Finish();
  float z = Z(member);
  Frames(10);
  EXPECT_EQ(Z(member), z);
  EXPECT_EQ(member->CurrentPlayerSpeed(), 0.0f);
}

TEST_F(PlayerMovementTest, TheRunBlendFollowsTheSpeed) {
  auto* member = Member(0.0f);
  StartGameplay();
  HoldUntilRunning(member);
  // Sixty running frames with the one that started the run: speed 0.06, blend 0.48.
  Frames(59);
  auto* animator = member->gameObject().GetComponent<Player::PlayerAnimator>()->GetAnimator();
  EXPECT_NEAR(animator->GetFloat("BlendMove"), 0.06f * 8, 1e-4f);
  // The first frame slows 0.06 to 0.011, the second reaches zero, and the third finds it there and
  // stands the member up.
  EXPECT_EQ(ReleaseUntilIdle(member), 3);
  Frames(1);
  EXPECT_EQ(animator->GetFloat("BlendMove"), 0.0f);
}

}  // namespace
