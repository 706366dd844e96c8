/*
 * Follows a registered singleton through its life on engine objects: it takes its place on waking,
 * not on creation, and gives it up when destroyed. MakeManager makes the candidates, and a Witness
 * under the holder reads Instance() during the teardown. Each Destroy is followed by a frame, in
 * which the removal takes place.
 */
#include "game/core/RegisteredSingleton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;

namespace {

// The using-declaration lets the tests call IsRegistered, which tells the component that holds the
// place from one that is awake without it.
class Manager : public RegisteredSingleton<Manager> {
  ENGINE_COMPONENT(Manager)
 public:
  using RegisteredSingleton::IsRegistered;
};

// Records what Manager::Instance() reads while its object goes away.
class Witness : public engine::Component {
  ENGINE_COMPONENT(Witness)
 public:
  Manager** seen = nullptr;

 protected:
  void OnDestroy() override { *seen = Manager::Instance(); }
};

class RegisteredSingletonTest : public EngineTest {
 protected:
  // The object is switched off before the component is added, so an inactive manager is made
  // without waking.
  Manager* MakeManager(const std::string& name, bool active = true) {
    engine::GameObject* go = engine->CreateGameObject(name);
    go->SetActive(active);
    return go->AddComponent<Manager>();
  }
};

TEST_F(RegisteredSingletonTest, TheFirstToWakeHoldsItUntilItIsDestroyedThenTheNextToWakeTakesIt) {
  EXPECT_EQ(Manager::Instance(), nullptr);
  Manager* asleep = MakeManager("Asleep", false);
  EXPECT_EQ(Manager::Instance(), nullptr) << "made, but not yet woken";
  Manager* first = MakeManager("First");
  EXPECT_EQ(Manager::Instance(), first);

  asleep->gameObject().SetActive(true);
  EXPECT_EQ(Manager::Instance(), first);
  EXPECT_FALSE(asleep->IsRegistered());
  engine->Destroy(&asleep->gameObject());
  Frames(1);
  EXPECT_EQ(Manager::Instance(), first) << "a later one going away leaves the first";

  // A component under the registered one's object is told of its end after it.
  Manager* seen = first;
  auto* witness = engine->CreateGameObject("Witness", &first->transform())->AddComponent<Witness>();
  // The variable starts out as first, so a null in it afterwards shows that the witness has run.
  witness->seen = &seen;
  engine->Destroy(&first->gameObject());
  Frames(1);
  EXPECT_EQ(seen, nullptr) << "none from its OnDestroy on, not only once it is freed";
  EXPECT_EQ(Manager::Instance(), nullptr);

  Manager* next = MakeManager("Next");
  EXPECT_EQ(Manager::Instance(), next);
  EXPECT_TRUE(next->IsRegistered());
}

}  // namespace
