/*
 * Tests derive from EngineTest, write templates with TemplateFrom and advance the engine with
 * Frames. The Probes of a test share one list through a static pointer, which the fixture aims at
 * `calls` and clears when it ends, so the list shows the order of calls across objects.
 */
#pragma once
// A fresh engine per test, with content written into a temporary folder, and a
// probe component that records the lifecycle calls it receives.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

namespace testing_support {

using CallLog = std::vector<std::string>;

class Probe : public engine::Component {
  ENGINE_COMPONENT(Probe)
 public:
  static inline CallLog* log = nullptr;
  // Prefixes the entries to tell probes apart: a probe labelled "a" logs "a.Awake".
  std::string label = "probe";
  engine::Ref<engine::Component> other;

  // Makes both fields visible by name to whatever visits the component.
  void Reflect(engine::FieldVisitor& v) override { v("label", label)("other", other); }

  void Awake() override { Record("Awake"); }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override { Record("Start"); }
  void Update() override { Record("Update"); }
  void LateUpdate() override { Record("LateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Record("Quit"); }

 private:
  void Record(const std::string& what) {
    if (log) log->push_back(label + "." + what);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;
  // Runs frames of 1/60 s of real time.
  void Frames(int n = 1, float dt = 1.f / 60.f);
  // `path` has no extension: "Ui/Screen" writes Ui/Screen.json below `content` and then loads it
  // under the same path.
  std::shared_ptr<engine::Template> TemplateFrom(const std::string& path, const std::string& json);

  // Declared before `engine` because members are destroyed in reverse order: the folder and the
  // log outlive it.
  TempDir content;
  CallLog calls;
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace testing_support
