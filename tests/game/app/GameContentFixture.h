#pragma once
// An engine set up as the program sets it up, over the game's own content folder:
// every component registered, physics, animation, input and the interface installed.
#include "engine/core/Template.h"
#include "engine/input/InputSystem.h"
#include "tests/support/EngineFixture.h"

namespace game_testing {

class GameContentTest : public testing_support::EngineTest {
 protected:
  GameContentTest();
  ~GameContentTest() override;
  engine::GameObject* Spawn(const std::string& templatePath, glm::vec3 position);

  engine::InputSystem& input;
};

}  // namespace game_testing
