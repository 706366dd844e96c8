// An object that slides forward while the finger is held, on game time.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/crowd/HideObjectForCamera.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;

TEST_F(CrowdMovementTest, HideObjectForCameraMovesOnlyWhileHeldAndKeepsItsSpeed) {
  auto* go = engine->CreateGameObject("Screen");
  go->transform().SetEulerAngles({0, 90, 0});  // its own forward is world +X
  auto* hide = go->AddComponent<HideObjectForCamera>();
  Frames(1);

  input.PressPointer();
  Frames(10, 0.1f);  // no start delay, no wait for gameplay
  EXPECT_NEAR(hide->CurrentPlayerSpeed(), 0.01f, 1e-6f);
  EXPECT_NEAR(go->transform().Position().x, 0.1f * 0.001f * 55, 1e-6f);
  EXPECT_NEAR(go->transform().Position().z, 0.0f, 1e-6f);

  input.ReleasePointer();
  float x = go->transform().Position().x;
  Frames(10, 0.1f);
  EXPECT_EQ(go->transform().Position().x, x) << "it stops at once";
  EXPECT_NEAR(hide->CurrentPlayerSpeed(), 0.01f, 1e-6f) << "and keeps its speed";

  engine::Time::SetTimeScale(0.0f);
  input.PressPointer();
  Frames(5, 0.1f);
  EXPECT_EQ(go->transform().Position().x, x) << "a frozen clock does not move it";
  EXPECT_NEAR(hide->CurrentPlayerSpeed(), 0.015f, 1e-6f) << "but the speed still rises";
}

}  // namespace
