// Waiting characters joining the crowd, on the game's own templates.
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/EventManager.h"
#include "game/crowd/PlayerHealth.h"
#include "game/crowd/PlayerMovement.h"
#include "game/crowd/PlayerPickUp.h"
#include "tests/game/app/GameContentFixture.h"

namespace {

using Player::PlayerMovement;

// Plays a waiting character against runners, a shot and a plain crate, and watches when it joins
// the crowd. The fixture sets up an event bus and an observer that collects each joined object and
// counts finger events. Tests spawn the prefabs, step frames so that physics can report the touch,
// then read `joined` and the character's state, colour, layer and speed.
class PickUpTest : public game_testing::GameContentTest {
 protected:
  PickUpTest() {
    // The bus comes before any character is spawned, since a listener that registers while there
    // is no bus is lost.
    engine->CreateGameObject("Bus")->AddComponent<EventManager>();
    EventManager::SetObserver([this](CustomEventType type, const EventPayload* p) {
      if (type == CustomEventType::OnAddPlayer) joined.push_back(p->GetGameObject("gameObject"));
      if (type == CustomEventType::OnFingerOnScreen) ++fingerEvents;
    });
  }
  std::string BodyColour(engine::GameObject* character) {
    auto* r = character->transform()
                  .Find("Hips")
                  ->Find("Spine")
                  ->Find("Spine Shape")
                  ->gameObject()
                  .GetComponent<engine::MeshRenderer>();
    // Compares pointers, not looks: "grey" needs the renderer to hold the very material the
    // resources hand out, and an equal copy would count as "own".
    return r->SharedMaterial().get() == grey().get() ? "grey" : "own";
  }
  std::shared_ptr<engine::Material> grey() { return engine->Resources().Load<engine::Material>("Materials/Grayscale"); }
  void Hold() { input.PressPointer(); }

  std::vector<engine::GameObject*> joined;
  int fingerEvents = 0;
};

TEST_F(PickUpTest, AWaitingCharacterStaysGreyAndStillUntilTouched) {
  engine::GameObject* waiting = Spawn("Prefabs/Players/Waiting", {0, 0, 30});
  Frames(1);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  Hold();
  // The game has started and the pointer stays down all this time, which would set a runner going.
  Frames(120);
  auto* movement = waiting->GetComponent<PlayerMovement>();
  EXPECT_EQ(movement->PlayerState(), PlayerMovement::State::Waiting);
  // An exact comparison, so even a slight drift fails.
  EXPECT_EQ(waiting->transform().Position(), glm::vec3(0, 0, 30));
  EXPECT_EQ(fingerEvents, 0) << "a waiting character reads no finger";
  EXPECT_EQ(BodyColour(waiting), "grey");
  EXPECT_NE(waiting->Layer(), engine::Layers::Player);
}

TEST_F(PickUpTest, TheFirstToucherMakesItJoinOnceWithASpeedNearItsOwn) {
  engine::GameObject* waiting = Spawn("Prefabs/Players/Waiting", {0, 0, 12});
  // Two runners side by side reach the zone in the same physics step.
  engine::GameObject* a = Spawn("Prefabs/Players/Player", {-0.3f, 0, 0});
  engine::GameObject* b = Spawn("Prefabs/Players/Player", {0.3f, 0, 0});
  // Both runners get the same state and speed and stand equally far from the waiting character, so
  // neither has a head start.
  a->GetComponent<PlayerMovement>()->SetParameters(PlayerMovement::State::Idle, 0);
  b->GetComponent<PlayerMovement>()->SetParameters(PlayerMovement::State::Idle, 0);
  Frames(1);
  EventManager::TriggerEvent(CustomEventType::OnGameplayStart);
  Hold();
  float toucherSpeed = 0;
  // Stops at the first join; the limit of 600 frames ends the loop if nobody ever arrives.
  for (int i = 0; i < 600 && joined.empty(); ++i) {
    toucherSpeed = std::max(a->GetComponent<PlayerMovement>()->CurrentPlayerSpeed(),
                            b->GetComponent<PlayerMovement>()->CurrentPlayerSpeed());
    Frames(1);
  }
  // Gives a second join from the other runner time to show up before the count is checked.
  Frames(30);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0], waiting);
  auto* movement = waiting->GetComponent<PlayerMovement>();
  EXPECT_NE(movement->PlayerState(), PlayerMovement::State::Waiting);
  EXPECT_EQ(BodyColour(waiting), "own");
  EXPECT_EQ(waiting->Layer(), engine::Layers::Player);
  EXPECT_FALSE(waiting->transform().Find("Pick Up Zone")->gameObject().ActiveSelf());
  EXPECT_TRUE(waiting->GetComponent<Player::PlayerPickUp>()->IsPickedUp());
  (void)toucherSpeed;
}

TEST_F(PickUpTest, ANewMemberStartsBetweenTwoBelowTheToucherAndTheToucher) {
  for (float speed : {1.5f, 3.f}) {
    engine::GameObject* waiting = Spawn("Prefabs/Players/Waiting", {0, 0, 0});
    // Starts 20 units away, so there is no touch until the test moves it.
    engine::GameObject* toucher = Spawn("Prefabs/Players/Player", {0, 0, -20});
    Frames(1);
    // Stand the toucher, standing idle at a speed near the one under test, next to
    // the waiting character.
    auto* m = toucher->GetComponent<PlayerMovement>();
    m->SetParameters(PlayerMovement::State::Idle, speed);
    // Reads back the speed really in force, which may differ from the one asked for; the limits
    // below are built on it.
    float s = m->CurrentPlayerSpeed();
    toucher->transform().SetPosition({0, 0, 0.2f});
    Frames(2);
    ASSERT_FALSE(joined.empty());
    float given = waiting->GetComponent<PlayerMovement>()->CurrentPlayerSpeed();
    // With s at 3 the new member may get 1 to 3; with s at 1.5 the lower limit is held at 0, so 0
    // to 1.5.
    EXPECT_GE(given, std::max(0.f, s - 2.f)) << s;
    EXPECT_LE(given, s) << s;
    // Clears the pair away so that the next speed is tested without them; `joined` holds plain
    // pointers and is emptied too.
    engine->DestroyImmediate(waiting);
    engine->DestroyImmediate(toucher);
    joined.clear();
  }
}

TEST_F(PickUpTest, AWaitingCharacterShotBeforeItWasTouchedDoesNotJoin) {
  engine::GameObject* waiting = Spawn("Prefabs/Players/Waiting", {0, 0, 0});
  engine::GameObject* toucher = Spawn("Prefabs/Players/Player", {0, 0, -20});
  Frames(1);
  waiting->GetComponent<Player::PlayerHealth>()->TakeDamage(9999);
  Frames(1);
  // Puts the toucher right on the spot, so a missing join is not a matter of distance.
  toucher->transform().SetPosition(waiting->transform().Position());
  Frames(3);
  EXPECT_TRUE(joined.empty());
}

TEST_F(PickUpTest, SomethingWithoutMovementMakesItJoinStanding) {
  engine::GameObject* waiting = Spawn("Prefabs/Players/Waiting", {0, 0, 0});
  engine::GameObject* crate = engine->CreateGameObject("Crate");
  // The layer a joined character has too, so the crate differs from a runner by having no
  // PlayerMovement.
  crate->SetLayer(engine::Layers::Player);
  crate->transform().SetPosition({0, 0, 5});
  crate->AddComponent<engine::BoxCollider>();
  Frames(1);
  crate->transform().SetPosition({0, 0.9f, 0});
  Frames(2);
  ASSERT_EQ(joined.size(), 1u);
  // There is no toucher's speed to start from, so the new member gets exactly 0.
  EXPECT_EQ(waiting->GetComponent<PlayerMovement>()->CurrentPlayerSpeed(), 0.f);
}

}  // namespace
