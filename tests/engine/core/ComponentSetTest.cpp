#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::GameObject;

namespace {

class ComponentSetTest : public EngineTest {
 protected:
  std::vector<std::string> Members() {
    std::vector<std::string> out;
    for (Probe* p : engine->Components<Probe>().Each()) out.push_back(p->label);
    return out;
  }
  Probe* Make(const std::string& label, GameObject* on = nullptr) {
    if (!on) on = engine->CreateGameObject(label);
    auto* p = on->AddComponent<Probe>();
    p->label = label;
    return p;
  }
};

TEST_F(ComponentSetTest, HoldsTheEnabledComponentsOfActiveObjectsInCreationOrder) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  GameObject* older = engine->CreateGameObject("older");
  Make("c");
  EXPECT_EQ(engine->Components<Probe>().Size(), 3u);

  a->SetEnabled(false);
  b->gameObject().SetActive(false);
  EXPECT_EQ(Members(), (std::vector<std::string>{"c"}));
  // Coming back, they take their places by creation, not by when they returned.
  b->gameObject().SetActive(true);
  a->SetEnabled(true);
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "b", "c"}));
  // A component added later to an older object is younger than the rest.
  Make("d", older);
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "b", "c", "d"}));

  engine->Destroy(&b->gameObject());
  Frames(1);
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "c", "d"}));
}

TEST_F(ComponentSetTest, ASetMadeLateFindsTheComponentsAlreadyEnabled) {
  Make("a");
  Probe* b = Make("b");
  b->SetEnabled(false);
  Make("c")->gameObject().SetActive(false);
  EXPECT_EQ(Members(), (std::vector<std::string>{"a"}));
  // A set of a base type holds every component derived from it.
  EXPECT_EQ(engine->Components<engine::Component>().Size(), 1u);
  // Sets made late follow the components that were there before them.
  b->SetEnabled(true);
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(engine->Components<engine::Component>().Size(), 2u);
}

// A set made while none of a type is left still takes the next one of that type.
TEST_F(ComponentSetTest, ASetMadeWhenATypeHasNoneLeftTakesTheNextOne) {
  EXPECT_EQ(Members(), (std::vector<std::string>{}));
  engine->Destroy(&Make("gone")->gameObject());
  Frames(1);
  const std::size_t before = engine->Components<engine::Component>().Size();
  Make("next");
  EXPECT_EQ(engine->Components<engine::Component>().Size(), before + 1);
  EXPECT_EQ(Members(), (std::vector<std::string>{"next"}));
}

TEST_F(ComponentSetTest, ChangesDuringAWalkAreSafe) {
  Probe* a = Make("a");
  Probe* b = Make("b");
  Probe* c = Make("c");
  std::vector<std::string> seen;
  for (Probe* p : engine->Components<Probe>().Each()) {
    seen.push_back(p->label);
    if (p == a) {
      c->SetEnabled(false);  // not seen any more
      Make("late");          // joins; seen by the next walk
      b->SetEnabled(false);
      b->SetEnabled(true);  // left and came back: still in its place
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "b", "late"}));
}

TEST_F(ComponentSetTest, NestedWalksAndImmediateDestructionKeepTheSetWhole) {
  Make("a");
  Probe* b = Make("b");
  Make("c");
  int pairs = 0;
  for (Probe* outer : engine->Components<Probe>().Each()) {
    for (Probe* inner : engine->Components<Probe>().Each()) {
      ++pairs;
      if (outer->label == "a" && inner->label == "a") engine->DestroyImmediate(&b->gameObject());
    }
  }
  EXPECT_EQ(pairs, 4) << "a-a, a-c, c-a, c-c: b is gone from the moment it was destroyed";
  EXPECT_EQ(Members(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
