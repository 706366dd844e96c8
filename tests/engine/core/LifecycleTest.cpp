#include <algorithm>
#include <iterator>
#include <string>

#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::GameObject;
using engine::Ref;

namespace {

class LifecycleTest : public EngineTest {};

const char* kTwoProbes = R"({
  "name": "Root",
  "components": [ { "type": "Probe", "label": "a", "other": { "ref": "Child:Probe" } } ],
  "children": [ { "name": "Child", "components": [ { "type": "Probe", "label": "b" } ] } ]
})";

TEST_F(LifecycleTest, InstantiateWakesParentThenChildAndStartsNextStep) {
  auto tpl = TemplateFrom("Prefabs/Two", kTwoProbes);
  GameObject* root = engine->Instantiate(*tpl);
  EXPECT_EQ(calls, (CallLog{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  // The reference was wired before Awake ran.
  auto* a = root->GetComponent<Probe>();
  ASSERT_TRUE(a->other);
  EXPECT_EQ(static_cast<Probe*>(a->other.Get())->label, "b");
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, WhatWasQueuedForDestructionAndThenFreedAtOnceIsNotTouchedAgain) {
  GameObject* queued = engine->CreateGameObject("Queued");
  queued->AddComponent<Probe>()->label = "queued";
  GameObject* holder = engine->CreateGameObject("Holder");
  auto* component = holder->AddComponent<Probe>();
  component->label = "component";
  Frames(1);
  calls.clear();
  engine->Destroy(queued);
  engine->Destroy(component);
  engine->DestroyImmediate(queued);
  engine->DestroyImmediate(holder);
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"queued.OnDisable", "queued.OnDestroy", "component.OnDisable", "component.OnDestroy"}));
  EXPECT_EQ(engine->Find("Queued"), nullptr);
  EXPECT_EQ(engine->Find("Holder"), nullptr);
}

// A component added while the frame runs starts on the next frame, never updates before starting.
class Spawner : public engine::Component {
  ENGINE_COMPONENT(Spawner)
 public:
  void Update() override {
    if (!spawned) {
      spawned = true;
      auto* p = gameObject().AddComponent<Probe>();
      p->label = "late";
    }
  }
  bool spawned = false;
};

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
  GameObject* go = engine->CreateGameObject("Spawner");
  go->AddComponent<Spawner>();
  Frames(1);
  // It must not update or late-update in the frame it was made (it was labelled after Awake).
  EXPECT_EQ(calls, (CallLog{"probe.Awake", "probe.OnEnable"}));
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"late.Start", "late.Update", "late.LateUpdate"}));
}

// A component switched off waits for Start until it is on; those that come on
// together start in creation order, and one destroyed while waiting never starts.
TEST_F(LifecycleTest, WaitingComponentsStartInCreationOrderOnceOn) {
  auto probe = [this](const char* label, bool enabled) {
    auto* p = engine->CreateGameObject(label)->AddComponent<Probe>();
    p->label = label;
    p->SetEnabled(enabled);
    return p;
  };
  auto starts = [this] {
    CallLog out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [](const std::string& c) { return c.ends_with(".Start"); });
    calls.clear();
    return out;
  };
  probe("a", true);
  Probe* b = probe("b", false);
  Probe* c = probe("c", false);
  Probe* gone = probe("gone", false);
  Probe* d = probe("d", false);
  Frames(1);
  EXPECT_EQ(starts(), (CallLog{"a.Start"}));
  d->SetEnabled(true);
  engine->DestroyImmediate(&gone->gameObject());
  c->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(starts(), (CallLog{"c.Start", "d.Start"}));
  b->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(starts(), (CallLog{"b.Start"}));
}

TEST_F(LifecycleTest, DeactivationDisablesTheWholeTreeAndActivationEnablesIt) {
  auto tpl = TemplateFrom("Prefabs/Two", kTwoProbes);
  GameObject* root = engine->Instantiate(*tpl);
  Frames(1);
  calls.clear();
  root->SetActive(false);
  EXPECT_EQ(calls, (CallLog{"a.OnDisable", "b.OnDisable"}));
  calls.clear();
  Frames(1);
  EXPECT_TRUE(calls.empty());
  root->SetActive(true);
  EXPECT_EQ(calls, (CallLog{"a.OnEnable", "b.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveTemplateObjectWakesOnlyWhenActivated) {
  auto tpl = TemplateFrom("Prefabs/Sleeper", R"({"name": "S", "active": false,
    "components": [ { "type": "Probe", "label": "s" } ] })");
  GameObject* go = engine->Instantiate(*tpl);
  Frames(2);
  EXPECT_TRUE(calls.empty());
  go->SetActive(true);
  EXPECT_EQ(calls, (CallLog{"s.Awake", "s.OnEnable"}));
  Frames(1);
  EXPECT_EQ(calls.back(), "s.LateUpdate");
}

TEST_F(LifecycleTest, DisablingAComponentCallsOnDisableAndStopsItsUpdates) {
  GameObject* go = engine->CreateGameObject("P");
  auto* p = go->AddComponent<Probe>();
  Frames(1);
  calls.clear();
  p->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"probe.OnDisable"}));
  calls.clear();
  p->SetEnabled(false);  // no second call
  p->SetEnabled(true);
  EXPECT_EQ(calls, (CallLog{"probe.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndWeakRefsGoNone) {
  auto tpl = TemplateFrom("Prefabs/Two", kTwoProbes);
  GameObject* root = engine->Instantiate(*tpl);
  Ref<GameObject> rootRef(root);
  Ref<Probe> childProbe(root->transform().Find("Child")->gameObject().GetComponent<Probe>());
  Frames(1);
  calls.clear();
  engine->Destroy(root);
  EXPECT_TRUE(rootRef);  // still there until the frame ends
  Frames(1);
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childProbe);
  EXPECT_EQ(calls, (CallLog{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "a.OnDestroy",
                            "b.OnDisable", "b.OnDestroy"}));
}

// Between frames the object list has no gaps, whether the objects went at the end of
// a frame or at once between frames.
TEST_F(LifecycleTest, TheObjectListHasNoGapsAfterAFrameThatFreedObjects) {
  auto noGaps = [this] {
    const auto& objects = engine->Objects();
    return std::none_of(objects.begin(), objects.end(), [](const auto& go) { return !go; }) &&
           objects.size() == engine->ObjectCount();
  };
  engine->CreateGameObject("Keep");
  GameObject* later = engine->CreateGameObject("Later");
  GameObject* now = engine->CreateGameObject("Now");
  Frames(1);
  engine->Destroy(later);
  Frames(1);
  EXPECT_TRUE(noGaps());
  engine->DestroyImmediate(now);
  Frames(1);
  EXPECT_TRUE(noGaps());
  EXPECT_EQ(engine->ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
  GameObject* go = engine->CreateGameObject("D");
  Ref<GameObject> ref(go);
  engine->Destroy(go, 0.1f);
  Frames(5);
  EXPECT_TRUE(ref);
  Frames(1);  // 6 frames of 1/60 s = 0.1 s
  EXPECT_FALSE(ref);

  GameObject* frozen = engine->CreateGameObject("F");
  Ref<GameObject> frozenRef(frozen);
  engine->Destroy(frozen, 0.05f);
  engine->Clock().timeScale = 0;
  Frames(30);
  EXPECT_TRUE(frozenRef);
  engine->Clock().timeScale = 1;
  Frames(3);
  EXPECT_FALSE(frozenRef);
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveAndSeesPersistentObjects) {
  GameObject* hidden = engine->CreateGameObject("Hidden");
  hidden->AddComponent<Probe>()->label = "hidden";
  hidden->SetActive(false);
  EXPECT_EQ(engine->FindObjectOfType<Probe>(), nullptr);
  GameObject* kept = engine->CreateGameObject("Kept");
  kept->AddComponent<Probe>()->label = "kept";
  engine->DontDestroyOnLoad(kept);
  ASSERT_NE(engine->FindObjectOfType<Probe>(), nullptr);
  EXPECT_EQ(engine->FindObjectOfType<Probe>()->label, "kept");
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachAwakeComponents) {
  engine->CreateGameObject("P")->AddComponent<Probe>();
  calls.clear();
  engine->SendApplicationPause(true);
  engine->SendApplicationPause(false);
  engine->SendApplicationQuit();
  EXPECT_EQ(calls, (CallLog{"probe.Pause", "probe.Resume", "probe.Quit"}));
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPoseOnReparent) {
  GameObject* parent = engine->CreateGameObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetEulerAngles({0, 90, 0});
  GameObject* child = engine->CreateGameObject("Child");
  child->transform().SetPosition({10, 0, 5});
  child->transform().SetParent(&parent->transform());
  EXPECT_NEAR(child->transform().Position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().LocalPosition().x, -5, 1e-4);  // parent's +X faces world -Z
  parent->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(child->transform().Position().x, 0, 1e-4);
  EXPECT_NEAR(child->transform().Position().z, 5, 1e-4);
  parent->transform().SetEulerAngles({0, 0, 0});  // the child swings round with its parent
  EXPECT_NEAR(child->transform().Position().x, -5, 1e-4);
  child->transform().SetParent(nullptr);
  EXPECT_NEAR(child->transform().Position().x, -5, 1e-4);
  // Forward is +Z, turned by the rotation.
  parent->transform().SetEulerAngles({0, 90, 0});
  glm::vec3 f = parent->transform().Forward();
  EXPECT_NEAR(f.x, 1, 1e-4);
}

}  // namespace
