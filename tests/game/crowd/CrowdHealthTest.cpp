// Hit points, death and ragdolls on a whole crowd member: the blocky rig's bones as
// child objects, a capsule on a kinematic root, movement and animator, a splash, all
// built from a template and run through engine frames over a real floor.
#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/HumanoidRig.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/crowd/CharacterEffect.h"
#include "game/crowd/CrowdHealthRegistration.h"
#include "game/crowd/CrowdMovementRegistration.h"
#include "game/crowd/EnemyRagdoll.h"
#include "game/crowd/PlayerDeath.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerRagdoll.h"
#include "game/services/VibrationManager.h"
#include "tests/support/CaseNames.h"
#include "tests/support/CrowdMemberTemplate.h"
#include "tests/support/EngineFixture.h"

using engine::GameObject;
using engine::HumanoidRig;

namespace {

// A crowd member (or, with `enemy`, an enemy) as the game authors one.
std::string CharacterJson(float maxHp, bool enemy = false) {
  // The two colours differ so that a test can tell them apart: the splash sprite takes (0.1, 0.7,
  // 0.7) and its particles (0.2, 0.8, 0.8).
  return testing_support::CrowdMemberJson({.maxHp = maxHp,
                                           .enemy = enemy,
                                           .color = glm::vec4(0.1f, 0.7f, 0.7f, 1.f),
                                           .colorParticle = glm::vec4(0.2f, 0.8f, 0.8f, 1.f)})
      .dump();
}

// Records OnDeath and OnHealthChange as a subscriber would.
class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
 public:
  // Both handlers write into this one list, so a test can also compare the order in which deaths
  // and hit point changes arrive.
  std::vector<std::string> heard;
  void Died(GameObject* who) { heard.push_back("death " + who->Name()); }
  // The cast drops the decimals that to_string would print for a float: 70 is written as "hp 70".
  void Health(float hp) { heard.push_back("hp " + std::to_string(static_cast<int>(hp))); }
};

class CrowdHealth : public testing_support::EngineTest {
 protected:
  CrowdHealth() {
    // Templates made by a test are written to its own content folder, while shared assets come
    // from the source tree, so both roots are needed.
    engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR});
    engine->Add<engine::AnimationSystem>();
    engine::RegisterAnimationComponents(engine->Registry());
    engine::RegisterRenderComponents(engine->Registry());
    engine::RegisterPhysicsComponents(engine->Registry());
    RegisterCrowdMovementComponents(engine->Registry());
    RegisterCrowdHealthComponents(engine->Registry());
    GameObject* floor = engine->CreateGameObject("Floor");
    // A box one unit high with its centre at -0.5 has its upper face at y = 0, the height at which
    // the characters are placed.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
    listener = engine->CreateGameObject("Listener")->AddComponent<Listener>();
  }

  // Subscribes the listener after Instantiate, and so behind the subscriptions the member made
  // while waking. The order of the entries in the tests depends on this. A character without one
  // of the two components is accepted and not listened to for it.
  GameObject* Character(float maxHp = 100, bool enemy = false, glm::vec3 at = {0, 0, 0}) {
    // A fresh number for each call, so two characters with different hit points do not share a
    // template path.
    const std::string path = "Prefabs/Character" + std::to_string(_made++);
    GameObject* go = engine->Instantiate(*TemplateFrom(path, CharacterJson(maxHp, enemy)), at, glm::quat(1, 0, 0, 0));
    if (auto* health = go->GetComponent<Player::PlayerHealth>())
      health->OnHealthChange.Add(listener, &Listener::Health);
    if (auto* death = go->GetComponent<Player::PlayerDeath>()) death->OnDeath.Add(listener, &Listener::Died);
    return go;
  }

  // Searches the whole hierarchy, the character included, with a stack in place of recursion, and
  // returns the first object of that name or null. It sees what is still below the character, so a
  // splash has to be fetched before it detaches.
  static GameObject* Limb(GameObject* character, const char* name) {
    std::vector<Transform*> stack{&character->transform()};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      if (t->gameObject().Name() == name) return &t->gameObject();
      for (Transform* c : t->Children()) stack.push_back(c);
    }
    return nullptr;
  }

  using Transform = engine::Transform;
  Listener* listener = nullptr;

 private:
  int _made = 0;
};

TEST_F(CrowdHealth, RagdollIsSetUpOnCreationKinematicAndOff) {
  GameObject* member = Character();
  auto* ragdoll = member->GetComponent<Player::PlayerRagdoll>();
  ASSERT_EQ(ragdoll->LimbColliders().size(), static_cast<size_t>(HumanoidRig::BoneCount));
  ASSERT_EQ(ragdoll->LimbBodies().size(), static_cast<size_t>(HumanoidRig::BoneCount));
  // While the member lives, the capsule on the root stands for the whole body and the limb boxes
  // checked below are off; a death with a ragdoll swaps the two.
  EXPECT_TRUE(member->GetComponent<engine::CapsuleCollider>()->Enabled());
  float mass = 0;
  int joints = 0;
  for (const engine::BoneDef& def : HumanoidRig::Bones()) {
    GameObject* limb = Limb(member, std::string(def.name).c_str());
    ASSERT_NE(limb, nullptr) << def.name;
    auto* box = limb->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << def.name;
    EXPECT_FALSE(box->Enabled()) << def.name;
    EXPECT_EQ(box->Size(), def.boxSize) << def.name;
    EXPECT_EQ(limb->Layer(), engine::Layers::IgnoreRaycast) << def.name;
    auto* body = limb->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsKinematic()) << def.name;
    // The sum runs over the limbs and leaves out the body on the root; it has to come to
    // kCharacterMass.
    mass += body->Mass();
    // The parent index is read inside this branch because the hips have neither a joint nor a
    // parent bone to look up.
    if (auto* joint = limb->GetComponent<engine::Joint>()) {
      ++joints;
      EXPECT_EQ(
          joint->ConnectedBody(),
          Limb(member, std::string(HumanoidRig::GetBone(def.parent).name).c_str())->GetComponent<engine::Rigidbody>());
    }
  }
  EXPECT_NEAR(mass, CharacterRagdoll::kCharacterMass, 0.01f);
  EXPECT_EQ(joints, HumanoidRig::BoneCount - 1);  // every bone but the hips hangs from its parent
  // A knee bends about one axis, while a shoulder swings and twists, so the two need different
  // kinds of joint.
  EXPECT_NE(Limb(member, "LowerLeg.L")->GetComponent<engine::HingeJoint>(), nullptr);
  EXPECT_NE(Limb(member, "UpperArm.R")->GetComponent<engine::CharacterJoint>(), nullptr);

  // Alive, the limbs follow the character and its idle animation (kinematic), and
  // nothing falls.
  member->transform().SetPosition({2, 0, 5});
  Frames(30);
  const glm::vec3 head = Limb(member, "Head")->transform().Position();
  // The three terms add up to a head height of 1.15; the margin of 0.05 leaves room for the idle
  // animation. In x and z the head has to follow the root to (2, 0, 5).
  EXPECT_NEAR(head.y, 0.62f + 0.09f + 0.44f, 0.05f);
  EXPECT_NEAR(head.z, 5.0f, 0.05f);
  EXPECT_NEAR(head.x, 2.0f, 0.05f);
}

struct DamageCase {
  const char* name;
  float maxHp;
  std::vector<float> hits;
  // In order; the listener subscribed after the member's own PlayerDeath, which therefore
  // hears a lethal change (and announces the death) first.
  std::vector<std::string> heard;
  // Settles both checks on the body: a dead member has a dynamic root and its capsule off, a
  // living one a kinematic root and its capsule on.
  bool dies;
};

class CrowdHealthDamage : public CrowdHealth, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(CrowdHealthDamage, HitPointsReportAndKillOnlyWhenTheyRunOut) {
  GameObject* member = Character(GetParam().maxHp);
  Frames(1);
  for (float hit : GetParam().hits) {
    member->GetComponent<Player::PlayerHealth>()->TakeDamage(hit);
    // A frame between hits, so each one meets a member that has already gone through the effects
    // of the one before.
    Frames(1);
  }
  EXPECT_EQ(listener->heard, GetParam().heard);
  EXPECT_EQ(member->GetComponent<engine::Rigidbody>()->IsKinematic(), !GetParam().dies);
  EXPECT_EQ(member->GetComponent<engine::CapsuleCollider>()->Enabled(), !GetParam().dies);
}

using testing_support::PrintTo;

// Hit points are not clamped at zero: 100 - 9999 gives -9899, and 50 - 30 - 30 gives -10. The last
// hit of ShotAtHundred and of WornDown meets a dead member and adds no entry. With a maximum of 0
// the hit has no effect at all, so neither a change nor a death is heard.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrowdHealthDamage,
    ::testing::Values(DamageCase{"ShotAtHundred", 100, {9999, 9999}, {"death Member", "hp -9899"}, true},
                      DamageCase{"ZeroHitPointsCannotBeKilled", 0, {9999}, {}, false},
                      DamageCase{"ThirtyOfHundred", 100, {30}, {"hp 70"}, false},
                      DamageCase{"WornDown", 50, {30, 30, 30}, {"hp 20", "death Member", "hp -10"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrowdHealth, PooledMemberEnabledTwiceStillDiesOnce) {
  GameObject* member = Character();
  // Switching off removes the subscription of PlayerDeath, and switching on adds it again behind
  // the listener's, so here the hp entry comes before the death. A subscription left over from
  // before would still run first and turn that order round.
  member->SetActive(false);  // as the pool keeps it
  member->SetActive(true);   // and hands it out
  Frames(1);
  member->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  // Enabled again, the death's listener is now the last one, and there is one of it.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"hp -9899", "death Member"}));
}

TEST_F(CrowdHealth, DeathWithRagdollStopsFreezesSplashesAndFallsBack) {
  // The death is not handed this manager and has to find it in the scene, so it is created
  // beforehand.
  auto* vibration = engine->CreateGameObject("Vibration")->AddComponent<VibrationManager>();
  GameObject* member = Character(100, false, {0, 0, 3});
  Frames(10);
  // Fetched while it is still a child: the death detaches it, and Limb would then no longer find
  // it under the member.
  GameObject* splash = Limb(member, "Splash");
  auto* effect = splash->GetComponent<Splash>();
  ASSERT_NE(effect, nullptr);

  // The order: subscribers first, while the member still stands and runs its animator.
  bool animatorOnAtNotice = false;
  auto* death = member->GetComponent<Player::PlayerDeath>();
  // Runs inside Death and notes whether the animator and the capsule are on at that moment. The
  // checks after the call could not tell, because both are off by then.
  death->OnDeath.Add(&animatorOnAtNotice, [&](GameObject* who) {
    animatorOnAtNotice =
        who->GetComponent<engine::Animator>()->Enabled() && who->GetComponent<engine::CapsuleCollider>()->Enabled();
  });
  // Called directly and not through damage, so the listener hears the death without an hp entry.
  death->Death(true);
  EXPECT_TRUE(animatorOnAtNotice);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"death Member"}));
  EXPECT_EQ(member->GetComponent<Player::PlayerMovement>()->PlayerState(), Player::PlayerMovement::State::Death);
  EXPECT_FALSE(member->GetComponent<engine::Animator>()->Enabled());
  EXPECT_TRUE(vibration->IsVibrationPlaying);
  // The splash left the character where it stood.
  EXPECT_EQ(splash->transform().Parent(), nullptr);
  EXPECT_NEAR(splash->transform().Position().z, 3.0f, 1e-5f);
  // The body: capsule off, limbs on and dynamic, the head pushed toward -Z.
  EXPECT_FALSE(member->GetComponent<engine::CapsuleCollider>()->Enabled());
  EXPECT_FALSE(member->GetComponent<engine::Rigidbody>()->IsKinematic());
  for (const auto& collider : member->GetComponent<Player::PlayerRagdoll>()->LimbColliders())
    EXPECT_TRUE(collider->Enabled());
  auto* head = Limb(member, "Head")->GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(head->IsKinematic());
  // A push of 500 along -Z changes the speed by 500 divided by the mass. It is read before the
  // next frame, while gravity and the joints have not yet altered it.
  EXPECT_NEAR(head->Velocity().z, -500.0f / head->Mass(), 1e-2f);

  // Five seconds, far beyond the tenth after which a death without a ragdoll removes the
  // character.
  Frames(300);
  EXPECT_NE(engine->Find("Member"), nullptr);  // the body stays
  EXPECT_LT(Limb(member, "Head")->transform().Position().z, 3.0f);
}

TEST_F(CrowdHealth, DeathWithoutRagdollRemovesTheCharacterAfterATenthLeavingItsSplash) {
  GameObject* member = Character();
  Frames(1);
  // The Ref can still be asked once the object is gone, when the plain pointer must no longer be
  // used.
  engine::Ref<GameObject> ref(member);
  GameObject* splash = Limb(member, "Splash");
  member->GetComponent<Player::PlayerDeath>()->Death(false);
  EXPECT_TRUE(member->GetComponent<engine::Rigidbody>()->IsKinematic());  // no ragdoll
  // Five frames are about 0.083 s, just short of the tenth; the sixth completes it.
  Frames(5);
  EXPECT_TRUE(ref.IsAlive());
  Frames(1);  // 0.1 s of game time
  EXPECT_FALSE(ref.IsAlive());
  // Compared by pointer: it is the very splash that hung under the member, so it was detached
  // before the member was removed.
  EXPECT_EQ(engine->Find("Splash"), splash);
}

TEST_F(CrowdHealth, SplashTurnsByWholeDegreesAndGrowsWithinItsRange) {
  std::vector<engine::Ref<GameObject>> splashes;
  for (int i = 0; i < 24; ++i) {
    GameObject* member = Character(100, false, {i * 3.0f, 0, 0});
    // Kept before the splash is shown, since Limb finds it only while it is under its character.
    splashes.emplace_back(Limb(member, "Splash"));
    member->GetComponent<Player::CharacterEffect>()->ShowSplash(nullptr);
  }
  Frames(9);  // half way through the growth
  for (const auto& s : splashes) EXPECT_GT(s->transform().LocalScale().x, 0.0f);
  Frames(9);  // 0.3 s
  std::set<int> turns;
  for (const auto& s : splashes) {
    const glm::vec3 scale = s->transform().LocalScale();
    EXPECT_GE(scale.x, Splash::kMinScale);
    EXPECT_LE(scale.x, Splash::kMaxScale);
    EXPECT_EQ(scale.x, scale.y);
    EXPECT_EQ(scale.x, scale.z);
    // A turn about the vertical only, a whole number of degrees.
    const glm::quat q = s->transform().Rotation();
    EXPECT_NEAR(std::abs(q.x) + std::abs(q.z), 0.0f, 1e-5f);
    // Twice the half angle can lie anywhere from -360 to 360, because q and -q are the same turn.
    // With q.y and q.w both at -0.7071 it comes to -270, which the next line wraps to 90. Exactly
    // 180 becomes -180, hence the range of -180 to 179 below.
    const float degrees = glm::degrees(2.0f * std::atan2(q.y, q.w));
    const float wrapped = degrees >= 180.0f ? degrees - 360.0f : (degrees < -180.0f ? degrees + 360.0f : degrees);
    EXPECT_NEAR(wrapped, std::round(wrapped), 2e-3f);
    EXPECT_GE(std::round(wrapped), -180.0f);
    EXPECT_LE(std::round(wrapped), 179.0f);
    // Rounded first, as float noise would otherwise make two equal turns count as different ones.
    turns.insert(static_cast<int>(std::round(wrapped)));
  }
  // At least 13 different turns among 24 splashes; some may draw the same degree, so all 24 are
  // not demanded.
  EXPECT_GT(turns.size(), 12u);  // random, not one fixed turn
  // The particles burst in the particle colour.
  auto* burst = Limb(splashes[0].Get(), "Burst")->GetComponent<engine::ParticleSystem>();
  EXPECT_EQ(burst->PlayCount(), 1);
  EXPECT_EQ(burst->StartColor(), glm::vec4(0.2f, 0.8f, 0.8f, 1));
  EXPECT_EQ(splashes[0]->GetComponent<engine::SpriteRenderer>()->Color(), glm::vec4(0.1f, 0.7f, 0.7f, 1));
}

TEST_F(CrowdHealth, ShotRagdollFallsAndComesToRestOnTheFloor) {
  GameObject* member = Character(100, false, {0, 0, 0});
  Frames(5);
  member->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  // Six seconds to fall and settle. The positions are then stored and compared after one more
  // second, so a limb that is still creeping is noticed.
  Frames(6 * 60);
  std::vector<glm::vec3> settled;
  for (const engine::BoneDef& def : HumanoidRig::Bones())
    settled.push_back(Limb(member, std::string(def.name).c_str())->transform().Position());
  Frames(60);
  // The stored positions are in the order of Bones() and are read here by the index passed to
  // GetBone, so both must number the bones alike.
  for (int i = 0; i < HumanoidRig::BoneCount; ++i) {
    const engine::BoneDef& def = HumanoidRig::GetBone(i);
    GameObject* limb = Limb(member, std::string(def.name).c_str());
    const engine::Transform& t = limb->transform();
    // Still, and lying on the floor: the bone's box neither sunk into it nor in the air.
    EXPECT_LT(glm::distance(t.Position(), settled[i]), 0.01f) << def.name;
    EXPECT_LT(glm::length(limb->GetComponent<engine::Rigidbody>()->Velocity()), 0.05f) << def.name;
    // Starts higher than a limb can be, so the first corner replaces it.
    float lowest = 1e9f;
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of the corner number choose the signs of x, y and z: 5 is 101 in binary and
      // gives +x, -y, +z. A fallen limb lies at an angle, so all eight corners are taken to world
      // space to find the lowest.
      const glm::vec3 half = def.boxSize * 0.5f;
      const glm::vec3 local = def.boxOffset + glm::vec3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                                        corner & 4 ? half.z : -half.z);
      lowest = std::min(lowest, t.TransformPoint(local).y);
    }
    // The box may sink 0.03 into the floor as it rests. The upper bound is looser, because one
    // limb can come to lie on another.
    EXPECT_GT(lowest, -0.03f) << def.name;
    EXPECT_LT(lowest, 0.5f) << def.name << " did not come down";
  }
  // Fell back, against the run: the head lies behind where the member stood.
  EXPECT_LT(Limb(member, "Head")->transform().Position().z, -0.3f);
}

TEST_F(CrowdHealth, EnemyRagdollFallsTheOtherWay) {
  GameObject* enemy = Character(100, true, {0, 0, 0});
  Frames(5);
  // The ragdoll is started here without a death, so the animator is stopped by hand; left running,
  // it would go on posing bones that the physics now moves.
  enemy->GetComponent<engine::Animator>()->SetEnabled(false);  // as a death would
  enemy->GetComponent<EnemyRagdoll>()->ActivateRagdoll();
  Frames(3 * 60);
  // The head has to end ahead of the starting point, toward +Z, where a crowd member's ends behind
  // it at less than -0.3.
  EXPECT_GT(Limb(enemy, "Head")->transform().Position().z, 0.3f);
}

}  // namespace
