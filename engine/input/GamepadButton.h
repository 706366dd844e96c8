#pragma once
// A game controller's buttons as the input layer tells them apart, independent of SDL
// so a test can name them without a controller. Their names are SDL's own game
// controller names ("a" is the south face button, "lefttrigger" the left trigger);
// the triggers count as buttons once pressed past their middle.

#include <cstdint>
#include <string_view>

namespace engine {

enum class GamepadButton : std::uint8_t {
  None,
  South,  // SDL's "a"
  East,   // "b"
  West,   // "x"
  North,  // "y"
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  LeftTrigger,
  RightTrigger,
  Count
};

inline constexpr std::size_t GamepadButtonCount = static_cast<std::size_t>(GamepadButton::Count);

// From SDL's SDL_GameControllerButton value; None for one the game does not know.
GamepadButton GamepadButtonFromSdl(int sdlButton);
// SDL's name of the button ("a", "rightshoulder", "righttrigger"); "" for None.
std::string_view GamepadButtonName(GamepadButton button);
// The button of that name; None for any other text.
GamepadButton GamepadButtonFromName(std::string_view name);

}  // namespace engine
