// The authored crowd member and the sandbox scene, loaded as the game loads them.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/fight/FightRegistration.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;
using State = Player::PlayerMovement::State;

class CrowdContent : public CrowdMovementTest {
 protected:
  CrowdContent() {
    engine->Resources().SetRoots({STAMPEDE_SOURCE_CONTENT_DIR});
    engine::RegisterRenderComponents(engine->Registry());
    engine::RegisterPhysicsComponents(engine->Registry());
    // The template also carries hit points, death and fight moves.
    RegisterCrowdHealthComponents(engine->Registry());
    RegisterFightComponents(engine->Registry());
  }
};

TEST_F(CrowdContent, ThePlayerTemplateIsATealFigureWithEveryBoneAndItsParts) {
  auto* go = engine->Instantiate(*engine->Resources().Load<engine::Template>("Prefabs/Players/Player"));
  EXPECT_EQ(go->Layer(), engine::Layers::Player);
  EXPECT_EQ(go->Tag(), "Player");
  EXPECT_TRUE(go->GetComponent<engine::CapsuleCollider>());
  ASSERT_TRUE(go->GetComponent<engine::Rigidbody>());
  EXPECT_TRUE(go->GetComponent<engine::Rigidbody>()->IsKinematic()) << "crowd members move by their transforms";
  auto* movement = go->GetComponent<Player::PlayerMovement>();
  ASSERT_TRUE(movement);
  EXPECT_EQ(movement->PlayerState(), State::Idle);

  auto* animator = go->GetComponent<engine::Animator>();
  ASSERT_TRUE(animator && animator->HasController());
  Frames(1);
  for (int b = 0; b < engine::HumanoidRig::BoneCount; ++b) {
    engine::Transform* bone = animator->Bone(b);
    ASSERT_TRUE(bone) << engine::HumanoidRig::GetBone(b).name;
    // Nested as the rig nests them, so each bone's pose is relative to its parent bone.
    int parent = engine::HumanoidRig::GetBone(b).parent;
    EXPECT_EQ(bone->Parent(), parent < 0 ? &go->transform() : animator->Bone(parent));
  }

  // Two shared colours: a saturated teal body and a white accent.
  std::vector<engine::MeshRenderer*> parts;
  go->GetComponentsInChildren(parts);
  EXPECT_EQ(parts.size(), static_cast<size_t>(engine::HumanoidRig::BoneCount));
  std::set<const engine::Material*> materials;
  int faces = 0;
  for (auto* part : parts) {
    ASSERT_TRUE(part->SharedMaterial());
    materials.insert(part->SharedMaterial().get());
    faces += part->HasFace() ? 1 : 0;
  }
  ASSERT_EQ(materials.size(), 2u);
  for (const engine::Material* m : materials) {
    glm::vec4 c = m->Color();
    bool teal = c.g > 0.5f && c.b > 0.5f && c.r < 0.3f;
    bool white = c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    EXPECT_TRUE(teal || white) << c.r << " " << c.g << " " << c.b;
  }
  EXPECT_EQ(faces, 1) << "one face, on the head";
}

using SandboxIntegration = CrowdContent;

TEST_F(SandboxIntegration, HoldingThePointerRunsTheCrowdWithTheCameraBehind) {
  auto& scenes = engine->Scenes();
  scenes.LoadBuildSettings();
  ASSERT_GE(scenes.SceneCount(), 3);
  EXPECT_EQ(scenes.BuildOrder()[2], "Sandbox") << "after the start-up and game scenes";
  scenes.LoadSceneNow(scenes.BuildIndexOf("Sandbox"));
  Frames(2);
  auto crowd = engine->FindObjectsOfType<Player::PlayerMovement>();
  ASSERT_EQ(crowd.size(), 10u);
  engine::Camera* camera = engine::Camera::Main(*engine);
  ASSERT_TRUE(camera);
  float cameraZ = camera->transform().Position().z;
  EXPECT_LT(cameraZ, crowd[0]->transform().Position().z) << "behind the crowd";

  input.PressPointer();
  Frames(180);
  for (auto* member : crowd) {
    EXPECT_EQ(member->PlayerState(), State::Move);
    EXPECT_GT(member->transform().Position().z, 10.0f);
  }
  EXPECT_GT(camera->transform().Position().z, cameraZ + 10.0f) << "the camera follows";
  input.ReleasePointer();
  Frames(20);
  for (auto* member : crowd) EXPECT_EQ(member->PlayerState(), State::Idle);
}

}  // namespace
