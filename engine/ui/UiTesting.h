#pragma once
// Acting on the interface as a player would, for tests and the headless bot: the
// pointer goes down and up through the input system, one frame each, and the
// interface handles it exactly as it handles a mouse or a finger.
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine::ui {

class Button;

// The enabled Button on an active object named `name`, if any.
Button* FindButton(const std::string& name);
// Window pixels of that button's centre as last laid out; none if it is missing or
// not on screen.
std::optional<glm::vec2> ButtonCenter(const std::string& name);
// Presses the mouse at the button's centre, runs a frame, releases, runs a frame.
// True when the button's click listeners ran; false (and a warning naming the
// reason) when it is missing, off screen, covered, disabled or not interactable.
bool ClickButton(const std::string& name);
// Presses and releases the mouse at a window point, one frame each.
void TapAt(glm::vec2 screenPoint);

}  // namespace engine::ui
