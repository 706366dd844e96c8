/*
 * Sets up the game on the fixture's engine, with the test's own content folder ahead of the
 * shipped content.
 */
#include "tests/game/app/GameContentFixture.h"

#include "game/app/Program.h"
#include "game/core/EventManager.h"

namespace game_testing {

GameContentTest::GameContentTest() : input(engine->Add<engine::InputSystem>()) {
  engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR, STAMPEDE_BUILD_CONTENT_DIR});
  SetUpGame(*engine);
}

// The observer is static and would otherwise outlive the test whose objects it may refer to.
GameContentTest::~GameContentTest() { EventManager::SetObserver(nullptr); }

engine::GameObject* GameContentTest::Spawn(const std::string& templatePath, glm::vec3 position) {
  auto tpl = engine->Resources().Load<engine::Template>(templatePath);
  return engine->Instantiate(*tpl, position, glm::quat(1, 0, 0, 0));
}

}  // namespace game_testing
