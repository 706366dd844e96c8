// The level logic's handle on the camera rig: the crowd as the followed group, and
// the follow distance sliding at a fight.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/crowd/CameraController.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;

class CameraControllerTest : public CrowdMovementTest {
 protected:
  // The references between the children are wired in the template. Damping of zero puts the camera
  // in place at once, so its position can be compared after a single frame.
  CameraControllerTest() {
    engine::GameObject* rig = engine->Instantiate(*TemplateFrom("Prefabs/Rig", R"({
      "name": "Rig",
      "components": [{"type": "CameraController", "_virtualCamera": {"ref": "Camera:VirtualCamera"},
                      "_targetGroup": {"ref": "Group:TargetGroup"}}],
      "children": [
        {"name": "Group", "components": [{"type": "TargetGroup"}]},
        {"name": "Camera", "components": [{"type": "VirtualCamera", "follow": {"ref": "../Group:TargetGroup"},
                                           "followOffset": [1.5, 9, -14], "damping": [0, 0, 0]}]}]})"));
    controller = rig->GetComponent<Controllers::CameraController>();
    group = rig->transform().Find("Group")->gameObject().GetComponent<engine::TargetGroup>();
    camera = rig->transform().Find("Camera")->gameObject().GetComponent<engine::VirtualCamera>();
  }
  // Members stand one unit apart along x, so crowd[1] is at x = 1; the camera check further down
  // relies on it.
  std::vector<engine::GameObject*> Crowd(int n) {
    std::vector<engine::GameObject*> crowd;
    for (int i = 0; i < n; ++i) crowd.push_back(&Member(0.0f, {static_cast<float>(i), 0, 0})->gameObject());
    return crowd;
  }
  Controllers::CameraController* controller = nullptr;
  engine::TargetGroup* group = nullptr;
  engine::VirtualCamera* camera = nullptr;
};

TEST_F(CameraControllerTest, TheGroupTakesTheWholeCrowdAndAnEmptyListChangesNothing) {
  auto crowd = Crowd(5);
  controller->SetCameraGroups(crowd);
  ASSERT_EQ(group->Targets().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(group->Targets()[i].target.Get(), &crowd[i]->transform());
    EXPECT_EQ(group->Targets()[i].weight, 1.0f);
    EXPECT_EQ(group->Targets()[i].radius, 2.0f);
  }
  // A list one member short, or in another order, replaces the group's.
  controller->SetCameraGroups(std::vector<engine::GameObject*>(crowd.begin(), crowd.end() - 1));
  EXPECT_EQ(group->Targets().size(), 4u);
  std::vector<engine::GameObject*> swapped = crowd;
  std::swap(swapped[0], swapped[1]);
  // The same five members as at first in another order, so the targets must follow the order of
  // the list and not merely its contents.
  controller->SetCameraGroups(swapped);
  ASSERT_EQ(group->Targets().size(), 5u);
  EXPECT_EQ(group->Targets()[0].target.Get(), &crowd[1]->transform());
  EXPECT_EQ(group->Targets()[1].target.Get(), &crowd[0]->transform());
  controller->SetCameraGroups(std::vector<engine::GameObject*>{});
  EXPECT_EQ(group->Targets().size(), 5u);

  // The next call replaces the list; members already gone are left out.
  std::vector<engine::Ref<engine::GameObject>> live{crowd[1], crowd[3]};
  // Destroyed after the list was made, so its Ref is dead when the call comes and one of the two
  // entries is left.
  engine->DestroyImmediate(crowd[3]);
  controller->SetCameraGroups(live);
  ASSERT_EQ(group->Targets().size(), 1u);
  EXPECT_EQ(group->Targets()[0].target.Get(), &crowd[1]->transform());

  // The one left stands at x = 1, z = 0; the offset (1.5, 9, -14) puts the camera at x = 2.5 and z
  // = -14.
  Frames(1);
  EXPECT_NEAR(camera->transform().Position().z, -14.0f, 1e-4f) << "the camera sits behind the one left";
  EXPECT_NEAR(camera->transform().Position().x, 2.5f, 1e-4f);
}

TEST_F(CameraControllerTest, TheFollowOffsetSlidesToItsNewZOverTwoSecondsOfGameTime) {
  // The slide covers 4 units, from -14 to -10, in 120 frames. At a steady speed it would be at -12
  // after 60 of them, so an eased-out one must already be beyond that.
  controller->SetFollowOffsetZ(-10.0f);
  Frames(60);
  float halfway = camera->FollowOffset().z;
  EXPECT_GT(halfway, -14.0f + 4.0f * 0.5f) << "eased out: past the midpoint after half the time";
  EXPECT_LT(halfway, -10.0f);

  // The 30 frames at scale zero do not count towards the slide, which still needs its remaining 60
  // once the clock goes on.
  engine::Time::SetTimeScale(0.0f);
  Frames(30);
  EXPECT_EQ(camera->FollowOffset().z, halfway) << "game time stands still";
  engine::Time::SetTimeScale(1.0f);
  Frames(60);
  EXPECT_EQ(camera->FollowOffset().z, -10.0f);
  EXPECT_EQ(camera->FollowOffset().x, 1.5f);
  EXPECT_EQ(camera->FollowOffset().y, 9.0f);
  Frames(30);
  EXPECT_EQ(camera->FollowOffset().z, -10.0f);
}

TEST_F(CameraControllerTest, TheSlideEndsExactlyWhateverZItStartsFrom) {
  // The comparison is exact because interpolating in floats can end a rounding step beside the
  // target. The starts lie on both sides of -10, and the last one equals it, a slide of no length.
  for (float start : {-14.0f, -3.3f, 0.1f, -10.0f}) {
    camera->SetFollowOffset({1.5f, 9.0f, start});
    controller->SetFollowOffsetZ(-10.0f);
    // The full two seconds, so one slide is over before the next start value is set.
    Frames(120);
    EXPECT_EQ(camera->FollowOffset(), glm::vec3(1.5f, 9.0f, -10.0f)) << start;
  }
}

}  // namespace
