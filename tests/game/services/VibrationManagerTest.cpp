/*
 * Checks how requests to vibrate are thinned to one pulse per time window, by counting the pulses
 * that the haptics recorder holds. A test makes a manager, asks for vibrations and steps whole
 * frames to move through the window. The window runs on game time, and a request that falls into a
 * taken window is dropped, not kept for later. The last test covers which manager the shared
 * access returns as managers come and go.
 */
#include "game/services/VibrationManager.h"

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/game/services/ServicesTestSupport.h"

namespace {

// Frames of 1/64 s and a window of 1/8 s are exact in binary, so the window's end
// (strictly past 0.125 s) falls on a known frame: the 9th of each window.
constexpr float kDt = 1.f / 64.f;

class VibrationManagerTest : public services_test::ServicesTest {
 protected:
  VibrationManager* MakeManager(float interval = 0.125f) {
    auto* m = engine->CreateGameObject("Vibration")->AddComponent<VibrationManager>();
    m->intervalBetween = interval;
    return m;
  }
  void Step(int n) { Frames(n, kDt); }
};

TEST_F(VibrationManagerTest, TenDeathsInOneFrameGiveOnePulse) {
  VibrationManager* m = MakeManager();
  Step(1);
  for (int i = 0; i < 10; ++i) VibrationManager::Instance()->Vibrate();
  ASSERT_EQ(Pulses().size(), 1u);
  EXPECT_EQ(Pulses()[0].kind, engine::HapticKind::Selection);
  EXPECT_TRUE(m->IsVibrationPlaying);
}

TEST_F(VibrationManagerTest, RequestsInTheSameWindowAreDroppedTheNextWindowIsFree) {
  VibrationManager* m = MakeManager();
  Step(1);
  m->Vibrate();
  Step(3);  // about 0.05 s later, same window
  m->Vibrate();
  EXPECT_EQ(Pulses().size(), 1u);

  Step(3);  // 7/64 s into the window
  EXPECT_TRUE(m->IsVibrationPlaying);
  // Ten frames have run since the manager was made. The 8th ended at exactly 0.125 s, which is not
  // yet past the window; the 9th, at 9/64 = 0.141 s, was.
  Step(3);  // about 0.05 s later, but the window ended on the 9th frame
  EXPECT_FALSE(m->IsVibrationPlaying);
  m->Vibrate();
  EXPECT_EQ(Pulses().size(), 2u) << "the timer runs freely; a vibration does not restart it";
}

TEST_F(VibrationManagerTest, TheWindowStandsStillWhileGameTimeDoes) {
  VibrationManager* m = MakeManager();
  engine::Time::SetTimeScale(0.f);
  m->Vibrate();
  // 120 frames are 1.875 s of real time, fifteen windows long, yet none of it counts. The full 9
  // frames are still needed after the time scale returns to 1.
  Step(120);
  m->Vibrate();
  EXPECT_EQ(Pulses().size(), 1u);
  engine::Time::SetTimeScale(1.f);
  Step(9);
  m->Vibrate();
  EXPECT_EQ(Pulses().size(), 2u);
}

TEST_F(VibrationManagerTest, WithHapticsOffTheWindowIsTakenButNothingPlays) {
  VibrationManager* m = MakeManager();
  engine::Haptics::Shared().SetHapticsEnabled(false);
  m->Vibrate();
  EXPECT_TRUE(m->IsVibrationPlaying);
  EXPECT_TRUE(Pulses().empty());
  engine::Haptics::Shared().SetHapticsEnabled(true);
  m->Vibrate();
  EXPECT_TRUE(Pulses().empty()) << "still the same window";
}

TEST_F(VibrationManagerTest, HardVibrationIsAHeavyImpactUnderTheSameWindow) {
  VibrationManager* m = MakeManager();
  // The hard request comes first and takes the window, so the ordinary one after it is dropped and
  // the single pulse is the heavy one.
  m->VibrateHard();
  m->Vibrate();
  ASSERT_EQ(Pulses().size(), 1u);
  EXPECT_EQ(Pulses()[0].kind, engine::HapticKind::HeavyImpact);
}

TEST_F(VibrationManagerTest, TheFirstManagerRegistersAndPersistsALaterOneDoesNeither) {
  EXPECT_FALSE(VibrationManager::HasInstance());
  VibrationManager* none = VibrationManager::Instance();
  ASSERT_NE(none, nullptr) << "callers never get nothing";
  none->Vibrate();
  EXPECT_TRUE(Pulses().empty()) << "the stand-in plays nothing";

  auto tpl = TemplateFrom("Prefabs/Vibration",
                          R"({"name": "V", "components": [{"type": "VibrationManager", "intervalBetween": 0.25}]})");
  VibrationManager* first = engine->Instantiate(*tpl)->GetComponent<VibrationManager>();
  EXPECT_FLOAT_EQ(first->intervalBetween, 0.25f);
  VibrationManager* later = MakeManager();
  EXPECT_EQ(VibrationManager::Instance(), first);
  EXPECT_EQ(first->gameObject().SceneHandle(), 0) << "kept across scene loads";
  EXPECT_NE(later->gameObject().SceneHandle(), 0);

  later->Vibrate();  // a manager of its own, but nobody reaches it
  VibrationManager::Instance()->Vibrate();
  // Each manager keeps a window of its own: the pulse of the later one does not block the first
  // one's.
  EXPECT_EQ(Pulses().size(), 2u);

  engine->Destroy(&first->gameObject());
  Step(1);
  EXPECT_FALSE(VibrationManager::HasInstance()) << "a destroyed manager counts as none";
}

}  // namespace
