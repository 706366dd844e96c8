#pragma once
// The keyboard and a controller's buttons pressed as a player would: each press held
// for a frame and let go for a frame, through the input system's own queue.
#include <cstdint>
#include <string>

namespace engine {
class Engine;
class InputSystem;
}  // namespace engine

namespace testing_support {

// Space-separated key names ("Tab Tab Return"); "S-Tab" holds Shift around Tab.
void TapKeys(engine::Engine& engine, engine::InputSystem& input, const std::string& names);
// A controller button (SDL_CONTROLLER_BUTTON_*) going down or up, as SDL reports it.
void PadButton(engine::InputSystem& input, std::uint8_t button, bool down);
// Pressed, a frame, let go, a frame.
void TapPadButton(engine::Engine& engine, engine::InputSystem& input, std::uint8_t button);

}  // namespace testing_support
