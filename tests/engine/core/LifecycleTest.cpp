/*
 * Checks which hooks the engine calls on components, in what order and in which frame. A typical
 * test builds objects, runs whole frames with Frames, and compares `calls`, the log that Probe
 * components write to, with the full expected list, so a missing, extra or swapped call fails.
 * Tests clear `calls` before the step they are about, to keep earlier wake-up calls out of the
 * comparison. The small components defined here act from inside a hook, which is how changes in
 * the middle of a walk are produced. The remaining tests look at what surrounds the hooks: weak
 * references, the object list, searches and transforms.
 */
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "tests/support/CaseNames.h"
#include "tests/support/EngineFixture.h"

using namespace testing_support;
using engine::GameObject;
using engine::Ref;

namespace {

class LifecycleTest : public EngineTest {};

// The reference in "a" names an object that appears later in the same template, so it can be wired
// only once the child and its component exist.
const char* kTwoProbes = R"({
  "name": "Root",
  "components": [ { "type": "Probe", "label": "a", "other": { "ref": "Child:Probe" } } ],
  "children": [ { "name": "Child", "components": [ { "type": "Probe", "label": "b" } ] } ]
})";

// Instantiate runs Awake and OnEnable before it returns, finishing the parent's pair before the
// child's. Start is left to the next frame, where both Starts come before the first Update.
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

// Covers two ways a queued entry can go stale: the queued object itself is freed, and a queued
// component is freed along with its object. The frame that follows must skip both entries, so
// OnDisable and OnDestroy appear once for each probe.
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
    // Update runs every frame, so the flag limits this to one new probe. The label is set after
    // AddComponent returns, by which time Awake and OnEnable have already been logged under the
    // default "probe".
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
  // The Spawner is made between frames, so it starts and updates in the very next one. It writes
  // nothing to the log itself, which leaves only its probe's calls to compare.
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
  // The probe is on while it is added and is switched off only afterwards, so it has already had
  // Awake and OnEnable when it begins to wait for Start.
  auto probe = [this](const char* label, bool enabled) {
    auto* p = engine->CreateGameObject(label)->AddComponent<Probe>();
    p->label = label;
    p->SetEnabled(enabled);
    return p;
  };
  auto starts = [this] {
    CallLog out;
    // Keeps just the Start calls, then empties the log, so a check sees only what has started
    // since the previous one.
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
  // `d` comes on before `c`, yet the expected order is c, d: the order of creation decides, not
  // the order of enabling. `gone` is freed between the two while still waiting.
  d->SetEnabled(true);
  engine->DestroyImmediate(&gone->gameObject());
  c->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(starts(), (CallLog{"c.Start", "d.Start"}));
  b->SetEnabled(true);
  // Two frames are run, so a second Start in the later one would show up as an extra entry.
  Frames(2);
  EXPECT_EQ(starts(), (CallLog{"b.Start"}));
}

// The walks visit only the types that have their hook, and still in creation order.
class LateOnly : public engine::Component {
  ENGINE_COMPONENT(LateOnly)
 protected:
  // Writes to the same log as the probes, so its place among their calls can be checked.
  void LateUpdate() override { Probe::log->push_back("late.LateUpdate"); }
};
class Silent : public engine::Component {
  ENGINE_COMPONENT(Silent)
};
// Holds the Update override one level above Ticker, which declares no hook itself. Looking only at
// what Ticker declares would miss it.
class Ticking : public engine::Component {
 protected:
  void Update() override { Probe::log->push_back("tick.Update"); }
};
class Ticker : public Ticking {
  ENGINE_COMPONENT(Ticker)
};

// The types are interleaved on purpose: Silent, Probe, LateOnly, Ticker, Probe. A walk that went
// type by type would give a, b, tick for Update, where creation order gives a, tick, b.
TEST_F(LifecycleTest, EachWalkVisitsTheTypesWithItsHookInCreationOrder) {
  using engine::Component;
  auto* silent = engine->CreateGameObject("Silent")->AddComponent<Silent>();
  engine->CreateGameObject("A")->AddComponent<Probe>()->label = "a";
  auto* late = engine->CreateGameObject("Late")->AddComponent<LateOnly>();
  auto* ticker = engine->CreateGameObject("Tick")->AddComponent<Ticker>();
  engine->CreateGameObject("B")->AddComponent<Probe>()->label = "b";
  // Zero means that the component belongs in none of the frame walks.
  EXPECT_EQ(silent->FrameHooks(), 0);
  EXPECT_EQ(late->FrameHooks(), Component::LateUpdateHook);
  EXPECT_EQ(ticker->FrameHooks(), Component::UpdateHook);  // from the base between it and Component
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (CallLog{"a.Start", "b.Start", "a.Update", "tick.Update", "b.Update", "a.LateUpdate",
                            "late.LateUpdate", "b.LateUpdate"}));
}

// What a component does in its Update to the components after it in the same frame:
// `p` with its child `c`, then `q`, all started; the director, made first, acts once.
class Director : public engine::Component {
  ENGINE_COMPONENT(Director)
 public:
  std::function<void()> act;

 protected:
  void Update() override {
    // exchange empties `act` before the call, so later frames do nothing. The test guards against
    // calling an empty function, which would throw.
    if (act) std::exchange(act, nullptr)();
  }
};

struct InFrameCase {
  const char* name;
  std::function<void(GameObject& p, Probe& q)> act;
  CallLog frame;  // the frame the director acts in
  CallLog next;   // the frame after it
};
using testing_support::PrintTo;

class InFrameChange : public EngineTest, public ::testing::WithParamInterface<InFrameCase> {};

TEST_P(InFrameChange, LaterComponentsSeeItInTheSameFrame) {
  // Creation order puts the director's Update ahead of p, c and q, so its change lands before any
  // of them has run in that frame.
  auto* director = engine->CreateGameObject("Director")->AddComponent<Director>();
  GameObject* p = engine->CreateGameObject("P");
  p->AddComponent<Probe>()->label = "p";
  engine->CreateGameObject("C", &p->transform())->AddComponent<Probe>()->label = "c";
  auto* q = engine->CreateGameObject("Q")->AddComponent<Probe>();
  q->label = "q";
  // This frame uses up the Start calls while `act` is still empty, so they stay out of both
  // expected lists.
  Frames(1);
  // The lambda holds references to locals of this test, so it has to run before the body ends; the
  // next Frames call does that.
  director->act = [&] { GetParam().act(*p, *q); };
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, GetParam().frame);
  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, GetParam().next);
}

// The full logs of a quiet frame. The cases below copy them and add the calls their own change
// causes, before or after.
const CallLog kAll = {"p.Update", "c.Update", "q.Update", "p.LateUpdate", "c.LateUpdate", "q.LateUpdate"};
const CallLog kWithoutQ = {"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"};

// Cases that join extra calls to a shared log build the list in a lambda called on the spot.
// GoogleTest does not accept spaces in parameter names, so the descriptions go through CaseName.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, InFrameChange,
    ::testing::Values(
        InFrameCase{"disabled by an earlier component", [](GameObject&, Probe& q) { q.SetEnabled(false); },
                    [] {
                      // OnDisable is logged from inside the director's Update, hence before
                      // p.Update, and q then drops out of both walks of that same frame.
                      CallLog log{"q.OnDisable"};
                      log.insert(log.end(), kWithoutQ.begin(), kWithoutQ.end());
                      return log;
                    }(),
                    kWithoutQ},
        InFrameCase{"disabled and switched on again",
                    [](GameObject&, Probe& q) {
                      q.SetEnabled(false);
                      q.SetEnabled(true);
                    },
                    [] {
                      // Both calls come at once and q still gets its Update in this frame. There
                      // is no second Awake or Start.
                      CallLog log{"q.OnDisable", "q.OnEnable"};
                      log.insert(log.end(), kAll.begin(), kAll.end());
                      return log;
                    }(),
                    kAll},
        InFrameCase{"deactivated with its child",
                    [](GameObject& p, Probe&) { p.SetActive(false); },
                    {"p.OnDisable", "c.OnDisable", "q.Update", "q.LateUpdate"},
                    {"q.Update", "q.LateUpdate"}},
        InFrameCase{"destroyed at once",
                    [](GameObject&, Probe& q) { engine::Engine::Current().DestroyImmediate(&q.gameObject()); },
                    [] {
                      // DestroyImmediate finishes both calls inside the director's Update, so they
                      // come first and q is missing from the rest of the frame.
                      CallLog log{"q.OnDisable", "q.OnDestroy"};
                      log.insert(log.end(), kWithoutQ.begin(), kWithoutQ.end());
                      return log;
                    }(),
                    kWithoutQ},
        InFrameCase{"destroyed at the end of the frame",
                    [](GameObject&, Probe& q) { engine::Engine::Current().Destroy(&q); },
                    [] {
                      // Destroy only queues, so q still has its Update and LateUpdate, and its
                      // last two calls follow the whole frame.
                      CallLog log = kAll;
                      log.insert(log.end(), {"q.OnDisable", "q.OnDestroy"});
                      return log;
                    }(),
                    kWithoutQ},
        InFrameCase{"a component added",
                    [](GameObject& p, Probe&) { p.AddComponent<Probe>()->label = "new"; },
                    [] {
                      // Awake and OnEnable come before it is labelled.
                      CallLog log{"probe.Awake", "probe.OnEnable"};
                      // The new probe is on `p` but stays out of this frame's walks. In the next
                      // frame it starts before the first Update and then runs after q, because its
                      // place follows its own creation and not that of its object.
                      log.insert(log.end(), kAll.begin(), kAll.end());
                      return log;
                    }(),
                    {"new.Start", "p.Update", "c.Update", "q.Update", "new.Update", "p.LateUpdate", "c.LateUpdate",
                     "q.LateUpdate", "new.LateUpdate"}}),
    [](const auto& info) { return testing_support::CaseName(info.param.name); });

// Switching the root reaches the child's component as well, parent first in both directions.
// Coming back gives OnEnable alone, since Awake has already run.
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

// Deactivates its object the first time it is enabled.
class Refuser : public engine::Component {
  ENGINE_COMPONENT(Refuser)
 protected:
  void OnEnable() override {
    if (!refused) {
      refused = true;
      // This runs while the outer SetActive(true) is still bringing the object on. The flag lets
      // the second activation go through.
      gameObject().SetActive(false);
    }
  }
  bool refused = false;
};

// The activation must look at the parent's state again after its OnEnable and before going on to
// the children. Otherwise the child would wake under a parent that is already off.
TEST_F(LifecycleTest, AnObjectDeactivatedWhileItComesOnKeepsItsChildrenOff) {
  GameObject* parent = engine->CreateGameObject("Parent");
  // Switched off before the Refuser is added, so that its OnEnable waits for the SetActive(true)
  // below.
  parent->SetActive(false);
  parent->AddComponent<Refuser>();
  GameObject* child = engine->CreateGameObject("Child", &parent->transform());
  child->AddComponent<Probe>()->label = "child";
  parent->SetActive(true);
  EXPECT_FALSE(parent->ActiveInHierarchy());
  EXPECT_FALSE(child->ActiveInHierarchy());
  Frames(1);
  EXPECT_TRUE(calls.empty());
  parent->SetActive(true);  // the second time it stays on, and so does its child
  EXPECT_TRUE(child->ActiveInHierarchy());
  // The child was made under an inactive parent, so its first Awake happens only here, by which
  // time the label is set.
  EXPECT_EQ(calls, (CallLog{"child.Awake", "child.OnEnable"}));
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
  // LateUpdate closes a frame, so finding it last shows that the woken probe went through the
  // whole frame.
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
  // The component is already off, so this must leave the log empty; the single OnEnable expected
  // below depends on it.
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
  // Destroyed between frames, the tree still gets one complete frame. Then a receives both
  // OnDisable and OnDestroy before b receives either.
  EXPECT_EQ(calls, (CallLog{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnDisable", "a.OnDestroy",
                            "b.OnDisable", "b.OnDestroy"}));
}

// Between frames the object list has no gaps, whether the objects went at the end of
// a frame or at once between frames.
TEST_F(LifecycleTest, TheObjectListHasNoGapsAfterAFrameThatFreedObjects) {
  // Looks for empty slots and compares the list's length with ObjectCount, so a hole and a wrong
  // count are both caught.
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
  // Five frames make 5/60 s, about 0.083 s, which is short of the 0.1 s delay.
  Frames(5);
  EXPECT_TRUE(ref);
  Frames(1);  // 6 frames of 1/60 s = 0.1 s
  EXPECT_FALSE(ref);

  GameObject* frozen = engine->CreateGameObject("F");
  Ref<GameObject> frozenRef(frozen);
  engine->Destroy(frozen, 0.05f);
  engine->Clock().timeScale = 0;
  // With a time scale of 0 these 30 frames add no game time, so the 0.05 s delay still needs 3
  // frames of 1/60 s afterwards.
  Frames(30);
  EXPECT_TRUE(frozenRef);
  engine->Clock().timeScale = 1;
  Frames(3);
  EXPECT_FALSE(frozenRef);
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveAndSeesPersistentObjects) {
  // Made first, so a search that ignored the active state would return this one and not "kept".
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

// No frame is run, so the component has had Awake and OnEnable but no Start, and the application
// calls must reach it all the same.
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
  // SetParent keeps the world pose and works out a new local one: the child is 5 along world +Z
  // from the parent, which is -5 on the parent's turned X axis.
  child->transform().SetParent(&parent->transform());
  EXPECT_NEAR(child->transform().Position().z, 5, 1e-4);
  EXPECT_NEAR(child->transform().LocalPosition().x, -5, 1e-4);  // parent's +X faces world -Z
  // From here the local position stays at (-5, 0, 0) and the world position follows the parent:
  // (0, 0, 5) after this move, then (-5, 0, 0) once the rotation is cleared.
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
