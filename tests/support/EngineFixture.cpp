/*
 * Sets up and takes down the engine around each test, and holds the helpers that step it and load
 * templates from the temporary folder.
 */
#include "tests/support/EngineFixture.h"

namespace testing_support {

EngineTest::EngineTest() {
  engine = std::make_unique<engine::Engine>();
  engine->Resources().SetRoots({content.Path()});
  engine->Registry().Register<Probe>();
  Probe::log = &calls;
}

EngineTest::~EngineTest() {
  // Goes while the log pointer is still set, so calls a Probe receives during teardown still reach
  // `calls`.
  engine.reset();
  Probe::log = nullptr;
}

void EngineTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine->RunFrame(dt);
}

std::shared_ptr<engine::Template> EngineTest::TemplateFrom(const std::string& path, const std::string& json) {
  content.Write(path + ".json", json);
  return engine->Resources().Load<engine::Template>(path);
}

}  // namespace testing_support
