/*
 * Moves a kinematic capsule in and out of a trigger box and checks which enter and exit notices
 * reach a subscriber. The component types are registered before the templates that name them are
 * instantiated. Each test then hooks the log to the observer's two events, calls MoveTo and
 * compares the texts that the log gathered.
 */
#include "game/light/TriggerObserver.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRegistration.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

struct ContactLog : engine::Component {
  ENGINE_COMPONENT(ContactLog)
  std::vector<std::string> seen;
  void OnEnter(engine::Collider& other) { seen.push_back("enter " + other.gameObject().Name()); }
  void OnExit(engine::Collider& other) { seen.push_back("exit " + other.gameObject().Name()); }
};

class TriggerObserverTest : public EngineTest {
 protected:
  TriggerObserverTest() {
    engine::RegisterPhysicsComponents(engine->Registry());
    engine->Registry().Register<Controllers::TriggerObserver>();
    auto zone = TemplateFrom("Zone", R"({"name": "Zone", "layer": "Ignore Raycast", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "TriggerObserver"}]})");
    auto mover = TemplateFrom("Mover", R"({"name": "Mover", "layer": "Player", "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8}]})");
    observer = engine->Instantiate(*zone)->GetComponent<Controllers::TriggerObserver>();
    moverObject = engine->Instantiate(*mover, glm::vec3(-10, 0, 0), glm::identity<glm::quat>());
    log = engine->CreateGameObject("Log")->AddComponent<ContactLog>();
  }
  // The box is 4 wide, so it reaches 2 to each side of its centre: x = 0 is well inside, and -10
  // and 10 are well outside. The frame run here lets physics see each position before the next
  // move replaces it.
  void MoveTo(float x) {
    moverObject->transform().SetPosition(glm::vec3(x, 0, 0));
    Frames(1);
  }

  Controllers::TriggerObserver* observer;
  engine::GameObject* moverObject;
  ContactLog* log;
};

TEST_F(TriggerObserverTest, RelaysEveryEntryAndLeaveToEverySubscriberUntilItUnsubscribes) {
  MoveTo(-10);
  MoveTo(0);  // no subscribers yet: nothing to call
  MoveTo(-10);
  // The capsule is outside again when the log subscribes, so the first text must come from a fresh
  // entry.
  observer->OnEnter.Add(log, &ContactLog::OnEnter);
  observer->OnExit.Add(log, &ContactLog::OnExit);
  MoveTo(0);
  MoveTo(10);
  EXPECT_EQ(log->seen, (std::vector<std::string>{"enter Mover", "exit Mover"}));

  observer->OnEnter.Remove(log, &ContactLog::OnEnter);
  observer->OnExit.Remove(log, &ContactLog::OnExit);
  MoveTo(0);
  MoveTo(-10);
  EXPECT_EQ(log->seen.size(), 2u);
}

TEST_F(TriggerObserverTest, AColliderSwitchedOffInsideCountsAsLeaving) {
  observer->OnEnter.Add(log, &ContactLog::OnEnter);
  observer->OnExit.Add(log, &ContactLog::OnExit);
  MoveTo(0);
  moverObject->GetComponent<engine::CapsuleCollider>()->SetEnabled(false);
  // Nothing moves in this frame; it only gives the observer a chance to report the disabled
  // collider as gone.
  Frames(1);
  EXPECT_EQ(log->seen, (std::vector<std::string>{"enter Mover", "exit Mover"}));
}

}  // namespace
