// A level of the real game won by the bot; then the win screen is left for the next
// level, and that level started, with nothing but keys, and again with nothing but a
// controller's buttons. Neither press may carry over into the next level as a run.
#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/app/Autoplay.h"
#include "game/core/EventManager.h"
#include "game/core/LevelLogic.h"
#include "game/save/SaveManager.h"
#include "tests/game/app/GameContentFixture.h"
#include "tests/support/NavigationKeys.h"

namespace {

class FocusE2E : public game_testing::GameContentTest {
 protected:
  FocusE2E() {
    engine->SetDataPath(content.Path());
    engine->Scenes().LoadBuildSettings();
    engine->Scenes().LoadSceneNow(0);
  }

  // The win bot plays level 1 to its win screen and leaves the pointer up.
  void WinTheFirstLevel() {
    Autoplay bot(input, Autoplay::Mode::Win, 1, Autoplay::EyesOn(*engine));
    bool won = false;
    EventManager::SetObserver([&](CustomEventType type, const EventPayload* payload) {
      bot.Notice(type, payload);
      won = won || type == CustomEventType::OnWin;
    });
    for (int i = 0; i < 20000 && !won; ++i) {
      Frames(1);
      bot.EndFrame(1.f / 60.f);
    }
    ASSERT_TRUE(won) << "the bot did not win level 1";
    EventManager::SetObserver([this](CustomEventType type, const EventPayload*) {
      if (type == CustomEventType::OnGameplayStart) ++starts;
    });
    input.ReleasePointer(engine::PointerSource::Mouse, Autoplay::EyesOn(*engine).screenCentre);
    input.ReleasePointer(engine::PointerSource::Keyboard);
    Frames(90);  // the win screen grows in
    ASSERT_EQ(engine::Input::PointerHeld(), false);
  }

  std::string Focused() {
    const auto& focus = engine->Get<engine::ui::UiSystem>()->Focus();
    return focus.IsShown() && focus.Focused() ? focus.Focused()->gameObject().Name() : "none";
  }
  int StoredLevel() { return SaveManager::Instance()->GetInt(SaveKey::LevelNumber, 1); }
  int BuiltLevel() {
    auto* logic = engine->FindObjectOfType<LevelLogic>();
    return logic ? logic->LevelIndex() : -1;
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f)); }

  int starts = 0;
};

TEST_F(FocusE2E, KeysAloneGoFromTheWinScreenToTheNextLevelAndStartIt) {
  WinTheFirstLevel();
  ASSERT_EQ(StoredLevel(), 1);
  const int loads = engine->Scenes().LoadCount();
  testing_support::TapKeys(*engine, input, "Tab");
  EXPECT_EQ(Focused(), "NextButton");
  testing_support::TapKeys(*engine, input, "Return");
  Frames(2);
  EXPECT_EQ(engine->Scenes().LoadCount(), loads + 1);
  EXPECT_EQ(StoredLevel(), 2);

  Seconds(1.5f);  // past the level's release
  EXPECT_EQ(BuiltLevel(), 2);
  EXPECT_EQ(starts, 0) << "the key that pressed next did not start the level";
  EXPECT_EQ(Focused(), "StartButton");
  testing_support::TapKeys(*engine, input, "Return");
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(engine::Input::PointerHeld()) << "Enter is not the run key";
}

TEST_F(FocusE2E, AControllerAloneGoesFromTheWinScreenToTheNextLevelAndRunsIt) {
  WinTheFirstLevel();
  testing_support::TapPadButton(*engine, input, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Focused(), "NextButton") << "the first D-pad press shows the focus";
  testing_support::TapPadButton(*engine, input, SDL_CONTROLLER_BUTTON_A);
  Frames(2);
  EXPECT_EQ(StoredLevel(), 2);

  Seconds(1.5f);
  EXPECT_EQ(BuiltLevel(), 2);
  EXPECT_EQ(starts, 0) << "the south press on next did not start the level";
  EXPECT_FALSE(engine::Input::PointerHeld());
  testing_support::PadButton(input, SDL_CONTROLLER_BUTTON_A, true);
  Frames(1);
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(engine::Input::PointerHeld()) << "the south button held runs the crowd";
  testing_support::PadButton(input, SDL_CONTROLLER_BUTTON_A, false);
  Frames(1);
  EXPECT_FALSE(engine::Input::PointerHeld());
}

}  // namespace
