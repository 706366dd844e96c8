// The virtual camera rig: a weighted group as one target, followed at an offset with
// damping, pulled back when the group grows, aimed at the group.
#include "engine/render/rig/VirtualCamera.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

// Builds a small rig of two members, a weighted group, a plain camera object and the virtual
// camera that drives it. Tests move the members and watch where the camera object ends up.
class VirtualCameraTest : public testing_support::EngineTest {
 protected:
  VirtualCameraTest() {
    // Must precede the instantiation below, which looks up TargetGroup and VirtualCamera by name.
    RegisterCameraRigComponents(engine->Registry());
    // References are paths relative to the object that holds them, so "../A" is a sibling. Only x
    // is damped, which lets one test compare a damped axis with a rigid one.
    GameObject* rig = engine->Instantiate(*TemplateFrom("Prefabs/Rig", R"({
      "name": "Rig", "children": [
        {"name": "A", "transform": {"position": [-1, 0, 0]}},
        {"name": "B", "transform": {"position": [3, 0, 0]}},
        {"name": "Group", "components": [{"type": "TargetGroup", "targets": [
          {"target": {"ref": "../A"}, "weight": 1, "radius": 0.5},
          {"target": {"ref": "../B"}, "weight": 3, "radius": 0.5}]}]},
        {"name": "Camera"},
        {"name": "Virtual", "components": [{"type": "VirtualCamera", "follow": {"ref": "../Group:TargetGroup"},
          "camera": {"ref": "../Camera"}, "followOffset": [0, 8, -10], "damping": [0.5, 0, 0],
          "lookAtGroup": true, "fieldOfView": 60, "framePadding": 0}]}]})"));
    a = rig->transform().Find("A");
    b = rig->transform().Find("B");
    group = rig->transform().Find("Group")->gameObject().GetComponent<TargetGroup>();
    vcam = rig->transform().Find("Virtual")->gameObject().GetComponent<VirtualCamera>();
    camera = rig->transform().Find("Camera");
  }
  // Views into the rig, which the engine owns. They are valid only as long as their objects exist.
  Transform *a = nullptr, *b = nullptr, *camera = nullptr;
  TargetGroup* group = nullptr;
  VirtualCamera* vcam = nullptr;
};

TEST_F(VirtualCameraTest, TheGroupIsItsWeightedCentreAndHoldsEveryMember) {
  // The weights are 1 and 3: (1 x -1 + 3 x 3) / 4 = 2.
  EXPECT_EQ(*group->Center(), glm::vec3(2, 0, 0));
  // A is the farther member, 3 units from the centre, and its own radius of 0.5 is added. B
  // reaches only 1.5.
  EXPECT_FLOAT_EQ(group->BoundingSphere()->radius, 3.5f);
  // Takes effect without a frame, and b must not be used afterwards. The group notices the loss by
  // itself, with no call to SetTargets.
  engine->DestroyImmediate(&b->gameObject());
  EXPECT_EQ(*group->Center(), glm::vec3(-1, 0, 0)) << "a member that is gone no longer counts";
  group->SetTargets({});
  // An empty group has no centre at all, so callers must test the result before reading it.
  EXPECT_FALSE(group->Center());
}

TEST_F(VirtualCameraTest, SnapsOnItsFirstFrameThenFollowsWithDamping) {
  Frames(1);
  // The group's centre (2, 0, 0) plus the offset (0, 8, -10). Damping does not apply to the first
  // placement, or the camera would drift in from the origin.
  EXPECT_EQ(camera->Position(), glm::vec3(2, 8, -10)) << "placed at once, driving the camera object";
  glm::vec3 toGroup = glm::normalize(glm::vec3(2, 0, 0) - camera->Position());
  EXPECT_GT(glm::dot(camera->Forward(), toGroup), 0.9999f) << "looking at the group";

  // The group moves 4 along x (damped, 0.5 s) and 4 along z (rigid).
  a->SetPosition(a->Position() + glm::vec3(4, 0, 4));
  b->SetPosition(b->Position() + glm::vec3(4, 0, 4));
  Frames(1);
  // Without damping z arrives within one frame: -10 + 4 = -6. The damped x has only started on its
  // way from 2 to 6.
  EXPECT_FLOAT_EQ(camera->Position().z, -6.0f);
  EXPECT_GT(camera->Position().x, 2.1f);
  EXPECT_LT(camera->Position().x, 5.0f);
  Frames(29);  // half a second in all: 99% of the way
  // After the damping time 1 % of the distance may remain, and 1 % of 4 is 0.04.
  EXPECT_NEAR(camera->Position().x, 6.0f, 0.04f + 1e-3f);
  EXPECT_GT(6.0f - camera->Position().x, 0.0f) << "approached, not overshot";

  // Game time: a frozen clock holds the damped axis.
  a->SetPosition(a->Position() + glm::vec3(8, 0, 0));
  float x = camera->Position().x;
  Time::SetTimeScale(0.0f);
  Frames(5);
  EXPECT_FLOAT_EQ(camera->Position().x, x);
}

TEST_F(VirtualCameraTest, AnEmptyGroupHoldsTheCamera) {
  Frames(1);
  glm::vec3 held = camera->Position();
  group->SetTargets({});
  Frames(10);
  // With no centre to follow the camera keeps its place exactly, and does not fall back to the
  // origin.
  EXPECT_EQ(camera->Position(), held);
}

TEST_F(VirtualCameraTest, AGroupTooWideForTheViewPullsTheCameraBackAlongItsOffset) {
  // No camera is named here, so the component moves its own object. Zero damping lets each change
  // settle in a single frame.
  GameObject* framed = engine->Instantiate(*TemplateFrom("Prefabs/Framed", R"({
    "name": "Framed", "components": [{"type": "VirtualCamera", "followOffset": [0, 6, -8], "damping": [0, 0, 0],
      "fieldOfView": 60, "framePadding": 1}]})"));
  auto* wide = framed->GetComponent<VirtualCamera>();
  wide->SetFollow(group);
  // The entries are target, weight and radius. A radius of 2 needs only about 3.5 units of
  // distance, less than the offset's length of 10, so the offset stands.
  group->SetTargets({{a, 1.0f, 2.0f}});
  Frames(1);
  EXPECT_EQ(framed->transform().Position(), glm::vec3(-1, 6, -8)) << "a small group keeps the offset";

  // A radius of 10 needs 10 / tan(30 deg) = 17.32 units to fill a 60 degree view.
  group->SetTargets({{a, 1.0f, 10.0f}});
  Frames(1);
  glm::vec3 offset = framed->transform().Position() - glm::vec3(-1, 0, 0);
  // The required distance replaces the offset's length of 10, and a padding of 1 adds no margin to
  // it.
  EXPECT_NEAR(glm::length(offset), 10.0f / std::tan(glm::radians(30.0f)), 1e-3f);
  // Only the length may change: the camera backs away along the same line, so the viewing angle
  // stays as set.
  EXPECT_NEAR(glm::dot(glm::normalize(offset), glm::normalize(glm::vec3(0, 6, -8))), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
