/*
 * Translates gamepad buttons between SDL's button codes, the engine's enumeration and the text
 * names. Both name functions share one table indexed by the enumerator's value, so a name looked
 * up and turned back gives the same button. Unknown codes and names end as None.
 */
#include "engine/input/GamepadButton.h"

#include <SDL2/SDL_gamecontroller.h>

#include <iterator>

namespace engine {

namespace {

// In the order of the enumeration; the names SDL's mapping strings use.
constexpr std::string_view Names[] = {"",
                                      "a",
                                      "b",
                                      "x",
                                      "y",
                                      "back",
                                      "guide",
                                      "start",
                                      "leftstick",
                                      "rightstick",
                                      "leftshoulder",
                                      "rightshoulder",
                                      "dpup",
                                      "dpdown",
                                      "dpleft",
                                      "dpright",
                                      "lefttrigger",
                                      "righttrigger"};
// Checks the number of names only; two swapped entries would still compile and give buttons each
// other's names.
static_assert(std::size(Names) == GamepadButtonCount);

}  // namespace

// Face buttons are mapped by position, so SDL's A is South. No case yields a trigger, since SDL
// reports triggers as axes.
GamepadButton GamepadButtonFromSdl(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
    default: return GamepadButton::None;
  }
}

// The view refers to static text, so it stays valid for the whole run. A value outside the table
// gets the name in slot 0.
std::string_view GamepadButtonName(GamepadButton button) {
  const auto index = static_cast<std::size_t>(button);
  return index < GamepadButtonCount ? Names[index] : Names[0];
}

GamepadButton GamepadButtonFromName(std::string_view name) {
  // Starts at 1 because slot 0 is the fallback, not a button. The match is exact and
  // case-sensitive: "a" is found at 1, "A" is not found.
  for (std::size_t i = 1; i < GamepadButtonCount; ++i)
    if (Names[i] == name) return static_cast<GamepadButton>(i);
  return GamepadButton::None;
}

}  // namespace engine
