// A game controller through the input layer, fed SDL's own controller events: the
// south button and the right trigger run, Start is Esc, the D-pad the arrow keys.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/InputState.h"

namespace engine {
namespace {

// The event starts zeroed because SDL_Event is a union and only some of its fields are set here.
// Type and state are kept in agreement, as SDL sends them.
SDL_Event Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// SDL reports a trigger from 0 at rest to 32767 fully pulled.
SDL_Event Trigger(Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  e.caxis.value = value;
  return e;
}

class GamepadInput : public ::testing::Test {
 protected:
  // BeginFrame ends the previous frame's edges before the new events arrive, so checks after this
  // call see only this frame's down and up.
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
  // The south button also counts as the run key, so code that asks for the key instead of the
  // pointer sees the same hold.
  EXPECT_TRUE(input.KeyHeld(input.RunKey()));
  Frame({});
  EXPECT_TRUE(input.Pointer().held);
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_TRUE(input.Pointer().up);
  EXPECT_FALSE(input.Pointer().held);
}

// The same value, 12000, does not start a hold on the way up but keeps one on the way down. The
// press point lies between 12000 and 20000 and the release point between 2000 and 12000, so a
// trembling finger cannot make the run flicker.
TEST_F(GamepadInput, TheRightTriggerRunsPastItsMiddleAndStopsNearItsRest) {
  Frame({Trigger(12000)});
  EXPECT_FALSE(input.Pointer().held) << "not yet past the press point";
  Frame({Trigger(20000)});
  EXPECT_TRUE(input.Pointer().down);
  Frame({Trigger(12000)});
  EXPECT_TRUE(input.Pointer().held) << "eased back a little: still held";
  Frame({Trigger(2000)});
  EXPECT_TRUE(input.Pointer().up);
  EXPECT_FALSE(input.Pointer().held);
}

TEST_F(GamepadInput, SouthAndTriggerTogetherRunUntilBothAreLetGo) {
  Frame({Button(SDL_CONTROLLER_BUTTON_A, true), Trigger(30000)});
  // The trigger still holds, so letting go of the button gives no up edge. That comes only with
  // the last source.
  Frame({Button(SDL_CONTROLLER_BUTTON_A, false)});
  EXPECT_TRUE(input.Pointer().held);
  EXPECT_FALSE(input.Pointer().up);
  Frame({Trigger(0)});
  EXPECT_TRUE(input.Pointer().up);
}

TEST_F(GamepadInput, StartIsEscapeAndTheDpadIsTheArrowKeys) {
  Frame({Button(SDL_CONTROLLER_BUTTON_START, true)});
  EXPECT_TRUE(input.KeyDown(Key::Escape));
  EXPECT_FALSE(input.Pointer().held);
  Frame({Button(SDL_CONTROLLER_BUTTON_START, false), Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true),
         Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true)});
  EXPECT_TRUE(input.KeyUp(Key::Escape));
  EXPECT_TRUE(input.KeyDown(Key::Up));
  EXPECT_TRUE(input.KeyDown(Key::Right));
  EXPECT_FALSE(input.KeyDown(Key::Down));
}

}  // namespace
}  // namespace engine
