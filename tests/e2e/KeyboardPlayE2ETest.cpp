// The real game from its start-up scene played with nothing but the keyboard, through
// SDL's own key events as a window delivers them: Enter on the start screen, Space
// held through red until the snipers have everyone, Enter on the lose screen's retry,
// and the same level started again.
#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/core/EventManager.h"
#include "game/core/LevelLogic.h"
#include "game/save/SaveManager.h"
#include "tests/game/app/GameContentFixture.h"

namespace {

class KeyboardPlayE2E : public game_testing::GameContentTest {
 protected:
  KeyboardPlayE2E() {
    EventManager::SetObserver([this](CustomEventType type, const EventPayload*) {
      if (type == CustomEventType::OnGameplayStart) ++starts;
      if (type == CustomEventType::OnLose) ++losses;
      if (type == CustomEventType::OnWin) ++wins;
    });
    engine->SetDataPath(content.Path());
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
  }

  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    input.FeedSdlEvent(e);
  }
  void Tap(SDL_Keycode key) {
    Key(key, true);
    Frames(1);
    Key(key, false);
    Frames(1);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f)); }

  std::string Focused() {
    const auto& focus = engine->Get<engine::ui::UiSystem>()->Focus();
    return focus.IsShown() && focus.Focused() ? focus.Focused()->gameObject().Name() : "none";
  }
  int Loads() { return engine->Scenes().LoadCount(); }
  int StoredLevel() { return SaveManager::Instance()->GetInt(SaveKey::LevelNumber, 1); }
  int BuiltLevel() {
    auto* logic = engine->FindObjectOfType<LevelLogic>();
    return logic ? logic->LevelIndex() : -1;
  }

  int starts = 0;
  int losses = 0;
  int wins = 0;
};

TEST_F(KeyboardPlayE2E, EnterStartsSpaceRunsIntoTheSnipersAndEnterRetriesTheSameLevel) {
  Seconds(4.f);  // the loading screen, then the start screen's release
  ASSERT_EQ(BuiltLevel(), 1);
  Tap(SDLK_TAB);
  EXPECT_EQ(Focused(), "StartButton") << "the first Tab shows the focus on the start control";
  Tap(SDLK_RETURN);
  ASSERT_EQ(starts, 1);

  Key(SDLK_SPACE, true);
  for (int frame = 0; frame < 60 * 60 && losses == 0 && wins == 0; ++frame) Frames(1);
  Key(SDLK_SPACE, false);
  ASSERT_EQ(losses, 1) << "held through red, the crowd is shot";
  EXPECT_EQ(wins, 0);

  Seconds(1.5f);  // the lose screen grows in
  EXPECT_EQ(Focused(), "RetryButton") << "the keyboard still in use, the lose screen opens on retry";
  const int loads = Loads();
  Tap(SDLK_RETURN);
  Frames(2);
  EXPECT_EQ(Loads(), loads + 1) << "retried";

  Seconds(1.5f);
  EXPECT_EQ(BuiltLevel(), 1);
  EXPECT_EQ(StoredLevel(), 1);
  EXPECT_EQ(starts, 1) << "the Enter that retried did not start the level as well";
  EXPECT_EQ(Focused(), "StartButton");
  Tap(SDLK_RETURN);
  EXPECT_EQ(starts, 2);
}

}  // namespace
