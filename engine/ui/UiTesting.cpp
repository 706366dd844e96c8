/*
 * Finds buttons by object name and clicks them through the input system. ClickButton turns the
 * name into a point, adds a temporary listener, taps and reports whether it ran. A tap steps the
 * current engine two frames, so the game moves on too.
 */
#include "engine/ui/UiTesting.h"

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
}

Button* FindButton(const std::string& name) {
  if (!Engine::HasCurrent()) return nullptr;
  for (Button* button : Engine::Current().Components<Button>().Each())
    if (button->gameObject().Name() == name) return button;
  return nullptr;
}

std::optional<glm::vec2> ButtonCenter(const std::string& name) {
  Button* button = FindButton(name);
  if (!button) return std::nullopt;
  Engine& engine = Engine::Current();
  // Lays out first so the centre reflects changes made since the last frame.
  if (auto* ui = engine.Get<UiSystem>()) ui->Layout();
  auto* rect = button->gameObject().GetComponent<RectTransform>();
  if (!rect || !rect->IsLaidOut()) return std::nullopt;
  return rect->ScreenCenter();
}

void TapAt(glm::vec2 screenPoint) {
  Engine& engine = Engine::Current();
  InputSystem& input = engine.Add<engine::InputSystem>();
  input.PressPointer(PointerSource::Mouse, screenPoint);
  // The press gets a frame of its own so the interface sees the pointer down before it comes up.
  engine.RunFrame(kFrame);
  input.ReleasePointer(PointerSource::Mouse, screenPoint);
  engine.RunFrame(kFrame);
}

bool ClickButton(const std::string& name) {
  if (!Engine::HasCurrent() || !Engine::Current().Get<UiSystem>()) {
    spdlog::warn("ui: ClickButton('{}'): no interface is running", name);
    return false;
  }
  std::optional<glm::vec2> centre = ButtonCenter(name);
  if (!centre) {
    spdlog::warn("ui: ClickButton('{}'): no such button on screen", name);
    return false;
  }
  // Held by Ref because the click may destroy the button during the two frames.
  Ref<Button> button(FindButton(name));
  bool clicked = false;
  const int key = 0;  // the listener's identity, removed again below
  button->onClick.Add(&key, [&clicked] { clicked = true; });
  TapAt(*centre);
  // The listener writes to a local of this call, so it must not outlive it.
  if (Button* b = button.Get()) b->onClick.Remove(&key);
  if (!clicked)
    spdlog::warn("ui: ClickButton('{}'): the click did not land (covered, disabled or not interactable)", name);
  return clicked;
}

}  // namespace engine::ui
