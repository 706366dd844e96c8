#pragma once
// Keyboard keys the game and its tools read, independent of SDL so a bot or a test
// can press them without a window.

#include <cstdint>
#include <string_view>

namespace engine {

enum class Key : std::uint8_t {
  Unknown,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Shift,     // either shift key
  PadSouth,  // a controller's south button, kept as a key so recordings keep it
  Count
};

// Maps an SDL keycode (SDL_Keycode) to a Key; keys the game does not know give Unknown.
Key KeyFromSdlKeycode(std::int32_t keycode);

// Short name for logs and bot scripts ("R", "Space", "F11"); "Unknown" for the rest.
std::string_view KeyName(Key key);
// The key of that short name; Unknown for any other text.
Key KeyFromName(std::string_view name);

}  // namespace engine
