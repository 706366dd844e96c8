/*
 * Translates between SDL keycodes, Key values and short text names. Keycodes in contiguous runs
 * are mapped by arithmetic and the rest by a switch, while names come from one table indexed by
 * the Key's value. KeyFromName searches through KeyName, so both directions share that table.
 */
#include "engine/input/Key.h"

#include <SDL2/SDL_keycode.h>

#include <array>

namespace engine {

namespace {

template <typename E>
E Offset(E first, int offset) {
  return static_cast<E>(static_cast<int>(first) + offset);
}

}  // namespace

Key KeyFromSdlKeycode(std::int32_t keycode) {
  // Both runs must be contiguous and in the same order: SDLK_a + 3 becomes Key::A + 3, which is
  // Key::D.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return Offset(Key::A, keycode - SDLK_a);
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return Offset(Key::Num0, keycode - SDLK_0);
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return Offset(Key::F1, keycode - SDLK_F1);
  switch (keycode) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::Shift;
    default: return Key::Unknown;
  }
}

std::string_view KeyName(Key key) {
  // Entries must follow the enum's order exactly. A Key added without a name leaves an empty
  // string at the end rather than failing to compile.
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> names = {
      "Unknown", "A",     "B",      "C",      "D",         "E",   "F",    "G",     "H",   "I",    "J",     "K",
      "L",       "M",     "N",      "O",      "P",         "Q",   "R",    "S",     "T",   "U",    "V",     "W",
      "X",       "Y",     "Z",      "0",      "1",         "2",   "3",    "4",     "5",   "6",    "7",     "8",
      "9",       "Space", "Return", "Escape", "Backspace", "Tab", "Left", "Right", "Up",  "Down", "F1",    "F2",
      "F3",      "F4",    "F5",     "F6",     "F7",        "F8",  "F9",   "F10",   "F11", "F12",  "Shift", "PadSouth"};
  const auto index = static_cast<std::size_t>(key);
  // Key::Count or a value cast from beyond it reads as "Unknown".
  return index < names.size() ? names[index] : names[0];
}

Key KeyFromName(std::string_view name) {
  // Starts past Unknown, which is the fallback result anyway.
  for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i)
    if (KeyName(static_cast<Key>(i)) == name) return static_cast<Key>(i);
  return Key::Unknown;
}

}  // namespace engine
