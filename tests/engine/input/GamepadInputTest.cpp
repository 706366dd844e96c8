// A game controller through the input layer, fed SDL's own controller events: the
// run button (south unless remapped) and the right trigger run, Start is Esc, the
// D-pad the arrow keys.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/InputState.h"

namespace engine {
namespace {

// The event starts zeroed, so the controller id stays 0 in all of them; no device is opened.
SDL_Event Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// SDL reports a trigger as an axis running from 0 at rest to 32767 fully pulled, so the press and
// release points are up to InputState.
SDL_Event Trigger(Sint16 value, Uint8 axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

// Drives InputState with hand-made events, one call of Frame per game frame. GoogleTest builds a
// new fixture for each test, so a remapped button or a held trigger does not carry over.
class GamepadInput : public ::testing::Test {
 protected:
  // BeginFrame comes before the events, so the checks after a call see the presses and releases of
  // that frame. An empty list is a frame in which nothing changed: what is held stays held.
  void Frame(std::initializer_list<SDL_Event> events) {
    input.BeginFrame();
    for (const SDL_Event& e : events) input.HandleSdlEvent(e);
  }
  InputState input;
};

TEST_F(GamepadInput, SouthButtonHeldRunsAndItsReleaseStops) {
  Frame({Button(SDL_CONTROLLER_BUTTON_A, true)});
  EXPECT_TRUE(input.Pointer().down);
  EXPECT_TRUE(input.Pointer().held);
  EXPECT_FALSE(input.ScreenPointer().held) << "a controller never clicks the screen where the mouse is";
  // Code that asks for the run key sees the controller too, without knowing about it.
  EXPECT_TRUE(input.KeyHeld(input.RunKey()));
  Frame({});
  EXPECT_TRUE(input.Pointer().held);
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_TRUE(input.Pointer().up);
  EXPECT_FALSE(input.Pointer().held);
}

TEST_F(GamepadInput, TheRightTriggerRunsPastItsMiddleAndStopsNearItsRest) {
  Frame({Trigger(12000)});
  EXPECT_FALSE(input.Pointer().held) << "not yet past the press point";
  Frame({Trigger(20000)});
  EXPECT_TRUE(input.Pointer().down);
  // The same 12000 that did not press from rest keeps the press alive here. The press point
  // therefore lies above 12000 and at most at 20000, the release point from 2000 up to below
  // 12000, and the gap stops a trembling finger from flickering between the two.
  Frame({Trigger(12000)});
  EXPECT_TRUE(input.Pointer().held) << "eased back a little: still held";
  Frame({Trigger(2000)});
  EXPECT_TRUE(input.Pointer().up);
  EXPECT_FALSE(input.Pointer().held);
}

TEST_F(GamepadInput, SouthAndTriggerTogetherRunUntilBothAreLetGo) {
  Frame({Button(SDL_CONTROLLER_BUTTON_A, true), Trigger(30000)});
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_TRUE(input.Pointer().held);
  // Letting go of one of two held sources is no release; up is reported when the last one goes.
  EXPECT_FALSE(input.Pointer().up);
  Frame({Trigger(0)});
  EXPECT_TRUE(input.Pointer().up);
}

TEST_F(GamepadInput, StartIsEscapeAndTheDpadIsTheArrowKeys) {
  Frame({Button(SDL_CONTROLLER_BUTTON_START, true)});
  EXPECT_TRUE(input.KeyDown(Key::Escape));
  EXPECT_FALSE(input.Pointer().held);
  // A release and two presses arrive in one frame, and each key must keep its own edge.
  Frame({Button(SDL_CONTROLLER_BUTTON_START, false), Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true),
         Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)});
  EXPECT_TRUE(input.KeyUp(Key::Escape));
  EXPECT_TRUE(input.KeyDown(Key::Up));
  EXPECT_TRUE(input.KeyDown(Key::Right));
  EXPECT_FALSE(input.KeyDown(Key::Down));
}

TEST_F(GamepadInput, ARemappedRunButtonRunsInsteadOfSouthAndTheTriggerStillRuns) {
  ASSERT_TRUE(input.SetRunButton(GamepadButton::East));
  Frame({Button(SDL_CONTROLLER_BUTTON_A, true)});
  EXPECT_FALSE(input.Pointer().held) << "south no longer runs";
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false), Button(SDL_CONTROLLER_BUTTON_B, true)});
  EXPECT_TRUE(input.Pointer().down);
  Frame({Button(SDL_CONTROLLER_BUTTON_B, false)});
  EXPECT_TRUE(input.Pointer().up);
  Frame({Trigger(30000)});
  EXPECT_TRUE(input.Pointer().down) << "the right trigger runs whatever the run button is";
}

TEST_F(GamepadInput, TheLeftTriggerAsRunButtonRunsPastItsMiddle) {
  ASSERT_TRUE(input.SetRunButton(GamepadButton::LeftTrigger));
  Frame({Trigger(12000, SDL_CONTROLLER_AXIS_TRIGGERLEFT)});
  EXPECT_FALSE(input.Pointer().held);
  // A trigger pulled short of the press point is not offered as a pressed button either, so a
  // light touch cannot be picked up as a new mapping.
  EXPECT_EQ(input.FirstGamepadButtonDown(), GamepadButton::None);
  Frame({Trigger(20000, SDL_CONTROLLER_AXIS_TRIGGERLEFT)});
  EXPECT_TRUE(input.Pointer().down);
  EXPECT_EQ(input.FirstGamepadButtonDown(), GamepadButton::LeftTrigger);
  Frame({Trigger(12000, SDL_CONTROLLER_AXIS_TRIGGERLEFT)});
  EXPECT_TRUE(input.Pointer().held);
  EXPECT_EQ(input.FirstGamepadButtonDown(), GamepadButton::None) << "still held: no new press";
  Frame({Trigger(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT)});
  EXPECT_TRUE(input.Pointer().up);
}

TEST_F(GamepadInput, RemappingWhileTheRunButtonIsHeldLetsItGo) {
  Frame({Button(SDL_CONTROLLER_BUTTON_A, true)});
  ASSERT_TRUE(input.Pointer().held);
  ASSERT_TRUE(input.SetRunButton(GamepadButton::North));
  // The hold ends inside SetRunButton itself, with no frame in between. Otherwise the later
  // release of south, which no longer runs, would leave the run stuck.
  EXPECT_FALSE(input.Pointer().held);
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_FALSE(input.Pointer().down);
  Frame({Button(SDL_CONTROLLER_BUTTON_Y, true)});
  EXPECT_TRUE(input.Pointer().down);
}

TEST_F(GamepadInput, StartTheGuideAndTheDpadCannotBeTheRunButton) {
  for (GamepadButton fixed : {GamepadButton::None, GamepadButton::Start, GamepadButton::Guide, GamepadButton::DpadUp,
                              GamepadButton::DpadDown, GamepadButton::DpadLeft, GamepadButton::DpadRight}) {
    EXPECT_FALSE(input.SetRunButton(fixed)) << GamepadButtonName(fixed);
    // A refused button leaves the earlier mapping in place, here the default south.
    EXPECT_EQ(input.RunButton(), GamepadButton::South);
  }
  Frame({Button(SDL_CONTROLLER_BUTTON_START, true)});
  EXPECT_FALSE(input.Pointer().held);
  EXPECT_EQ(input.FirstGamepadButtonDown(), GamepadButton::Start) << "seen, so a waiting row can give up on it";
}

// The names are SDL's own, so a stored run button reads the same in any later version.
TEST(GamepadButtonNames, AreSdlsAndReadBack) {
  // Each value from 1 up to the count must survive the trip to its name and back, so a button
  // added without a name of its own fails here.
  for (std::size_t i = 1; i < GamepadButtonCount; ++i) {
    const auto button = static_cast<GamepadButton>(i);
    EXPECT_EQ(GamepadButtonFromName(GamepadButtonName(button)), button);
  }
  // Stops before MISC1, which covers the buttons from A (0) to D-pad right (14).
  for (int sdl = 0; sdl < SDL_CONTROLLER_BUTTON_MISC1; ++sdl)
    EXPECT_EQ(GamepadButtonName(GamepadButtonFromSdl(sdl)),
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(sdl)));
  // SDL treats the triggers as axes, so their names come from its axis table instead of the button
  // one.
  EXPECT_EQ(GamepadButtonName(GamepadButton::LeftTrigger),
            SDL_GameControllerGetStringForAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  EXPECT_EQ(GamepadButtonName(GamepadButton::RightTrigger),
            SDL_GameControllerGetStringForAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  EXPECT_EQ(GamepadButtonFromName("south"), GamepadButton::None) << "SDL calls it \"a\"";
  // An SDL button with no counterpart here maps to None.
  EXPECT_EQ(GamepadButtonFromSdl(SDL_CONTROLLER_BUTTON_PADDLE1), GamepadButton::None);
}

}  // namespace
}  // namespace engine
