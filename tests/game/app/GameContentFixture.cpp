#include "tests/game/app/GameContentFixture.h"

#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Program.h"
#include "game/core/EventManager.h"
#include "game/services/ServicesRegistration.h"

namespace game_testing {

GameContentTest::GameContentTest() : input(engine::InstallInput(*engine)) {
  engine->Resources().SetRoots({content.Path(), STAMPEDE_SOURCE_CONTENT_DIR, STAMPEDE_BUILD_CONTENT_DIR});
  engine::RegisterRenderComponents(engine->Registry());
  RegisterServicesComponents(engine->Registry());
  RegisterGameComponents(*engine);
  engine::PhysicsSystem::Of(*engine);
  engine::ui::InstallUi(*engine);
}

GameContentTest::~GameContentTest() { EventManager::SetObserver(nullptr); }

engine::GameObject* GameContentTest::Spawn(const std::string& templatePath, glm::vec3 position) {
  auto tpl = engine->Resources().Load<engine::Template>(templatePath);
  return engine->Instantiate(*tpl, position, glm::quat(1, 0, 0, 0));
}

}  // namespace game_testing
