// The keyboard's and a controller's focus on the game's screens: where it lands on
// each, and that the south button, which also runs the crowd, presses the focused
// button without starting a level it was not meant to start.
#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/services/PlayerOptions.h"
#include "game/ui/UIOptions.h"
#include "tests/game/ui/ScreensFixture.h"
#include "tests/support/NavigationKeys.h"

using namespace screens_test;

namespace {

// Starts each test on a loaded level with 3 members, a price of 10 and 100 coins, and drives it by
// keys and controller.
class FocusScreens : public ScreensTest {
 protected:
  void SetUp() override {
    // The shared store is replaced by a default one here and in TearDown, so preferences set in
    // one test do not reach the next.
    engine::PreferenceStore::Shared() = engine::PreferenceStore();
    LoadLevel(3, 10);
    Save().SetInt(SaveKey::CoinValue, 100);
    // The first load creates the save that the coins go into; the second builds the screens with
    // those coins already there.
    LoadLevel(3, 10);
    WaitForRelease();
  }
  void TearDown() override { engine::PreferenceStore::Shared() = engine::PreferenceStore(); }
  void Keys(const std::string& names) { testing_support::TapKeys(*engine, input, names); }
  void South(bool down) {
    testing_support::PadButton(input, SDL_CONTROLLER_BUTTON_A, down);
    // The frame lets the engine see this state; without it, a press and its release would fall
    // into the same frame.
    Frames(1);
  }
  std::string Focused() const {
    // A hidden focus reads as none, even if a button is still remembered.
    const engine::ui::Button* b = ui->Focus().IsShown() ? ui->Focus().Focused() : nullptr;
    return b ? b->gameObject().Name() : "none";
  }
  int Starts() const { return Raised(CustomEventType::OnGameplayStart); }

  engine::InputSystem& input{engine->Add<engine::InputSystem>()};
};

TEST_F(FocusScreens, TheSouthButtonBuysOnTheShopAndStartsAndRunsOnTheStartControl) {
  Keys("Tab");
  EXPECT_EQ(Focused(), "StartButton") << "the start screen's main control";
  Keys("Up");
  ASSERT_EQ(Focused(), "BuyButton");
  South(true);
  Frames(5);
  EXPECT_EQ(Starts(), 0) << "held on the shop's button, the run button starts nothing";
  South(false);
  // One member at the authored price: the crowd goes from 3 to 4 and the coins to 100 - 10 = 90.
  EXPECT_EQ(Crowd(), 4);
  EXPECT_EQ(Coins(), 90);
  // Waits on after the release so that a start raised late would be caught.
  Frames(30);
  EXPECT_EQ(Starts(), 0);

  Keys("Down");
  ASSERT_EQ(Focused(), "StartButton");
  South(true);
  EXPECT_EQ(Starts(), 1) << "the press starts the level as it goes down";
  EXPECT_TRUE(engine::Input::PointerHeld()) << "and the crowd runs while it is held";
  South(false);
  EXPECT_EQ(Starts(), 1);
  Frames(2);
  EXPECT_EQ(Focused(), "none") << "play has no focus";
  EXPECT_EQ(Crowd(), 4);
}

TEST_F(FocusScreens, EnterOnTheStartControlStartsTheLevelWithoutRunning) {
  Keys("Return");
  EXPECT_EQ(Starts(), 1);
  EXPECT_FALSE(engine::Input::PointerHeld());
}

TEST_F(FocusScreens, WithToggleToRunTheSouthPressAButtonTookLeavesTheCrowdStill) {
  PlayerOptions::SetToggleToRun(true);
  ASSERT_TRUE(input.State().ToggleToRun());
  Keys("Up Up");
  ASSERT_EQ(Focused(), "BuyButton");
  South(true);
  // With toggling on, a run press outlives its release, so a press that leaked through to running
  // would still show as held below.
  South(false);
  Frames(30);
  EXPECT_EQ(Crowd(), 4);
  EXPECT_FALSE(engine::Input::PointerHeld()) << "not left toggled on";
  EXPECT_EQ(Starts(), 0) << "so the start screen did not take it as the run button";
}

TEST_F(FocusScreens, ThePanelsTakeTheFocusAndGiveItBack) {
  Keys("Tab Escape");
  Seconds(0.6f);
  EXPECT_EQ(Focused(), "CloseButton") << "the settings panel covers the start screen";
  Keys("Up");
  ASSERT_EQ(Focused(), "OptionsButton");
  Keys("Return");
  Frames(1);
  EXPECT_EQ(Focused(), "BackButton") << "the options page's own";

  // The volume slider steps with Left and Right; the run key row takes Enter as the key.
  Keys("Tab");
  ASSERT_EQ(Focused(), "Track");
  auto* slider = engine->FindObjectOfType<UI::UIOptionSlider>();
  const int before = slider->Percent();
  // Each Left takes off 5 percent, so two make 10, and the focus has to stay on the slider
  // meanwhile.
  Keys("Left Left");
  EXPECT_EQ(slider->Percent(), before - 10);
  EXPECT_EQ(Focused(), "Track");
  Keys("Down Down Down");
  ASSERT_EQ(Focused(), "RunKey");
  auto* runKey = engine->FindObjectOfType<UI::UIRunKeyButton>();
  Keys("Return");
  ASSERT_TRUE(runKey->IsWaitingForKey());
  // The first Return clicked the row and made it wait; this one is taken as the new run key,
  // although it is also the key that clicks.
  Keys("Return");
  EXPECT_EQ(PlayerOptions::RunKey(), engine::Key::Return);
  EXPECT_FALSE(runKey->IsWaitingForKey()) << "the key it took does not click the row again";

  Keys("Escape");
  Seconds(0.6f);
  EXPECT_EQ(Focused(), "StartButton") << "back on the start screen's main control";
}

TEST_F(FocusScreens, EachResultScreenOpensOnItsMainButton) {
  Keys("Return");
  Seconds(1.f);
  Raise(CustomEventType::OnWin, {{"playerValue", int32_t{2}}});
  Seconds(1.f);
  EXPECT_EQ(Focused(), "NextButton");

  LoadLevel();
  WaitForRelease();
  EXPECT_EQ(Focused(), "StartButton") << "navigation stays in use across the load";
  Keys("Return");
  Seconds(1.f);
  Raise(CustomEventType::OnLose);
  Seconds(1.f);
  EXPECT_EQ(Focused(), "RetryButton");
  // Counted right before the press, because the LoadLevel above is a load too.
  const int loadsBefore = engine->Scenes().LoadCount();
  Keys("Return");
  Frames(2);
  EXPECT_EQ(engine->Scenes().LoadCount(), loadsBefore + 1) << "retried";
}

}  // namespace
