// A sniper's visible bullet, flown through engine frames with real physics, and the
// object pool's order.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/render/RenderComponents.h"
#include "game/light/BulletMoving.h"
#include "game/light/LightPoolRegistration.h"
#include "game/light/PoolController.h"
#include "tests/support/EngineFixture.h"

using engine::GameObject;
using engine::Ref;

namespace {

// A bullet as a sniper's template has it: a small trigger, a trail and a hidden hit
// effect under it; `hitEffect` false leaves the hit effect out.
std::string BulletJson(bool hitEffect = true) {
  std::string json = R"({
    "name": "Bullet", "layer": "TransparentFX",
    "components": [
      { "type": "SphereCollider", "isTrigger": true, "radius": 0.1 },
      { "type": "BulletMoving", "_destroy": { "ref": ".:BulletDestroy" } },
      { "type": "BulletDestroy", "_trailEffect": { "ref": "Trail" })";
  json += hitEffect ? R"(, "_hitEffect": { "ref": "Hit" } } ],)" : R"( } ],)";
  json += R"(
    "children": [
      { "name": "Trail", "components": [ { "type": "TrailRenderer" } ] })";
  if (hitEffect) json += R"(, { "name": "Hit", "active": false, "components": [ { "type": "ParticleSystem" } ] })";
  json += "]}";
  return json;
}

class Bullets : public testing_support::EngineTest {
 protected:
  Bullets() {
    engine::RegisterPhysicsComponents(engine->Registry());
    engine::RegisterRenderComponents(engine->Registry());
    RegisterLightPoolComponents(engine->Registry());
  }

  // Fired as a sniper fires: made at the muzzle, then given its target.
  BulletMoving* Fire(const glm::vec3& from, const glm::vec3& to, bool hitEffect = true) {
    auto tpl = TemplateFrom("Prefabs/Bullet" + std::to_string(_made++), BulletJson(hitEffect));
    GameObject* bullet = engine->Instantiate(*tpl, from, glm::quat(1, 0, 0, 0));
    auto* moving = bullet->GetComponent<BulletMoving>();
    moving->SetTarget(to);
    return moving;
  }

 private:
  int _made = 0;
};

TEST_F(Bullets, TenUnitsAwayArrivesOnItsTwentiethFrameAndGoesAFifthLater) {
  BulletMoving* bullet = Fire({0, 2, 0}, {0, 2, 10});
  Ref<GameObject> object(&bullet->gameObject());
  Ref<GameObject> trail(&object->transform().Find("Trail")->gameObject());
  Ref<GameObject> effect(&object->transform().Find("Hit")->gameObject());
  for (int frame = 1; frame <= 19; ++frame) {
    Frames(1);
    EXPECT_NEAR(object->transform().Position().z, 0.5f * frame, 1e-4f) << frame;
    EXPECT_FALSE(effect->ActiveSelf()) << frame;
  }
  Frames(1);  // the 20th: within reach; the effects leave at once
  EXPECT_NEAR(object->transform().Position().z, 10.0f, 1e-4f);
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_EQ(effect->transform().Parent(), nullptr);
  EXPECT_EQ(trail->transform().Parent(), nullptr);
  EXPECT_NEAR(effect->transform().Position().z, 10.0f, 1e-4f);
  // 0.2 s of game time from the arrival, the arrival's frame included, it vanishes.
  auto* end = object->GetComponent<BulletDestroy>();
  Frames(10);
  EXPECT_TRUE(end->Shown());
  EXPECT_TRUE(object->GetComponent<engine::Collider>()->Enabled());
  Frames(1);
  EXPECT_FALSE(end->Shown());
  EXPECT_FALSE(object->GetComponent<engine::Collider>()->Enabled());
  EXPECT_TRUE(effect->ActiveInHierarchy());
  // Then it goes with its effects once the burst is over (0.8 s give or take 30 %).
  Frames(40);
  EXPECT_TRUE(object.IsAlive());
  Frames(30);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_FALSE(effect.IsAlive());
  EXPECT_FALSE(trail.IsAlive());
}

TEST_F(Bullets, FortyUnitsAwayIsGoneAfterASecondWithoutHitEffect) {
  BulletMoving* bullet = Fire({0, 0, 0}, {0, 0, 40});
  Ref<GameObject> object(&bullet->gameObject());
  Ref<GameObject> effect(&object->transform().Find("Hit")->gameObject());
  Frames(59);
  ASSERT_TRUE(object.IsAlive());
  EXPECT_NEAR(object->transform().Position().z, 29.5f, 1e-3f);
  Frames(1);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_FALSE(effect.IsAlive());  // it never left the bullet
}

TEST_F(Bullets, StepIsPerFrameWhateverTheFrameTakes) {
  BulletMoving* bullet = Fire({0, 0, 0}, {0, 0, 40});
  Ref<GameObject> object(&bullet->gameObject());
  Frames(4, 1.0f / 20.0f);  // slow frames: still half a unit each
  EXPECT_NEAR(object->transform().Position().z, 2.0f, 1e-4f);
  // And in game time the second runs out after 20 of those frames.
  Frames(16, 1.0f / 20.0f);
  EXPECT_FALSE(object.IsAlive());
}

TEST_F(Bullets, TouchingAColliderOnItsWayVanishesThatFrameWithItsEffects) {
  GameObject* post = engine->CreateGameObject("Post");
  post->transform().SetPosition({0, 0, 5});
  post->AddComponent<engine::BoxCollider>();  // its near face at z = 4.5
  BulletMoving* bullet = Fire({0, 0, 0}, {0, 0, 10});
  Ref<GameObject> object(&bullet->gameObject());
  Ref<GameObject> trail(&object->transform().Find("Trail")->gameObject());
  Ref<GameObject> effect(&object->transform().Find("Hit")->gameObject());
  // Its sphere (radius 0.1) reaches the face at z = 4.4: after the 9th step (4.5). The
  // physics step of the 10th frame sees it there and the frame's end removes it.
  Frames(9);
  EXPECT_TRUE(object.IsAlive());
  Frames(1);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_FALSE(trail.IsAlive());
  EXPECT_FALSE(effect.IsAlive());
}

TEST_F(Bullets, WithoutHitEffectArrivalOnlyLetsTheTrailGo) {
  BulletMoving* bullet = Fire({0, 0, 0}, {1, 0, 0}, /*hitEffect=*/false);
  Ref<GameObject> object(&bullet->gameObject());
  Ref<GameObject> trail(&object->transform().Find("Trail")->gameObject());
  Frames(2);  // 1 unit away: within reach on the second frame
  EXPECT_EQ(trail->transform().Parent(), nullptr);
  EXPECT_EQ(object->transform().ChildCount(), 0);
  Frames(10);
  EXPECT_TRUE(object->GetComponent<BulletDestroy>()->Shown());
  Frames(1);
  EXPECT_FALSE(object->GetComponent<BulletDestroy>()->Shown());
  // The trail has stood still since the arrival; its ribbon (0.25 s by default) ages
  // away a few frames later, and the bullet goes with it.
  EXPECT_TRUE(trail->ActiveInHierarchy());
  Frames(6);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_FALSE(trail.IsAlive());
}

// ---- the pool

// Lent as a sniper takes one, then fired.
BulletMoving* FireFromPool(PoolController& pool, const glm::vec3& from, const glm::vec3& to) {
  auto* moving = BulletDestroy::Lend(pool, from)->GetComponent<BulletMoving>();
  moving->SetTarget(to);
  return moving;
}

class Pool : public Bullets {
 protected:
  // A controller with one authored pool of `amount` bullets.
  PoolController* Controller(int amount, const std::string& name = "Pool") {
    TemplateFrom("Prefabs/PooledBullet", BulletJson());
    auto tpl = TemplateFrom("Prefabs/" + name, R"({"name": ")" + name + R"(",
      "components": [ { "type": "PoolController", "listOfPool": [
        { "type": "Bullet", "amount": )" + std::to_string(amount) +
                                                   R"(,
          "template": { "asset": "Prefabs/PooledBullet" }, "container": { "ref": "Bullets" } } ] } ],
      "children": [ { "name": "Bullets" } ] })");
    return engine->Instantiate(*tpl)->GetComponent<PoolController>();
  }
};

TEST_F(Pool, FilledOnItsFirstFrameAndHandedOutLastInFirstOut) {
  PoolController* pool = Controller(3);
  EXPECT_EQ(PoolController::Instance(), pool);
  PoolInfo* info = pool->GetByType(PoolObjectType::Bullet);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->pool.empty());
  Frames(1);
  ASSERT_EQ(info->pool.size(), 3u);
  std::vector<GameObject*> made;
  for (const auto& object : info->pool) {
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(object->transform().Parent(), &info->container->transform());
    made.push_back(object.Get());
  }
  EXPECT_EQ(pool->GetPoolObject(PoolObjectType::Bullet), made[2]);
  EXPECT_EQ(pool->GetPoolObject(PoolObjectType::Bullet), made[1]);
  EXPECT_EQ(info->pool.size(), 1u);
  EXPECT_FALSE(made[2]->ActiveSelf());  // the caller activates it

  // Back in the pool, it is the next one out; a second return lists it once.
  pool->ReturnToPool(made[2], PoolObjectType::Bullet);
  pool->ReturnToPool(made[2], PoolObjectType::Bullet);
  EXPECT_EQ(info->pool.size(), 2u);
  EXPECT_EQ(pool->GetPoolObject(PoolObjectType::Bullet), made[2]);
  EXPECT_EQ(pool->GetPoolObject(PoolObjectType::Bullet), made[0]);

  // Dry: a fresh inactive copy each time, and the pool stays empty.
  GameObject* fresh = pool->GetPoolObject(PoolObjectType::Bullet);
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(fresh->ActiveSelf());
  EXPECT_EQ(fresh->transform().Parent(), &info->container->transform());
  EXPECT_TRUE(std::find(made.begin(), made.end(), fresh) == made.end());
  EXPECT_TRUE(info->pool.empty());
  EXPECT_NE(pool->GetPoolObject(PoolObjectType::Bullet), fresh);

  // A kind without a pool is refused without harm.
  EXPECT_EQ(pool->GetPoolObject(PoolObjectType::NONE), nullptr);
}

// A bullet, its trail and its hit effect, looked at from outside.
struct Parts {
  explicit Parts(BulletMoving& moving)
      : bullet(&moving.gameObject()),
        trail(&bullet->transform().Find("Trail")->gameObject()),
        hit(&bullet->transform().Find("Hit")->gameObject()) {}
  bool Shown() const { return bullet && bullet->GetComponent<BulletDestroy>()->Shown(); }
  size_t TrailPoints() const {
    return trail && trail->ActiveInHierarchy()
               ? trail->GetComponent<engine::TrailRenderer>()->GetTrail().Points().size()
               : 0;
  }
  bool Bursting() const {
    return hit && hit->ActiveInHierarchy() && hit->GetComponent<engine::ParticleSystem>()->IsPlaying();
  }
  Ref<GameObject> bullet, trail, hit;
};

TEST_F(Pool, ALentBulletFliesAsANewOneAndComesBackWholeOnceItsEffectsHaveEnded) {
  PoolController* pool = Controller(1);
  Frames(1);
  PoolInfo* info = pool->GetByType(PoolObjectType::Bullet);
  GameObject* pooled = info->pool.back().Get();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Side by side, 5 units to go: within reach on the 10th frame.
    Parts fresh(*Fire({-2, 0, 0}, {-2, 0, 5}));
    Parts lent(*FireFromPool(*pool, {2, 0, 0}, {2, 0, 5}));
    ASSERT_EQ(lent.bullet.Get(), pooled);
    EXPECT_TRUE(info->pool.empty());
    // Arrival on the 10th frame, gone at the end of the 21st (0.2 s, the arrival's
    // frame included); each burst (0.8 s, give or take 30 %) plays on past that, with
    // particles of its own.
    for (int frame = 1; frame <= 30; ++frame) {
      Frames(1);
      ASSERT_EQ(lent.Shown(), fresh.Shown()) << frame;
      EXPECT_EQ(lent.Shown(), frame < 21) << frame;
      EXPECT_EQ(lent.TrailPoints(), fresh.TrailPoints()) << frame;
      EXPECT_EQ(lent.Bursting(), frame >= 10) << frame;
      EXPECT_EQ(fresh.Bursting(), frame >= 10) << frame;
      if (lent.Shown()) {
        EXPECT_NEAR(lent.bullet->transform().Position().z, fresh.bullet->transform().Position().z, 1e-5f);
      }
    }
    // The new one is destroyed with its effects once they are over, the lent one goes back.
    Frames(60);
    EXPECT_FALSE(fresh.bullet.IsAlive());
    EXPECT_FALSE(fresh.trail.IsAlive());
    EXPECT_FALSE(fresh.hit.IsAlive());
    EXPECT_FALSE(lent.bullet->ActiveSelf());
    // Whole again: inactive in the pool, its effects back under it, the hit effect off.
    ASSERT_EQ(info->pool.size(), 1u);
    EXPECT_EQ(lent.trail->transform().Parent(), &lent.bullet->transform());
    EXPECT_EQ(lent.hit->transform().Parent(), &lent.bullet->transform());
    EXPECT_TRUE(lent.trail->ActiveSelf());
    EXPECT_FALSE(lent.hit->ActiveSelf());
    EXPECT_TRUE(lent.bullet->GetComponent<engine::Collider>()->Enabled());
  }
}

TEST_F(Pool, FillPoolListsANewEntryOnceAndKeepsItsContainerUnderTheController) {
  PoolController* pool = Controller(0);
  Frames(1);
  auto tpl = TemplateFrom("Prefabs/Marker", R"({"name": "Marker"})");
  PoolInfo& added = pool->FillPool(PoolInfo(PoolObjectType::Bullet, 2, tpl, "Markers"));
  EXPECT_EQ(pool->listOfPool.size(), 2u);
  EXPECT_EQ(added.container->Name(), "Markers");
  EXPECT_EQ(added.container->transform().Parent(), &pool->transform());
  EXPECT_EQ(added.pool.size(), 2u);
  // Filling the listed entry again adds objects, not another entry.
  pool->FillPool(added);
  EXPECT_EQ(pool->listOfPool.size(), 2u);
  EXPECT_EQ(pool->listOfPool.back().pool.size(), 4u);
  // GetByType finds the first entry of a kind: the authored, empty one.
  EXPECT_TRUE(pool->GetByType(PoolObjectType::Bullet)->pool.empty());
}

TEST_F(Pool, FirstControllerStaysRegisteredWhileALaterOneComesAndGoes) {
  PoolController* first = Controller(1, "First");
  PoolController* second = Controller(1, "Second");
  EXPECT_EQ(PoolController::Instance(), first);
  engine->Destroy(&second->gameObject());
  Frames(1);
  EXPECT_EQ(PoolController::Instance(), first);
  engine->Destroy(&first->gameObject());
  Frames(1);
  EXPECT_EQ(PoolController::Instance(), nullptr);
  // With none registered, the next one to be made registers.
  PoolController* third = Controller(1, "Third");
  EXPECT_EQ(PoolController::Instance(), third);
}

}  // namespace
