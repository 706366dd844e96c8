/*
 * Turns key names and controller buttons into input for the engine and runs the frames that let it
 * be seen. Presses and releases get separate frames, so a repeated key in a list counts as a new
 * press.
 */
#include "tests/support/NavigationKeys.h"

#include <sstream>
#include <stdexcept>

#include <SDL2/SDL.h>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"

namespace testing_support {

namespace {
constexpr float kFrame = 1.f / 60.f;
}

void TapKeys(engine::Engine& engine, engine::InputSystem& input, const std::string& names) {
  std::istringstream words(names);
  for (std::string name; words >> name;) {
    const bool shift = name.rfind("S-", 0) == 0;
    const engine::Key key = engine::KeyFromName(shift ? name.substr(2) : name);
    // Thrown before this name presses anything, though earlier names in the list have already been
    // tapped.
    if (key == engine::Key::Unknown) throw std::invalid_argument("no key named " + name);
    // Shift goes down before the key and up after it, so it covers the whole press.
    if (shift) input.PressKey(engine::Key::Shift);
    input.PressKey(key);
    engine.RunFrame(kFrame);
    input.ReleaseKey(key);
    if (shift) input.ReleaseKey(engine::Key::Shift);
    engine.RunFrame(kFrame);
  }
}

void PadButton(engine::InputSystem& input, std::uint8_t button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  input.FeedSdlEvent(e);
}

void TapPadButton(engine::Engine& engine, engine::InputSystem& input, std::uint8_t button) {
  PadButton(input, button, true);
  engine.RunFrame(kFrame);
  PadButton(input, button, false);
  engine.RunFrame(kFrame);
}

}  // namespace testing_support
