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
#include "engine/render/rig/TargetGroup.h"
#include "game/core/EventManager.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/crowd/PlayerGrayscale.h"
#include "game/crowd/PlayerLook.h"
#include "game/crowd/PlayerPickUp.h"
#include "game/fight/FightRegistration.h"
#include "game/light/TriggerObserver.h"
#include "game/save/SaveManager.h"
#include "game/save/XmlSaveImplementation.h"
#include "tests/game/crowd/CrowdMovementFixture.h"

namespace {

using crowd_testing::CrowdMovementTest;
using State = Player::PlayerMovement::State;

class CrowdContent : public CrowdMovementTest {
 protected:
  // The content comes from the source tree and not from files written by a test, so a change to
  // the authored prefabs shows up here. The component types they name are registered before a test
  // loads them.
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
  // The bones are asked for after a frame has run, by which time the animator must have found
  // them.
  Frames(1);
  for (int b = 0; b < engine::HumanoidRig::BoneCount; ++b) {
    engine::Transform* bone = animator->Bone(b);
    ASSERT_TRUE(bone) << engine::HumanoidRig::GetBone(b).name;
    // Nested as the rig nests them, so each bone's pose is relative to its parent bone.
    int parent = engine::HumanoidRig::GetBone(b).parent;
    // A parent index below zero marks the root of the rig, which hangs from the character itself;
    // the others sit under the bone their index names.
    EXPECT_EQ(bone->Parent(), parent < 0 ? &go->transform() : animator->Bone(parent));
  }

  // Two shared colours: a saturated teal body and a white accent.
  std::vector<engine::MeshRenderer*> parts;
  go->GetComponentsInChildren(parts);
  EXPECT_EQ(parts.size(), static_cast<size_t>(engine::HumanoidRig::BoneCount));
  // Held by pointer, not by colour: parts with equal but separate materials would bring the count
  // above two.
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
    // Ranges and not exact values, so a shade may change a little. Teal needs little red beside
    // strong green and blue; a mid grey of 0.5 in each fits neither range.
    bool teal = c.g > 0.5f && c.b > 0.5f && c.r < 0.3f;
    bool white = c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    EXPECT_TRUE(teal || white) << c.r << " " << c.g << " " << c.b;
  }
  EXPECT_EQ(faces, 1) << "one face, on the head";
}

using SandboxIntegration = CrowdContent;

TEST_F(SandboxIntegration, HoldingThePointerRunsTheCrowdWithTheCameraBehind) {
  auto& scenes = engine->Scenes();
  // The scene list has to be read before BuildIndexOf can turn a name into an index.
  scenes.LoadBuildSettings();
  ASSERT_GE(scenes.SceneCount(), 3);
  EXPECT_EQ(scenes.BuildOrder()[2], "Sandbox") << "after the start-up and game scenes";
  scenes.LoadSceneNow(scenes.BuildIndexOf("Sandbox"));
  // After two frames the ten members must be there and the camera in place, since its z is the
  // starting point for the comparison below.
  Frames(2);
  auto crowd = engine->FindObjectsOfType<Player::PlayerMovement>();
  ASSERT_EQ(crowd.size(), 10u);
  engine::Camera* camera = engine::Camera::Main(*engine);
  ASSERT_TRUE(camera);
  float cameraZ = camera->transform().Position().z;
  EXPECT_LT(cameraZ, crowd[0]->transform().Position().z) << "behind the crowd";

  // One press held for 180 frames, or three seconds: the crowd has to keep running without a new
  // press, and each member must be past z = 10 at the end.
  input.PressPointer();
  Frames(180);
  for (auto* member : crowd) {
    EXPECT_EQ(member->PlayerState(), State::Move);
    EXPECT_GT(member->transform().Position().z, 10.0f);
  }
  EXPECT_GT(camera->transform().Position().z, cameraZ + 10.0f) << "the camera follows";
  input.ReleasePointer();
  // A third of a second is allowed for the crowd to go back to Idle after the release.
  Frames(20);
  for (auto* member : crowd) EXPECT_EQ(member->PlayerState(), State::Idle);
}

// A member in a fight has its movement switched off; the camera still frames it.
TEST_F(SandboxIntegration, TheCameraFramesAMemberWhoseMovementIsOff) {
  auto& scenes = engine->Scenes();
  scenes.LoadBuildSettings();
  scenes.LoadSceneNow(scenes.BuildIndexOf("Sandbox"));
  Frames(2);
  auto crowd = engine->FindObjectsOfType<Player::PlayerMovement>();
  ASSERT_EQ(crowd.size(), 10u);
  auto* group = engine->FindObjectOfType<engine::TargetGroup>();
  ASSERT_TRUE(group);
  // Switches off the component, not the object, so the member is still in the scene but is missed
  // by code that looks for enabled movement.
  crowd[3]->SetEnabled(false);
  Frames(1);
  // A set, so a member framed twice counts once and cannot make up for one left out.
  std::set<const engine::Transform*> framed;
  for (const auto& target : group->Targets()) framed.insert(target.target.Get());
  EXPECT_EQ(framed.size(), 10u);
  EXPECT_TRUE(framed.count(&crowd[3]->transform()));
}

}  // namespace

// ---------------------------------------------------------------- looks

namespace {

class CrowdLooks : public CrowdContent {
 protected:
  // Adds the look components to those of the base fixture. The save is made here, before a test
  // spawns anyone, because members take their look from it.
  CrowdLooks() {
    engine->Registry().Register<SaveManager>();
    engine->Registry().Register<Player::PlayerLook>();
    engine->Registry().Register<Player::PlayerGrayscale>();
    engine->Registry().Register<Player::PlayerPickUp>();
    engine->Registry().Register<Controllers::TriggerObserver>();
    // The save is kept in a temporary directory, so a test starts with nothing stored. The
    // directory exists by now, as data members are built before the constructor's body runs.
    save = engine->CreateGameObject("Save")->AddComponent<SaveManager>(
        std::make_unique<XmlSaveImplementation>(data.Path()));
  }
  engine::GameObject* Spawn(const char* path) {
    return engine->Instantiate(*engine->Resources().Load<engine::Template>(path));
  }
  // Goes down the rig by name to the holder of the hats, so a renamed bone on this path breaks it.
  // ActiveSelf reads the hat's own switch, whatever the state of its parents.
  std::vector<std::string> HatsOn(engine::GameObject* member) {
    std::vector<std::string> on;
    engine::Transform* hats = member->transform().Find("Hips")->Find("Spine")->Find("Head")->Find("Hats");
    for (engine::Transform* hat : hats->Children())
      if (hat->gameObject().ActiveSelf()) on.push_back(hat->gameObject().Name());
    return on;
  }
  // Read from the material asset and not from a member: wearing a colour changes the one material
  // that the bodies share.
  glm::vec4 BodyColor() { return engine->Resources().Load<engine::Material>("Materials/PlayerBody")->Color(); }

  testing_support::TempDir data;
  SaveManager* save = nullptr;
};

TEST_F(CrowdLooks, TheCrowdWearsTheStoredLookAndWaitingCharactersPutOnTheHatWhenTheyJoin) {
  auto catalogue = Looks::Catalogue();
  ASSERT_TRUE(catalogue);
  // The first colour in the catalogue is the default. It is copied so it can be compared again
  // after further spawns.
  const glm::vec4 own = catalogue->colors.front().color;
  Spawn("Prefabs/Players/Player");
  EXPECT_EQ(BodyColor(), own) << "nothing stored: the crowd's own colour, no hat";

  // Stored but not bought: not worn.
  save->SetString(SaveKey::CrowdColor, "Violet");
  save->SetString(SaveKey::CrowdHat, "Crown");
  EXPECT_TRUE(HatsOn(Spawn("Prefabs/Players/Player")).empty());
  EXPECT_EQ(BodyColor(), own);

  // Buying is what makes the stored names count. The owned looks are kept as one string, joined by
  // commas in the order of purchase.
  Looks::BuyAndWear(*catalogue->FindColor("Violet"), Looks::Kind::Color);
  Looks::BuyAndWear(*catalogue->FindHat("Crown"), Looks::Kind::Hat);
  EXPECT_EQ(save->GetString(SaveKey::OwnedLooks, ""), "Violet,Crown");
  // The purchase is checked on a member spawned after it, which reads the stored look as it is
  // made.
  auto* member = Spawn("Prefabs/Players/Player");
  EXPECT_EQ(BodyColor(), catalogue->FindColor("Violet")->color) << "the shared body material: the whole crowd";
  EXPECT_EQ(HatsOn(member), std::vector<std::string>{"Crown"});

  auto* waiting = Spawn("Prefabs/Players/Waiting");
  EXPECT_TRUE(HatsOn(waiting).empty()) << "a waiting character is not the player's yet";
  // This join names the other member. The waiting character must compare the object in the event
  // with itself, or it would put on the hat at someone else's join.
  EventManager::TriggerEvent(CustomEventType::OnAddPlayer,
                             EventPayload{{"gameObject", engine::Ref<engine::GameObject>(member)}});
  EXPECT_TRUE(HatsOn(waiting).empty()) << "another's join";
  EventManager::TriggerEvent(CustomEventType::OnAddPlayer,
                             EventPayload{{"gameObject", engine::Ref<engine::GameObject>(waiting)}});
  EXPECT_EQ(HatsOn(waiting), std::vector<std::string>{"Crown"});

  // A name the catalogue no longer has wears the game's own look.
  save->SetString(SaveKey::CrowdHat, "Sombrero");
  // No hat of the stored name is found, so none is worn; the Crown, though still owned, is not put
  // on in its place.
  EXPECT_TRUE(HatsOn(Spawn("Prefabs/Players/Player")).empty());
}

}  // namespace
