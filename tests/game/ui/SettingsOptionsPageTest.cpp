// The settings panel's options page: reached from the main page, its controls store
// the player's options, and the panel always opens on its main page.
#include <SDL2/SDL_events.h>

#include "engine/input/InputSystem.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTesting.h"
#include "game/services/PlayerOptions.h"
#include "game/ui/UIOptions.h"
#include "game/ui/UISettingsScreen.h"
#include "tests/game/ui/ScreensFixture.h"

using namespace screens_test;

namespace {

// Presses a button at its first frame's start, before any Update of that frame, as a
// focused row pressed with a key or a controller button is.
class PressOnStart : public engine::Component {
  // Invokes the button from its own Start, so `button` must be assigned after AddComponent and
  // before the next frame runs.
  ENGINE_COMPONENT(PressOnStart)
 public:
  void Start() override { button->onClick.Invoke(); }
  engine::ui::Button* button = nullptr;
};

class SettingsOptionsPage : public ScreensTest {
 protected:
  // The preference store is shared by the whole process, so it is emptied before the level loads;
  // otherwise options stored by an earlier test would replace the defaults the tests expect. The
  // wait after the settings button lets the panel finish growing before the options button is
  // pressed.
  void SetUp() override {
    engine::PreferenceStore::Shared() = engine::PreferenceStore();
    LoadLevel();
    WaitForRelease();
    ASSERT_TRUE(Click("SettingsButton"));
    Seconds(0.6f);
    ASSERT_TRUE(Click("OptionsButton"));
    Frames(1);
  }
  void TearDown() override { engine::PreferenceStore::Shared() = engine::PreferenceStore(); }
  UI::UISettingsScreen& Settings() { return *engine->FindObjectOfType<UI::UISettingsScreen>(); }
  std::string Shown(const std::string& row) { return TextOf("SettingsScreen/Panel/OptionsCard/" + row + "/Value"); }
  // Feeds the event without running a frame, so a test can hold a button down across other steps.
  // The rest of the event stays zero; its type alone tells a press from a release.
  void Pad(Uint8 button, bool down) {
    SDL_Event e{};
    e.cbutton.button = button;
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    input.FeedSdlEvent(e);
  }
  // A controller button pressed for a frame, then let go.
  void PadPress(Uint8 button) {
    Pad(button, true);
    Frames(1);
    Pad(button, false);
    Frames(1);
  }

  // Added while the fixture is constructed, so the input system is in place before SetUp loads the
  // level.
  engine::InputSystem& input{engine->Add<engine::InputSystem>()};
};

TEST_F(SettingsOptionsPage, SwitchesFlipAndStoreTheirOption) {
  ASSERT_TRUE(Settings().IsOptionsPageShown());
  EXPECT_FALSE(engine::ui::FindButton("SoundButton")) << "the main page is away";
  ASSERT_TRUE(Click("RedWarning"));
  EXPECT_TRUE(PlayerOptions::RedWarning());
  EXPECT_EQ(engine::PreferenceStore::Shared().GetInt(PlayerOptions::RedWarningKey), 1);
  ASSERT_TRUE(Click("TextSize"));
  EXPECT_TRUE(PlayerOptions::LargeText());
  EXPECT_EQ(engine->Get<engine::ui::UiSystem>()->TextScale(), PlayerOptions::LargeTextScale);
  ASSERT_TRUE(Click("ToggleToRun"));
  EXPECT_TRUE(input.State().ToggleToRun());
  // Two presses take the option from off to on and back, which shows that the row flips its value
  // and does not merely switch it on.
  ASSERT_TRUE(Click("ReduceMotion"));
  ASSERT_TRUE(Click("ReduceMotion"));
  EXPECT_FALSE(PlayerOptions::ReduceMotion());
}

TEST_F(SettingsOptionsPage, TheRunKeyTakesTheNextKeyButNotAFixedOne) {
  ASSERT_TRUE(Click("RunKey"));
  input.PressKey(engine::Key::F5);
  Frames(1);
  input.ReleaseKey(engine::Key::F5);
  EXPECT_EQ(PlayerOptions::RunKey(), engine::Key::Space) << "the F-keys keep their jobs";
  // The row is not clicked again: the refused F5 must leave it waiting, or Return would not be
  // taken here.
  input.PressKey(engine::Key::Return);
  Frames(1);
  input.ReleaseKey(engine::Key::Return);
  Frames(1);
  EXPECT_EQ(PlayerOptions::RunKey(), engine::Key::Return);
  // Checked apart from the stored option, because the choice must also reach the running input
  // system.
  EXPECT_EQ(input.State().RunKey(), engine::Key::Return);
}

TEST_F(SettingsOptionsPage, TheRunButtonTakesTheNextControllerButtonButNotAFixedOne) {
  EXPECT_EQ(Shown("RunButton"), "SOUTH (A)");
  ASSERT_TRUE(Click("RunButton"));
  EXPECT_EQ(Shown("RunButton"), "PRESS ONE");
  // No frame runs here, so the key is still pending when PadPress feeds the D-pad press, and one
  // frame has to turn both down.
  input.PressKey(engine::Key::W);
  PadPress(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(PlayerOptions::RunButton(), engine::GamepadButton::South) << "the D-pad keeps its job";
  EXPECT_EQ(Shown("RunButton"), "PRESS ONE") << "still waiting: a key is not a controller button";
  PadPress(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(PlayerOptions::RunButton(), engine::GamepadButton::RightShoulder);
  EXPECT_EQ(engine::PreferenceStore::Shared().GetString(PlayerOptions::RunButtonKey), "rightshoulder");
  EXPECT_EQ(input.State().RunButton(), engine::GamepadButton::RightShoulder);
  EXPECT_EQ(Shown("RunButton"), "R SHOULDER");
  // The key row keeps its default, so neither W nor the shoulder button leaked into the other
  // binding.
  EXPECT_EQ(Shown("RunKey"), "Space");
}

TEST_F(SettingsOptionsPage, ThePressThatPressedTheRowIsNotTakenAsTheRunButton) {
  // The press goes in before the frame in which PressOnStart clicks the row, so the row starts
  // waiting while B is already newly down. A row that took whatever press it saw while waiting
  // would bind East at once.
  Pad(SDL_CONTROLLER_BUTTON_B, true);
  engine->CreateGameObject("Hand")->AddComponent<PressOnStart>()->button = engine::ui::FindButton("RunButton");
  Frames(1);
  EXPECT_EQ(Shown("RunButton"), "PRESS ONE");
  EXPECT_EQ(PlayerOptions::RunButton(), engine::GamepadButton::South);
  // No frame separates this release from the next press, so both are fed ahead of the same frame
  // and B must still count as pressed anew.
  Pad(SDL_CONTROLLER_BUTTON_B, false);
  PadPress(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(PlayerOptions::RunButton(), engine::GamepadButton::East) << "the next press is";
}

TEST_F(SettingsOptionsPage, StartGivesUpWaitingForAButton) {
  ASSERT_TRUE(Click("RunButton"));
  PadPress(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(PlayerOptions::RunButton(), engine::GamepadButton::South);
  // Giving up writes nothing, not even the default, so the option stays unset.
  EXPECT_FALSE(engine::PreferenceStore::Shared().HasKey(PlayerOptions::RunButtonKey));
  EXPECT_FALSE(At("SettingsScreen/Panel/OptionsCard/RunButton").GetComponent<UI::UIRunKeyButton>()->IsWaitingForKey());
}

TEST_F(SettingsOptionsPage, ASliderSetsTheVolumeWhereItIsPressed) {
  auto* slider = engine->FindObjectOfType<UI::UIOptionSlider>();
  ASSERT_NE(slider, nullptr);
  auto* rect = slider->gameObject().GetComponent<engine::ui::RectTransform>();
  // Lays the screen out first so that the rectangle read below has its current place.
  engine->Get<engine::ui::UiSystem>()->Layout();
  // A quarter of the way along the track.
  const glm::vec2 centre = rect->ScreenCenter();
  // The zero third component drops the translation, leaving the vector from the centre to the
  // right edge. Going back half of it lands a quarter of the way along: a track 200 wide centred
  // at x 300 gives a vector of 100 and a press at 250, which is 50 of 200 from the left edge, or
  // 25 percent.
  const glm::vec2 right = glm::vec2(rect->LocalToScreen() * glm::vec3(rect->Size().x * 0.5f, 0.f, 0.f));
  const glm::vec2 at = centre - right * 0.5f;
  input.PressPointer(engine::PointerSource::Mouse, at);
  Frames(2);
  input.ReleasePointer(engine::PointerSource::Mouse, at);
  Frames(1);
  EXPECT_EQ(slider->Percent(), 25);
}

TEST_F(SettingsOptionsPage, BackAndClosingLeaveTheMainPageForNextTime) {
  ASSERT_TRUE(Click("BackButton"));
  EXPECT_FALSE(Settings().IsOptionsPageShown());
  ASSERT_TRUE(Click("OptionsButton"));
  ASSERT_TRUE(Settings().IsOptionsPageShown());
  // Closes straight from the options page, without Back, so the return to the main page has to
  // come from the closing itself.
  Settings().HideSettings();
  Frames(1);
  EXPECT_FALSE(Settings().IsOptionsPageShown());
  EXPECT_FALSE(Click("RedWarning")) << "nothing of the options page is left to press";
}

}  // namespace
