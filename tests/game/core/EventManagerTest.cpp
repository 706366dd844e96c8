/*
 * Checks the event bus through what its listeners write down. Listener components register when
 * they are enabled and unregister when disabled, and each call they get adds an entry to the log
 * shared by the test, so comparing the log checks both who was called and in what order. A bus has
 * to exist before a listener is enabled, since a registration made without one is lost. The last
 * tests cover how the current manager is found, forgotten and found again.
 */
#include "game/core/EventManager.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
 public:
  std::string name = "l";
  std::vector<std::string>* log = nullptr;
  CustomEventType type = CustomEventType::Fight;
  bool disableOnEvent = false;

  // Registers under the `type` of this moment, and OnDisable removes under the same field, so
  // `type` must not change while the component is enabled.
  void OnEnable() override { EventManager::AddListener(type, this, &Listener::OnEvent); }
  void OnDisable() override { EventManager::RemoveListener(type, this, &Listener::OnEvent); }
  void OnEvent(const EventPayload* p) {
    std::string entry = name;
    // A payload with an int32 under this key is logged as "a=3"; without a payload or the key only
    // the name is logged.
    if (p && p->Find<int32_t>("quantyti")) entry.append("=").append(std::to_string(p->GetInt("quantyti")));
    log->push_back(entry);
    // Runs OnDisable at once, so the listener is removed while the bus is still in the middle of
    // calling the others.
    if (disableOnEvent) SetEnabled(false);
  }
  // A second handler on the same receiver, to show that the two are told apart.
  void Other(const EventPayload*) { log->push_back(name + ".other"); }
};

// Raises another event from inside a listener.
struct Raiser : engine::Component {
  ENGINE_COMPONENT(Raiser)
  std::vector<std::string>* log;
  void OnFight(const EventPayload*) {
    log->push_back("raise");
    // The entries before and after this call show whether the nested event is finished before it
    // returns.
    EventManager::TriggerEvent(CustomEventType::OnCoinChange);
    log->push_back("raised");
  }
};

class EventManagerTest : public EngineTest {
 protected:
  EventManager* MakeBus() { return engine->CreateGameObject("Bus")->AddComponent<EventManager>(); }
  Listener* MakeListener(const std::string& name, CustomEventType type = CustomEventType::Fight) {
    auto* go = engine->CreateGameObject(name);
    // The object is inactive while the component is added, so OnEnable waits until the name, log
    // and type are set. Added to an active object, it would register for Fight whatever type was
    // asked for.
    go->SetActive(false);
    auto* l = go->AddComponent<Listener>();
    l->name = name;
    l->log = &log;
    l->type = type;
    go->SetActive(true);
    return l;
  }
  std::vector<std::string> log;
};

TEST_F(EventManagerTest, FirstListenerCreatesTheEntryAndEntriesAreNeverRemoved) {
  EventManager* bus = MakeBus();
  EXPECT_TRUE(bus->eventDictionary.empty());
  Listener* a = MakeListener("a", CustomEventType::OnPlayerChange);
  ASSERT_EQ(bus->eventDictionary.count(CustomEventType::OnPlayerChange), 1u);
  EventManager::TriggerEvent(CustomEventType::OnPlayerChange, EventPayload{{"quantyti", 3}});
  EXPECT_EQ(log, (std::vector<std::string>{"a=3"}));
  a->SetEnabled(false);
  // The entry stays although its only listener is gone; the next trigger finds nobody to call, so
  // the log keeps its one line.
  EXPECT_EQ(bus->eventDictionary.count(CustomEventType::OnPlayerChange), 1u);
  EventManager::TriggerEvent(CustomEventType::OnPlayerChange);
  EXPECT_EQ(log.size(), 1u);
  // Removing from a type that never had a listener creates nothing.
  EventManager::RemoveListener(CustomEventType::OnWin, a, &Listener::OnEvent);
  EXPECT_EQ(bus->eventDictionary.count(CustomEventType::OnWin), 0u);
  EventManager::TriggerEvent(CustomEventType::OnWin);  // no entry: nothing happens
}

TEST_F(EventManagerTest, WithoutABusEverythingDoesNothing) {
  Listener* a = MakeListener("a");
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_TRUE(log.empty());
  MakeBus();
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_TRUE(log.empty());  // a registered while there was no bus
  // Switching off and on runs OnEnable again, this time with a bus to register with.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(EventManagerTest, ReEnablingRegistersOnceAndIdentityIsReceiverAndHandler) {
  MakeBus();
  Listener* a = MakeListener("a");
  a->SetEnabled(false);
  a->SetEnabled(true);
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // A pair added twice runs twice; removing it removes both; another handler stays.
  EventManager::AddListener(CustomEventType::Fight, a, &Listener::OnEvent);
  EventManager::AddListener(CustomEventType::Fight, a, &Listener::Other);
  log.clear();
  EventManager::TriggerEvent(CustomEventType::Fight);
  // Calls follow the order of registration: the one from OnEnable, its duplicate, then the other
  // handler.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a", "a.other"}));
  EventManager::RemoveListener(CustomEventType::Fight, a, &Listener::OnEvent);
  log.clear();
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_EQ(log, (std::vector<std::string>{"a.other"}));
}

TEST_F(EventManagerTest, AListenerThatSwitchesItselfOffStillLetsTheRestRun) {
  MakeBus();
  MakeListener("before");
  Listener* doll = MakeListener("doll");
  doll->disableOnEvent = true;
  MakeListener("after");
  EventManager::TriggerEvent(CustomEventType::Fight);
  // "after" must not be skipped when "doll" leaves the list during the call.
  EXPECT_EQ(log, (std::vector<std::string>{"before", "doll", "after"}));
  log.clear();
  EventManager::TriggerEvent(CustomEventType::Fight);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(EventManagerTest, DestroyedReceiversAreSkippedAndNestedRaisesFinishFirst) {
  MakeBus();
  Listener* gone = MakeListener("gone");
  // Leaves its registration behind on purpose.
  EventManager::AddListener(CustomEventType::Fight, gone, &Listener::Other);
  // Destroying it runs OnDisable, which removes only OnEvent. The pair with Other stays in the bus
  // and points to a dead receiver, yet "gone.other" must not appear in the log.
  engine->DestroyImmediate(&gone->gameObject());
  MakeListener("outer");
  MakeListener("inner", CustomEventType::OnCoinChange);
  auto* r = engine->CreateGameObject("R")->AddComponent<Raiser>();
  r->log = &log;
  EventManager::AddListener(CustomEventType::Fight, r, &Raiser::OnFight);
  MakeListener("last");
  EventManager::TriggerEvent(CustomEventType::Fight);
  // "inner" stands between "raise" and "raised", so the nested event ran to its end before the
  // outer one went on to "last".
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "raise", "inner", "raised", "last"}));
}

TEST_F(EventManagerTest, InstanceFindsAManagerCreatedLaterAndForgetsADestroyedOne) {
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager* bus = MakeBus();
  EXPECT_EQ(EventManager::Instance(), bus);
  engine->DestroyImmediate(&bus->gameObject());
  // The manager found before must not be handed out once it is destroyed.
  EXPECT_EQ(EventManager::Instance(), nullptr);
  EventManager* second = MakeBus();
  EXPECT_EQ(EventManager::Instance(), second);
}

// A miss is remembered, but not past anything that could be found: a manager added to
// an object that was there, or one on an object that comes active.
TEST_F(EventManagerTest, InstanceFindsAManagerThatArrivesAfterAMiss) {
  engine::GameObject* holder = engine->CreateGameObject("Holder");
  EXPECT_EQ(EventManager::Instance(), nullptr);
  auto* added = holder->AddComponent<EventManager>();
  EXPECT_EQ(EventManager::Instance(), added);
  // Leaves no manager behind, so the next case starts from a miss again.
  engine->DestroyImmediate(holder);

  engine::GameObject* sleeper = engine->CreateGameObject("Sleeper");
  sleeper->SetActive(false);
  auto* asleep = sleeper->AddComponent<EventManager>();
  // A manager on an inactive object does not count, and this miss must not hide it once it wakes.
  EXPECT_EQ(EventManager::Instance(), nullptr);
  sleeper->SetActive(true);
  EXPECT_EQ(EventManager::Instance(), asleep);
  engine->DestroyImmediate(sleeper);

  engine::GameObject* parent = engine->CreateGameObject("Parent");
  parent->SetActive(false);
  // The child itself is active and only its parent is not, so it can be found after a change made
  // to another object.
  auto* child = engine->CreateGameObject("Child", &parent->transform())->AddComponent<EventManager>();
  EXPECT_EQ(EventManager::Instance(), nullptr);
  parent->SetActive(true);
  EXPECT_EQ(EventManager::Instance(), child);
}

}  // namespace
