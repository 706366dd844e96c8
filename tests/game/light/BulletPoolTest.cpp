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
  // 0.2 s of game time from the arrival, the arrival's frame included.
  Frames(10);
  EXPECT_TRUE(object.IsAlive());
  Frames(1);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_TRUE(effect.IsAlive());
  EXPECT_TRUE(trail.IsAlive());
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
  EXPECT_TRUE(object.IsAlive());
  Frames(1);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_TRUE(trail.IsAlive());
}

// ---- the pool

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
